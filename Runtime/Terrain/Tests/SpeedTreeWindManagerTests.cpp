// The tree wind manager: the wind vector a tree sees over 200 frames under a directional zone
// that turns, reverses and stops (against the simulation's formulas worked in the test), records
// shared by parameter block, local records for trees a spherical zone reaches, release after a
// frame without requests, the trees' own clocks, and the match rule that hands a settled local
// record's trees back to the global one.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/WindZone.h"

using namespace TerrainTests;

namespace
{
// A manager of its own over its own pool, zones made by the test and destroyed with it.
class WindManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTerrainClassesRegistered();
        SpeedTreeWindParams params;
        params.m_sParams.m_fStrengthResponse = 0.5f;
        params.m_sParams.m_fDirectionResponse = 1.0f;
        for (float& speed : params.m_sParams.m_afOscillation[kWindOscillatorGlobal])
            speed = 2.0f;
        m_Asset->SetParams(params);
    }
    void TearDown() override
    {
        for (Kavri::GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
    }

    WindZone& MakeZone(const Vector3f& position, int32_t mode, float strength)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Wind", "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        WindZone& zone = *static_cast<WindZone*>(AddComponentByClassName(gameObject, "WindZone", nullptr));
        zone.SetMode(mode);
        zone.SetWindMain(strength);
        return zone;
    }

    static void Turn(WindZone& zone, float radians)
    {
        zone.GetGameObject().QueryComponent<Transform>()->SetRotation(
            AxisAngleToQuaternion(Vector3f(0, 1, 0), radians));
    }

    MemoryPool m_Pool{false, "test wind records", int(sizeof(SpeedTreeWindManager::WindData)), 38240, kMemTerrain, 16};
    SpeedTreeWindManager m_Manager{m_Pool};
    Scoped<SpeedTreeWindAsset> m_Asset;
    std::vector<Kavri::GameObject*> m_Objects;
};

// The simulation's direction and strength steps, worked from their formulas with the rounding
// they name: durations and blends rounded to float, times in double.
struct WindReference
{
    float directionResponse, strengthResponse;
    Vector3f current{1, 0, 0}, target{1, 0, 0}, middle{1, 0, 0}, from{1, 0, 0};
    double directionStart = 0, directionEnd = 0, strengthStart = 0, strengthEnd = 0, last = -1;
    float strength = 0, targetStrength = 0, fromStrength = 0;

    static Vector3f Unit(const Vector3f& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return length > 0 ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
    }
    // The manager's input for a summed wind.
    void Blow(const Vector3f& wind)
    {
        const float length = std::sqrt(wind.x * wind.x + wind.y * wind.y + wind.z * wind.z);
        const Vector3f d = length <= 1e-6f ? target : Vector3f(wind.x / length, wind.y / length, wind.z / length);
        const float w = length <= 1e-6f ? 0.0f : length;
        if (d.x != target.x || d.y != target.y || d.z != target.z)
        {
            from = current;
            target = d;
            const float dot = current.x * d.x + current.y * d.y + current.z * d.z;
            const float f = 1.0f - (dot + 1.0f) * 0.5f;
            directionStart = last;
            directionEnd = last + double(float(directionResponse * 0.5f * (1.0f - f) + directionResponse * f));
            middle = Unit(Vector3f((d.x + current.x) * 0.5f, (d.y + current.y) * 0.5f, (d.z + current.z) * 0.5f));
        }
        if (w != targetStrength)
        {
            strengthStart = last;
            fromStrength = strength;
            const float a = std::fabs(w - strength);
            strengthEnd = last + double(float(strengthResponse * 0.5f * (1.0f - a) + strengthResponse * a));
            targetStrength = w;
        }
    }
    static double Progress(double t, double start, double end)
    {
        return end == start ? 1.0 : std::min(1.0, std::max(0.0, (t - start) / (end - start)));
    }
    void Advance(double t)
    {
        last = t;
        const double x = Progress(t, directionStart, directionEnd);
        const float f = float(double(float((3 - 2 * x) * x * x)) * 0.5 + x * 0.5);
        if (x >= 1.0)
            current = target;
        else if (f < 0.5f)
        {
            const float u = 2 * f;
            current = Unit(Vector3f(middle.x * u + from.x * (1 - u), middle.y * u + from.y * (1 - u),
                                    middle.z * u + from.z * (1 - u)));
        }
        else
        {
            const float u = (f - 0.5f) * 2;
            current = Unit(Vector3f(target.x * u + middle.x * (1 - u), target.y * u + middle.y * (1 - u),
                                    target.z * u + middle.z * (1 - u)));
        }
        const double y = Progress(t, strengthStart, strengthEnd);
        const float g = float((3 - 2 * y) * y * y);
        strength = (1 - g) * fromStrength + g * targetStrength;
    }
    bool Transitioning() const
    {
        return current.x != target.x || current.y != target.y || current.z != target.z || strength != targetStrength;
    }
    Vector4f Vector() const
    {
        const float s = strength < 1 ? strength : 1;
        return Vector4f(current, s > 0 ? s : 0.0f);
    }
};

