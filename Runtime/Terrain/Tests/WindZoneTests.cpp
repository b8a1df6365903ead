// Wind zones: the scene's list (enabled and active zones only, in the order they came), the wind
// vector trees read, the sums per mode, the legacy bending force with its pulse and fade, a zone
// of no radius, and the stored form in both byte orders.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/WindZone.h"

using namespace TerrainTests;

namespace
{
// Each test starts with the terrain classes registered, since MakeZone creates its component by
// class name. The fixture owns the game objects recorded in m_Objects and destroys them in
// TearDown, so a test that destroys one itself must also take it out of that list.
class WindZoneTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTerrainClassesRegistered(); }
    void TearDown() override
    {
        for (Kavri::GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
    }

    // The result of AddComponentByClassName is dereferenced unchecked, so this relies on the
    // registration done in SetUp. Mode and radius are the only zone values set here; a test that
    // depends on strength, turbulence or pulse sets them itself.
    WindZone& MakeZone(const Vector3f& position, int32_t mode, float radius = 20.0f)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Wind", "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        WindZone& zone = *static_cast<WindZone*>(AddComponentByClassName(gameObject, "WindZone", nullptr));
        zone.SetMode(mode);
        zone.SetRadius(radius);
        return zone;
    }

    // Copies the data pointers in list order, so that one vector comparison checks both which
    // zones are listed and their order.
    static std::vector<const WindZone*> Listed()
    {
        std::vector<const WindZone*> zones;
        for (const ListNode<WindZone>& node : *GetWindZoneList())
            zones.push_back(node.GetData());
        return zones;
    }

    std::vector<Kavri::GameObject*> m_Objects;
};

// The pulse of the legacy force at a box centre and a time, from the formula in float steps.
float Pulse(const WindZone& zone, const Vector3f& centre, float time)
{
    // The centre's x and z each shift the phase by 0.1 per unit and its y has no part: a box
    // centred at (20.9, 0, 0) is 2.09 ahead of one at the origin. Time is multiplied by the
    // constant first and by the frequency second; another order could round differently.
    const float phase = centre.x * 0.1f + float(zone.GetWindPulseFrequency() * (time * 3.1415927f)) + centre.z * 0.1f;
    // Three cosines sum to at most 3 in size, and 0.333 brings that to 0.999, so the result stays
    // within 1 plus or minus the pulse magnitude. A magnitude of 0 gives exactly 1.
    const float sum = std::cos(phase * 0.375f) + std::cos(phase) + std::cos(phase * 0.05f);
    return 1.0f + zone.GetWindPulseMagnitude() * (0.333f * sum);
}
} // namespace

TEST_F(WindZoneTest, TheListHoldsEnabledActiveZonesInTheOrderTheyCame)
{
    WindZone& first = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional);
    WindZone& second = MakeZone(Vector3f(1, 0, 0), kWindZoneSpherical);
    EXPECT_EQ((std::vector<const WindZone*>{&first, &second}), Listed());

    first.SetEnabled(false);
    EXPECT_EQ((std::vector<const WindZone*>{&second}), Listed());
    first.SetEnabled(true); // back at the end
    EXPECT_EQ((std::vector<const WindZone*>{&second, &first}), Listed());
    // The zone component itself stays enabled here; switching off its game object must be enough
    // to unlist it.
    second.GetGameObject().SetSelfActive(false);
    EXPECT_EQ((std::vector<const WindZone*>{&first}), Listed());
    DestroyObjectHighLevel(&first.GetGameObject());
    // MakeZone recorded the first zone's object at the front. Left there, the pointer would be
    // destroyed a second time in TearDown.
    m_Objects.erase(m_Objects.begin());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(WindZoneTest, ADirectionalZoneBlowsAlongItsForwardAxisEverywhere)
{
    WindZone& zone = MakeZone(Vector3f(5, 0, 5), kWindZoneDirectional);
    zone.SetWindMain(2.5f);
    // Turned 90 degrees about y: forward is world +x.
    zone.GetGameObject().QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    // One box is a point at the origin and the other lies about 900 units away. Equal results for
    // both show that neither distance nor box size enters a directional zone's wind.
    for (const AABB& box : {AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), AABB(Vector3f(900, -40, 3), Vector3f(2, 8, 2))})
    {
        Vector4f wind;
        ASSERT_TRUE(zone.ComputeWindVector(box, wind));
        EXPECT_NEAR(1.0f, wind.x, 1e-6f);
        EXPECT_NEAR(0.0f, wind.y, 1e-6f);
        EXPECT_NEAR(0.0f, wind.z, 1e-6f);
        // The strength is compared exactly because it should pass through unchanged, while the
        // axis comes out of a rotation and needs a tolerance.
        EXPECT_EQ(2.5f, wind.w);
    }
}

