// World collisions at medium and low quality: the plane cache's keys (cells four times as tall as
// wide, one key per travel direction) and its replacement rule, the ray window of a pass (only
// the budget's rays cast, the other particles answered from the cache), the budget shared by a
// frame's sub-steps, and the frame's sharing of the quality level's budget among the systems.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Particles/PlaneCache.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"

using namespace ParticleTests;
using Particles::CollisionModule;
using Particles::ComputePlaneCacheKey;
using Particles::ParticleSystemCore;
using Particles::PlaneCache;

namespace
{
TEST(PlaneCache, KeysShareACellAndADirection)
{
    struct Case
    {
        const char* name;
        Vector3f o1, d1, o2, d2;
        bool same;
    };
    const float s = 0.5f;
    const Case cases[] = {
        {"one cell", {0.1f, 0.1f, 0.1f}, {0, -1, 0}, {0.4f, 1.9f, 0.3f}, {0.2f, -3, 0.1f}, true},
        {"cells are 4 s tall", {0.1f, 1.9f, 0.1f}, {0, -1, 0}, {0.1f, 2.1f, 0.1f}, {0, -1, 0}, false},
        {"next cell along x", {0.4f, 0.1f, 0.1f}, {0, -1, 0}, {0.6f, 0.1f, 0.1f}, {0, -1, 0}, false},
        {"below zero is another cell", {0.1f, 0.1f, 0.1f}, {0, -1, 0}, {0.1f, 0.1f, -0.1f}, {0, -1, 0}, false},
        {"up and down differ", {0.1f, 0.1f, 0.1f}, {0, -1, 0}, {0.1f, 0.1f, 0.1f}, {0, 1, 0}, false},
        {"x wins a tie with y", {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, true},
        {"y wins a tie with z", {0, 0, 0}, {0, -1, -1}, {0, 0, 0}, {0, -1, 0}, true},
        {"a zero component counts as negative", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-1, 0, 0}, true},
        {"far away points saturate, no overflow", {1e30f, 0, 0}, {1, 0, 0}, {2e30f, 0, 0}, {1, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, ComputePlaneCacheKey(c.o1, c.d1, s) == ComputePlaneCacheKey(c.o2, c.d2, s)) << c.name;
}

TEST(PlaneCache, InsertReplacesFindMissesAndTheTableGrows)
{
    PlaneCache cache;
    Plane plane;
    int32_t collider = 0, component = 0;
    EXPECT_FALSE(cache.Find(Vector3f::zero, Vector3f(0, -1, 0), plane, collider, component, 1.0f));
    cache.Insert(Vector3f(0.2f, 0, 0), Vector3f(0, -1, 0), Plane(0, 1, 0, 0), 7, 8, 1.0f);
    cache.Insert(Vector3f(0.7f, 0, 0), Vector3f(0, -2, 0), Plane(0, 1, 0, -3), 9, 10, 1.0f);
    ASSERT_TRUE(cache.Find(Vector3f(0.5f, 3.9f, 0.5f), Vector3f(0, -5, 0), plane, collider, component, 1.0f));
    EXPECT_EQ(-3.0f, plane.distance) << "the later insert in the cell and direction replaced the first";
    EXPECT_EQ(9, collider);
    EXPECT_EQ(10, component);
    EXPECT_EQ(1u, cache.GetCount());
    EXPECT_FALSE(cache.Find(Vector3f(0.5f, 0, 0), Vector3f(0, 1, 0), plane, collider, component, 1.0f));

    // Many cells: every one is still found, the table at most half full.
    for (int i = 0; i < 200; ++i)
        cache.Insert(Vector3f(float(i), 0, 0), Vector3f(1, 0, 0), Plane(1, 0, 0, float(-i)), i, i, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(cache.Find(Vector3f(i + 0.5f, 0, 0), Vector3f(1, 0, 0), plane, collider, component, 1.0f));
        EXPECT_EQ(float(-i), plane.distance);
    }
    EXPECT_LE(cache.GetCount() * 2, cache.GetBucketCount());
    cache.Clear();
    EXPECT_FALSE(cache.Find(Vector3f(3.5f, 0, 0), Vector3f(1, 0, 0), plane, collider, component, 1.0f));
}

// A floor collider at y 0 (collider 51 on body 52) that records every ray it is asked about.
class RecordingFloor : public IRaycast
{
public:
    bool Raycast(const Vector3f&, const Vector3f&, float, uint32_t) override { return false; }
    size_t BatchIntersect(const BatchedRaycast* rays, size_t count, BatchedRaycastResult* results, uint32_t,
                          bool staticOnly) override
    {
        ++batches;
        lastStaticOnly = staticOnly;
        size_t hits = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const BatchedRaycast& ray = rays[i];
            indices.push_back(ray.index);
            if ((ray.start.y > 0.0f) == (ray.end.y > 0.0f))
                continue;
            const float t = ray.start.y / (ray.start.y - ray.end.y);
            results[hits++] = {ray.index, ray.start + (ray.end - ray.start) * t, Vector3f(0, 1, 0), 51, 52};
        }
        return hits;
    }
    int batches = 0;
    bool lastStaticOnly = false;
    std::vector<int32_t> indices;
};

// Ten particles in one cache cell (x 0 .. 0.09, y 0.5, z 0.1 with cells of 0.5), falling at 10
// per second: a step of 0.1 s takes them from y 0.5 to -0.5, through the floor.
struct Drizzle
{
    ParticleSystemCore core;
    explicit Drizzle(int quality, float fallSpeed = 10.0f)
    {
        core.settings.moveWithTransform = false;
        core.emissionModule.enabled = false;
        CollisionModule& collision = core.collisionModule;
        collision.enabled = true;
        collision.type = Particles::kCollisionWorld;
        collision.quality = quality;
        collision.voxelSize = 0.5f;
        core.runtime.playing = true;
        core.runtime.stopped = false;
        for (int i = 0; i < 10; ++i)
        {
            Particles::ScriptParticle p{};
            p.position = Vector3f(0.01f * float(i), 0.5f, 0.1f);
            p.velocity = Vector3f(0.0f, -fallSpeed, 0.0f);
            p.size = 1.0f;
            p.lifetime = p.startLifetime = 10.0f;
            core.particles.AddParticle(p);
        }
    }
    int Bounced() const
    {
        int n = 0;
        for (const Vector3f& v : core.particles.velocity)
            n += v.y > 0.0f ? 1 : 0;
        return n;
    }
};

class CollisionBudget : public testing::Test
{
protected:
    void SetUp() override { CollisionModule::SetRaycastOverride(&m_Floor); }
    void TearDown() override { CollisionModule::SetRaycastOverride(nullptr); }
    RecordingFloor m_Floor;
};

TEST_F(CollisionBudget, OnlyTheBudgetsRaysAreCastTheCacheAnswersTheRest)
{
    Drizzle rain(1);
    rain.core.Update(0.1f, 0.1f, 3);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), m_Floor.indices) << "the window of three rays";
    EXPECT_TRUE(m_Floor.lastStaticOnly) << "the cache holds static colliders only";
    EXPECT_EQ(10, rain.Bounced()) << "the seven others bounced off the cached floor";
    EXPECT_NEAR(0.5f, rain.core.particles.position[9].y, 1e-3f) << "mirrored at y 0 like a cast ray";
    EXPECT_EQ(0, rain.core.runtime.rayBudget);
    EXPECT_EQ(3, rain.core.runtime.rayCursor);