// The wind a directional zone blows: its forward axis times its strength.
Vector3f ZoneWind(const WindZone& zone)
{
    if (!zone.GetEnabled())
        return Vector3f(0, 0, 0);
    const Vector3f axis =
        Normalize(zone.GetGameObject().QueryComponent<Transform>()->TransformDirection(Vector3f(0, 0, 1)));
    return axis * zone.GetWindMain();
}

const AABB kTreeBounds(Vector3f(5, 0, 0), Vector3f(1, 2, 1));
} // namespace

// One tree renders every frame of 1/30 s: the zone blows 0.8 along z, turns a quarter with 0.5
// at frame 60, reverses with 2.5 at frame 100 and stops at frame 140. The update of a frame uses
// the wind the previous frame's rendering summed; a record created while rendering starts at
// that frame's time. Once settled at strength 0 the record is no longer handed out.
TEST_F(WindManagerTest, ATreesWindVectorOver200FramesFollowsTheDirectionalZone)
{
    WindZone& zone = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, 0.8f);
    WindReference reference{1.0f, 0.5f};
    bool created = false, released = false;
    Vector3f renderedWind(0, 0, 0);
    int framesWithoutWind = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        if (frame == 60)
        {
            Turn(zone, 1.5707964f);
            zone.SetWindMain(0.5f);
        }
        if (frame == 100)
        {
            Turn(zone, -1.5707964f);
            zone.SetWindMain(2.5f);
        }
        if (frame == 140)
            zone.SetEnabled(false);
        const float time = float(frame / 30.0);
        m_Manager.Update(time);
        if (created && !released)
        {
            reference.Blow(renderedWind);
            reference.Advance(double(time));
        }
        renderedWind = ZoneWind(zone);

        const SpeedTreeWindManager::WindData* record = m_Manager.GetWindData(kTreeBounds, *m_Asset);
        if (!created)
        {
            created = true;
            reference.Advance(double(time));
            reference.Blow(renderedWind);
        }
        const bool handedOut = !released && (reference.strength > 0 || reference.Transitioning());
        released = released || !handedOut;
        ASSERT_EQ(handedOut, record != nullptr) << "frame " << frame;
        if (!record)
        {
            ++framesWithoutWind;
            continue;
        }
        const Vector4f expected = reference.Vector();
        const Vector4f& actual = record->wind.GetShaderConstants()[kWindShaderVector];
        EXPECT_EQ(expected.x, actual.x) << "frame " << frame;
        EXPECT_EQ(expected.y, actual.y) << "frame " << frame;
        EXPECT_EQ(expected.z, actual.z) << "frame " << frame;
        EXPECT_EQ(expected.w, actual.w) << "frame " << frame;
    }
    EXPECT_GT(framesWithoutWind, 0) << "the stopped wind settles within the 200 frames";
    EXPECT_EQ(0u, m_Manager.GetGlobalRecordCount()) << "and its record is released";
}