TEST_F(WindZoneTest, ASphericalZoneCountsWithinItsRadiusAndItsLegacyForceFadesWithTheSquaredDistance)
{
    WindZone& zone = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, 20.0f);
    zone.SetWindMain(3.0f);
    zone.SetWindTurbulence(0.5f);
    struct Case
    {
        float nearestDistance; // from the zone to the box's near face, along x
        bool counts;
    };
    // The cases sit on both sides of the radius of 20: 19.9 still counts, but 20.0 itself does
    // not, so the comparison has to be strict. At 0.0 the box just touches the zone.
    for (const Case& c : {Case{19.9f, true}, Case{20.0f, false}, Case{25.0f, false}, Case{0.0f, true}})
    {
        SCOPED_TRACE(c.nearestDistance);
        // A 2 x 2 x 2 box whose near face is at x = distance: evaluated at (distance + 1, 0.5, 0).
        const AABB box(Vector3f(c.nearestDistance + 1.0f, 0, 0), Vector3f(1, 1, 1));
        // Filled with a value the zone would not produce, so that a write to the vector by a zone
        // out of reach shows up below.
        Vector4f wind(9, 9, 9, 9);
        EXPECT_EQ(c.counts, zone.ComputeWindVector(box, wind));
        const Vector4f force = zone.ComputeWindForce(box, 12.0f);
        if (!c.counts)
        {
            EXPECT_EQ(9.0f, wind.w) << "a zone out of reach leaves the vector alone";
            EXPECT_EQ(0.0f, force.x);
            EXPECT_EQ(0.0f, force.w);
            continue;
        }
        // The direction runs from the zone at the origin to the evaluation point, not to the box
        // centre, which is why y is 0.5 here.
        const Vector3f outward = Normalize(Vector3f(c.nearestDistance + 1.0f, 0.5f, 0));
        EXPECT_NEAR(outward.x, wind.x, 1e-6f);
        EXPECT_NEAR(outward.y, wind.y, 1e-6f);
        EXPECT_EQ(3.0f, wind.w) << "full strength anywhere within reach";
        // The fade uses the distance to the near face, and 400 is the radius squared. At distance
        // 0 the reach is 1; at 19.9 it is 1 - 396.01 / 400, about 0.01.
        const float reach = 1.0f - c.nearestDistance * c.nearestDistance / 400.0f;
        const float fade = reach * Pulse(zone, box.GetCenter(), 12.0f);
        EXPECT_NEAR(3.0f * outward.x * fade, force.x, 1e-5f);
        // Turbulence takes the same fade as the main strength but has no direction, so it stands
        // alone in w.
        EXPECT_NEAR(0.5f * fade, force.w, 1e-5f);
    }
}

TEST_F(WindZoneTest, ZonesOfNoRadiusOrOnTheEvaluationPointGiveNoNaN)
{
    // With a radius of 0 the fade would divide by a squared radius of 0, so the zone has to be
    // refused before that step, even for a box that contains it.
    WindZone& flat = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, 0.0f);
    const AABB away(Vector3f(3, 0, 0), Vector3f(1, 1, 1));
    // The centre's y of -0.5 plus half the y extent of 1 gives 0, which puts the evaluation point
    // on the zone.
    const AABB around(Vector3f(0, -0.5f, 0), Vector3f(1, 1, 1)); // evaluated at the zone itself
    for (const AABB& box : {away, around})
    {
        Vector4f wind(0, 0, 0, 0);
        EXPECT_FALSE(flat.ComputeWindVector(box, wind));
        const Vector4f force = flat.ComputeWindForce(box, 1.0f);
        EXPECT_EQ(0.0f, force.x);
        EXPECT_EQ(0.0f, force.w);
    }
    // This zone does reach the box, so the calculation goes on to normalize a vector of length
    // zero.
    WindZone& centred = MakeZone(Vector3f(0, 0, 0), kWindZoneSpherical, 5.0f);
    Vector4f wind;
    ASSERT_TRUE(centred.ComputeWindVector(around, wind));
    EXPECT_EQ(0.0f, wind.x + wind.y + wind.z) << "no outward direction at the zone's own position";
    EXPECT_FALSE(std::isnan(centred.ComputeWindForce(around, 1.0f).x));
}