    // The next frame's window moves on from the cursor; the particles now rise, nothing is hit.
    m_Floor.indices.clear();
    rain.core.Update(0.1f, 0.1f, 3);
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5}), m_Floor.indices);
    EXPECT_EQ(10, rain.Bounced());
}

TEST_F(CollisionBudget, TheCachedPlaneServesLaterFramesWithoutRays)
{
    Drizzle first(2);
    first.core.Update(0.1f, 0.1f, 1);
    ASSERT_EQ(1u, m_Floor.indices.size());
    // New particles fall through the same cell on a frame without rays (budget 0): they bounce
    // off the plane the module keeps.
    first.core.particles.Resize(0);
    Drizzle second(2);
    for (size_t i = 0; i < second.core.particles.GetCount(); ++i)
    {
        Particles::ScriptParticle p{};
        p.position = second.core.particles.position[i];
        p.velocity = second.core.particles.velocity[i];
        p.size = 1.0f;
        p.lifetime = p.startLifetime = 10.0f;
        first.core.particles.AddParticle(p);
    }
    m_Floor.indices.clear();
    first.core.Update(0.1f, 0.1f, 0);
    EXPECT_TRUE(m_Floor.indices.empty()) << "no budget, no ray";
    EXPECT_EQ(0, m_Floor.batches - 1) << "no batch at all";
    EXPECT_EQ(10, first.Bounced());
}