TEST_F(WindManagerTest, WithoutWindNoRecordIsMadeAndTheTreesClocksReset)
{
    TreeWindTimes times;
    times.lastUpdate = 3.0f;
    times.times[4] = 7.0f;
    m_Manager.Update(1.0f);
    EXPECT_EQ(nullptr, m_Manager.GetWindDataForTree(times, kTreeBounds, *m_Asset));
    EXPECT_EQ(0.0f, times.lastUpdate);
    EXPECT_EQ(0.0f, times.times[4]);
    EXPECT_EQ(0u, m_Manager.GetGlobalRecordCount());
    EXPECT_EQ(0u, m_Manager.GetLocalRecordCount());
}

TEST_F(WindManagerTest, TreesWithEqualParameterBlocksShareOneGlobalRecord)
{
    MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, 1.0f);
    Scoped<SpeedTreeWindAsset> twin;
    twin->SetParams(m_Asset->GetParams());
    twin->SetName("another name");
    Scoped<SpeedTreeWindAsset> other;
    SpeedTreeWindParams changed = m_Asset->GetParams();
    changed.m_Options[kWindOptionGlobalWind] = true;
    other->SetParams(changed);

    m_Manager.Update(0.5f);
    const auto* first = m_Manager.GetWindData(kTreeBounds, *m_Asset);
    const auto* second = m_Manager.GetWindData(AABB(Vector3f(50, 0, 3), Vector3f(1, 1, 1)), *twin);
    const auto* third = m_Manager.GetWindData(kTreeBounds, *other);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    EXPECT_EQ(2u, m_Manager.GetGlobalRecordCount());
    EXPECT_EQ(0u, m_Manager.GetLocalRecordCount());
    EXPECT_EQ(AABB::zero.GetCenter().x, first->bounds.GetCenter().x);
}

// A record advances once per update however many trees share it; one that no tree asked for
// during a frame goes at the next update, and a later request starts afresh while the tree's
// own clocks continue.
TEST_F(WindManagerTest, RecordsAdvanceOncePerUpdateAndGoAfterAFrameWithoutRequests)
{
    MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, 1.0f);
    TreeWindTimes times;
    m_Manager.Update(0.0f);
    ASSERT_NE(nullptr, m_Manager.GetWindDataForTree(times, kTreeBounds, *m_Asset));
    for (int frame = 1; frame <= 3; ++frame)
    {
        m_Manager.Update(0.25f * float(frame));
        for (int draw = 0; draw < 2; ++draw) // rendered twice: the clocks move once
            m_Manager.GetWindDataForTree(times, kTreeBounds, *m_Asset);
    }
    // Clock 0 runs at 2 per second at every strength: 0.75 s.
    EXPECT_FLOAT_EQ(1.5f, times.times[kWindOscillatorGlobal]);
    EXPECT_EQ(0.75f, times.lastUpdate);

    m_Manager.Update(1.0f); // advanced: asked for during the last frame
    EXPECT_EQ(1u, m_Manager.GetGlobalRecordCount());
    m_Manager.Update(1.25f); // nobody asked since: released
    EXPECT_EQ(0u, m_Manager.GetGlobalRecordCount());

    const auto* fresh = m_Manager.GetWindDataForTree(times, kTreeBounds, *m_Asset);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(0.0f, fresh->wind.GetOscillatorTimes()[kWindOscillatorGlobal]) << "a new record's clocks start at 0";
    EXPECT_FLOAT_EQ(1.5f, times.times[kWindOscillatorGlobal]) << "the tree's clocks are kept";
    EXPECT_EQ(1.25f, times.lastUpdate);
}