TEST_F(WindZoneTest, SumsTakeZonesOfExactlyTheirModeAndOppositeWindsCancel)
{
    WindZone& east = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional);
    WindZone& west = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional);
    east.GetGameObject().QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    west.GetGameObject().QueryComponent<Transform>()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0, 1, 0), -1.5707964f));
    const AABB zero(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The zones blow along +x and -x. Both keep the strength they were created with, so their
    // vectors cancel in the sum.
    const Vector3f global = ComputeWindFromZones(zero, kWindZoneDirectional);
    EXPECT_NEAR(0.0f, global.x, 1e-6f);
    EXPECT_NEAR(0.0f, global.z, 1e-6f);

    // Mode 2 is spherical for the zone itself but summed by neither mode.
    WindZone& odd = MakeZone(Vector3f(0, 0, 0), 2, 50.0f);
    // The near face is 9 units from the zone, well inside its radius of 50, so distance cannot be
    // the reason for the zero sum below.
    const AABB tree(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    Vector4f wind;
    EXPECT_TRUE(odd.ComputeWindVector(tree, wind));
    EXPECT_EQ(0.0f, Magnitude(ComputeWindFromZones(tree, kWindZoneSpherical)));
    // Only the mode decides now: the same zone enters the spherical sum once its mode matches
    // exactly. Its direction has length 1, so the sum's length is the main strength of 2. The two
    // directional zones stay out of it.
    odd.SetMode(kWindZoneSpherical);
    odd.SetWindMain(2.0f);
    EXPECT_NEAR(2.0f, Magnitude(ComputeWindFromZones(tree, kWindZoneSpherical)), 1e-5f);
}

TEST_F(WindZoneTest, TheLegacyForceWithoutPulseIsTheMainStrengthAlongTheAxis)
{
    WindZone& zone = MakeZone(Vector3f(0, 0, 0), kWindZoneDirectional);
    zone.SetWindMain(4.0f);
    zone.SetWindTurbulence(0.25f);
    // With no pulse the time drops out of the force, so the three times below must give identical
    // results.
    zone.SetWindPulseMagnitude(0.0f);
    for (float time : {0.0f, 3.7f, 1000.0f})
    {
        const Vector4f force = zone.ComputeWindForce(AABB(Vector3f(7, 1, -3), Vector3f(1, 1, 1)), time);
        // The transform is not rotated, so forward is +z and the main strength of 4 lands in z,
        // with the turbulence in w. A directional zone has no distance fade, so the comparison can
        // be exact.
        EXPECT_EQ(Vector4f(0, 0, 4.0f, 0.25f), force);
    }
}

TEST(WindZoneStoredForm, RoundTripsInBothByteOrders)
{
    // This test runs without the fixture, so it has to register the classes itself.
    EnsureTerrainClassesRegistered();
    Scoped<WindZone> stored;
    stored->SetMode(kWindZoneSpherical);
    stored->SetRadius(-4.0f); // kept as given
    stored->SetWindMain(1.5f);
    stored->SetWindTurbulence(0.25f);
    stored->SetWindPulseMagnitude(2.0f);
    stored->SetWindPulseFrequency(0.125f);
    // The five floats all differ, so two fields swapped in the stored form would be noticed.
    const auto check = [](WindZone& read) {
        EXPECT_EQ(kWindZoneSpherical, read.GetMode());
        EXPECT_EQ(-4.0f, read.GetRadius());
        EXPECT_EQ(1.5f, read.GetWindMain());
        EXPECT_EQ(0.25f, read.GetWindTurbulence());
        EXPECT_EQ(2.0f, read.GetWindPulseMagnitude());
        EXPECT_EQ(0.125f, read.GetWindPulseFrequency());
    };
    {
        // Each byte order reads into a new object; values left from an earlier read could
        // otherwise hide a failed one.
        Scoped<WindZone> read;
        const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*stored);
        TransferTest::ReadValue<false>(bytes, *read);
        check(*read);
    }
    {
        Scoped<WindZone> read;
        // The template flag must be the same for writing and reading, as it selects the byte order
        // of the stored form.
        const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<true>(*stored);
        TransferTest::ReadValue<true>(bytes, *read);
        check(*read);
    }
}