TEST_F(CollisionBudget, SubStepsShareTheFramesBudgetAndHighQualityCastsEveryParticle)
{
    struct Case
    {
        int quality;
        int budget;
        size_t expectedRays;
    };
    // Two sub-steps of 0.1 s, particles far above the floor (falling at 1 per second).
    const Case cases[] = {{1, 4, 4}, {2, 15, 15}, {1, 0, 0}, {0, 0, 20}, {0, 3, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", budget " << c.budget);
        m_Floor.indices.clear();
        Drizzle rain(c.quality, 1.0f);
        rain.core.Update(0.2f, 0.1f, c.budget);
        EXPECT_EQ(c.expectedRays, m_Floor.indices.size());
        EXPECT_EQ(c.quality >= 1, m_Floor.lastStaticOnly || m_Floor.indices.empty());
    }
}

using RayBudgetFrames = ParticleSceneTest;

TEST_F(RayBudgetFrames, TheQualityBudgetIsSharedAndLowQualityCastsOneFrameInFive)
{
    // The quality level's budget (no quality manager here: a level's default).
    const int budget = QualitySetting().particleRaycastBudget;
    ASSERT_EQ(4, budget) << "the shares below are worked out for a budget of 4";
    struct Setup
    {
        const char* name;
        int type, quality, particles;
    };
    // Expected: the high-quality system all its 6; the limited ones: even shares of 4 / 2 = 2
    // (min with their counts: 2 and 1), then the 1 left to the first that has more particles.
    const Setup setups[] = {{"high", 1, 0, 6}, {"medium", 1, 1, 3}, {"low", 1, 2, 1}, {"planes", 0, 1, 9}};
    std::vector<ParticleSystem*> systems;
    for (const Setup& s : setups)
    {
        ParticleSystem& system = MakeSystem(s.name, 0.0f);
        ParticleSystemCore& core = system.GetCore();
        core.collisionModule.enabled = true;
        core.collisionModule.type = s.type;
        core.collisionModule.quality = s.quality;
        system.Play();
        core.particles.Resize(size_t(s.particles));
        systems.push_back(&system);
    }
    std::vector<std::vector<int>> frames;
    for (int frame = 0; frame < 6; ++frame)
    {
        Particles::AssignRayBudgets();
        std::vector<int> rays;
        for (ParticleSystem* system : systems)
            rays.push_back(system->m_RayBudget);
        frames.push_back(rays);
    }
    // Frame 0: the low-quality system waits (its countdown starts at 4): medium takes 3 of the 4.
    EXPECT_EQ((std::vector<int>{6, 3, 0, 0}), frames[0]);
    for (int frame = 1; frame < 4; ++frame)
        EXPECT_EQ((std::vector<int>{6, 3, 0, 0}), frames[size_t(frame)]) << frame;
    EXPECT_EQ((std::vector<int>{6, 3, 1, 0}), frames[4]) << "the fifth frame";
    EXPECT_EQ((std::vector<int>{6, 3, 0, 0}), frames[5]);
}
} // namespace