// A spherical zone gives the trees it reaches a record of their own, started from the global
// one and shared by trees of the same bounds and block; trees out of its reach keep the global
// record.
TEST_F(WindManagerTest, TreesInASphericalZoneGetALocalRecordStartedFromTheGlobalOne)
{
    MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, 1.0f);
    WindZone& gust = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, 3.0f);
    gust.SetRadius(20.0f);
    m_Manager.Update(0.0f);
    const auto* global = m_Manager.GetWindData(AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)), *m_Asset);
    ASSERT_NE(nullptr, global);
    for (int frame = 1; frame <= 3; ++frame)
    {
        m_Manager.Update(0.1f * float(frame));
        m_Manager.GetWindData(AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)), *m_Asset);
    }

    const auto* local = m_Manager.GetWindData(kTreeBounds, *m_Asset);
    ASSERT_NE(nullptr, local);
    EXPECT_NE(global, local);
    EXPECT_EQ(5.0f, local->bounds.GetCenter().x);
    EXPECT_EQ(global->wind.GetOscillatorTimes()[kWindOscillatorGlobal],
              local->wind.GetOscillatorTimes()[kWindOscillatorGlobal])
        << "continues the global record's clocks";
    EXPECT_EQ(global->wind.GetCurrentDirection().z, local->wind.GetCurrentDirection().z);
    EXPECT_TRUE(local->wind.IsTransitioning()) << "toward the summed wind";
    EXPECT_EQ(local, m_Manager.GetWindData(kTreeBounds, *m_Asset)) << "same bounds, same block";
    EXPECT_EQ(1u, m_Manager.GetLocalRecordCount());
    EXPECT_EQ(global, m_Manager.GetWindData(AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)), *m_Asset));
    EXPECT_NE(SpeedTreeWindManager::LocalKey(kTreeBounds, m_Asset->GetParamsHash()),
              SpeedTreeWindManager::LocalKey(AABB(Vector3f(5, 0, 0), Vector3f(1, 2, 2)), m_Asset->GetParamsHash()));
}

// When the spherical zone stops, the local record settles on the global wind; its direction is
// a unit vector, compared with the global wind's direction (here of strength 0.5), and the tree
// goes back to the global record while the local one is released.
TEST_F(WindManagerTest, ALocalRecordSettledOnTheGlobalWindHandsItsTreesBack)
{
    MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, 0.5f);
    WindZone& gust = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, 3.0f);
    m_Manager.Update(0.0f);
    const auto* local = m_Manager.GetWindData(kTreeBounds, *m_Asset);
    ASSERT_EQ(1u, m_Manager.GetLocalRecordCount());
    gust.SetEnabled(false);

    const SpeedTreeWindManager::WindData* handed = local;
    int frame = 1;
    for (; frame < 200 && handed == local; ++frame)
    {
        m_Manager.Update(float(frame / 30.0));
        handed = m_Manager.GetWindData(kTreeBounds, *m_Asset);
    }
    ASSERT_NE(local, handed) << "the local record never matched the global wind";
    ASSERT_NE(nullptr, handed);
    EXPECT_EQ(0.5f, handed->wind.GetCurrentStrength());
    m_Manager.Update(float(frame / 30.0));
    EXPECT_EQ(0u, m_Manager.GetLocalRecordCount());
    EXPECT_EQ(1u, m_Manager.GetGlobalRecordCount());
}

// A global wind too weak to have a direction still makes a record (creation tests for an exact
// zero), which keeps its direction and heads for strength 0.
TEST_F(WindManagerTest, AVanishingGlobalWindKeepsTheDirectionAndFadesOut)
{
    MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional, 1e-7f);
    m_Manager.Update(0.0f);
    const auto* record = m_Manager.GetWindData(kTreeBounds, *m_Asset);
    EXPECT_EQ(nullptr, record) << "strength 0 and settled: not handed out";
    EXPECT_EQ(1u, m_Manager.GetGlobalRecordCount());
    m_Manager.Update(0.5f); // a new record counts as asked for once
    EXPECT_EQ(1u, m_Manager.GetGlobalRecordCount());
    EXPECT_EQ(nullptr, m_Manager.GetWindData(kTreeBounds, *m_Asset));
    m_Manager.Update(1.0f);
    EXPECT_EQ(0u, m_Manager.GetGlobalRecordCount());
}

TEST(SpeedTreeWindManagerSingleton, StartUpMakesTheManager)
{
    ASSERT_NE(nullptr, GetSpeedTreeWindManager());
    EXPECT_EQ(0u, GetSpeedTreeWindManager()->GetLocalRecordCount());
}
