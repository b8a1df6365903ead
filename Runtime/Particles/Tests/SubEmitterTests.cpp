// Sub-emitters: a dying particle spawns its death sub-emitter's count at its place, a collision
// spawns the collision sub-emitter's, events beyond a frame's capacity are dropped, and a child
// destroyed before the events are carried out is skipped.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

using namespace ParticleTests;
using Particles::ParticleSystemCore;

namespace
{
class SubEmitters : public ParticleSceneTest
{
protected:
    // A child that emits nothing by itself, bursts burst particles at time 0 and starts them at
    // the emitter (no shape).
    ParticleSystem& MakeChild(const char* name, uint16_t burst)
    {
        ParticleSystem& child = MakeSystem(name, 10.0f, 5.0f);
        ParticleSystemCore& core = child.GetCore();
        core.emissionModule.enabled = false;
        core.emissionModule.m_BurstCount = 1;
        core.emissionModule.burstCounts[0] = burst;
        core.emissionModule.burstTimes[0] = 0.0f;
        core.shapeModule.enabled = false;
        core.settings.moveWithTransform = false;
        core.initialModule.startSpeed.SetScalar(0.0f);
        return child;
    }

    // A world-space parent without emission whose particles are the given ones.
    ParticleSystem& MakeParent(const std::vector<Vector3f>& positions, float lifetime, Vector3f velocity = {})
    {
        ParticleSystem& parent = MakeSystem("parent", 0.0f, 5.0f);
        parent.GetCore().settings.moveWithTransform = false;
        parent.GetCore().emissionModule.enabled = false;
        std::vector<Particles::ScriptParticle> records(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            records[i] = {};
            records[i].position = positions[i];
            records[i].velocity = velocity;
            records[i].size = 1.0f;
            records[i].lifetime = lifetime;
            records[i].startLifetime = lifetime;
        }
        parent.SetParticles(records.data(), int(records.size()));
        parent.GetCore().subModule.enabled = true;
        return parent;
    }
};

TEST_F(SubEmitters, ADyingParticleSpawnsItsSubEmittersCountWhereItDied)
{
    ParticleSystem& child = MakeChild("sparks", 20);
    ParticleSystem& parent =
        MakeParent({Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)}, 0.01f); // die in the first step
    parent.GetCore().subModule.subEmitters[4] = PPtr<ParticleSystem>(&child);         // death
    Frame();
    EXPECT_EQ(0u, parent.GetCore().particles.GetCount());
    ASSERT_EQ(60u, child.GetCore().particles.GetCount()) << "20 a dying particle";
    std::vector<int> perPlace(4, 0);
    for (const Vector3f& p : child.GetCore().particles.position)
        ++perPlace[size_t(std::lround(p.x))];
    EXPECT_EQ((std::vector<int>{0, 20, 20, 20}), perPlace);
    EXPECT_TRUE(child.IsPlaying());
}

TEST_F(SubEmitters, ACollisionSpawnsTheCollisionSubEmittersCountAndSoDoesTheDeathItCauses)
{
    ParticleSystem& onHit = MakeChild("hit", 2);
    ParticleSystem& onDeath = MakeChild("death", 5);
    ParticleSystem& parent = MakeParent({Vector3f(0, 0.1f, 0)}, 5.0f, Vector3f(0, -10, 0));
    Particles::CollisionModule& collision = parent.GetCore().collisionModule;
    collision.enabled = true;
    collision.framePlanes.push_back(Plane(Vector3f(0, 1, 0), 0.0f));
    collision.minKillSpeed = 100.0f; // every collision kills
    parent.GetCore().subModule.subEmitters[2] = PPtr<ParticleSystem>(&onHit);
    parent.GetCore().subModule.subEmitters[5] = PPtr<ParticleSystem>(&onDeath); // the second death slot
    parent.GetCore().subModule.TakeSnapshots();
    parent.GetCore().Update(0.02f, 0.02f);
    Particles::CarryOutSubEmitterEvents(parent);
    EXPECT_EQ(0u, parent.GetCore().particles.GetCount());
    EXPECT_EQ(2u, onHit.GetCore().particles.GetCount());
    EXPECT_EQ(5u, onDeath.GetCore().particles.GetCount());
}

TEST_F(SubEmitters, EventsBeyondAFramesCapacityAreDroppedAndGoneChildrenSkipped)
{
    ParticleSystem& child = MakeChild("sparks", 1);
    child.GetCore().initialModule.maxNumParticles = 5000; // above the events' capacity
    std::vector<Vector3f> many(1500, Vector3f(0, 0, 0));
    ParticleSystem& parent = MakeParent(many, 0.01f);
    parent.GetCore().subModule.subEmitters[4] = PPtr<ParticleSystem>(&child);
    Frame();
    EXPECT_EQ(Particles::kMaxSubEmitterEvents, child.GetCore().particles.GetCount());

    ParticleSystem& again = MakeParent({Vector3f(0, 0, 0)}, 0.01f);
    ParticleSystem& gone = MakeChild("gone", 3);
    again.GetCore().subModule.subEmitters[4] = PPtr<ParticleSystem>(&gone);
    again.GetCore().subModule.TakeSnapshots();
    again.GetCore().Update(0.02f, 0.02f);
    ASSERT_EQ(1u, again.GetCore().subModule.events.size());
    Kavri::GameObject* goneObject = gone.GetGameObjectPtr();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), goneObject));
    DestroyObjectHighLevel(goneObject);
    Particles::CarryOutSubEmitterEvents(again);
    EXPECT_TRUE(again.GetCore().subModule.events.empty());
}
} // namespace

namespace
{
TEST_F(SubEmitters, ABirthSubEmitterEmitsByItsRateForItsDurationOfEachParticlesLife)
{
    struct Case
    {
        const char* what;
        bool looping;
        float startDelay;
        double expectedPerParent; // after 1.5 s of the parents' lives
    };
    const Case cases[] = {
        {"one second at 10 a second", false, 0.0f, 10.0},
        {"half a second late: one second from 0.5 s", false, 0.5f, 10.0},
        {"a looping child: the whole 1.5 s", true, 0.0f, 15.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem& child = MakeChild("trail", 0);
        child.GetCore().emissionModule.m_BurstCount = 0;
        child.GetCore().emissionModule.rate.SetScalar(10.0f);
        child.GetCore().settings.lengthInSec = 1.0f;
        child.GetCore().settings.looping = c.looping;
        child.GetCore().settings.startDelay = c.startDelay;
        child.GetCore().initialModule.startLifetime.SetScalar(100.0f);
        ParticleSystem& parent = MakeParent({Vector3f(0, 0, 0), Vector3f(5, 0, 0)}, 5.0f);
        parent.GetCore().subModule.subEmitters[1] = PPtr<ParticleSystem>(&child); // the second birth slot
        Frame(75);                                                                // 1.5 s
        EXPECT_NEAR(2.0 * c.expectedPerParent, double(child.GetCore().particles.GetCount()), 2.0);
        Kavri::GameObject* childObject = child.GetGameObjectPtr();
        Kavri::GameObject* parentObject = parent.GetGameObjectPtr();
        for (Kavri::GameObject* gone : {childObject, parentObject})
        {
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gone));
            DestroyObjectHighLevel(gone);
        }
    }
}
} // namespace

namespace
{
TEST_F(SubEmitters, TheLongestLifetimeFollowsTheChainAndEndsAtACycle)
{
    // a (2 s) -> b (3 s) -> c (4 s) -> a: the chain a, b, c is 2 + 3 + 4; c's reference back to a
    // (already on the chain) is not followed.
    ParticleSystem& a = MakeSystem("a", 0.0f, 2.0f);
    ParticleSystem& b = MakeSystem("b", 0.0f, 3.0f);
    ParticleSystem& c = MakeSystem("c", 0.0f, 4.0f);
    a.GetCore().subModule.subEmitters[4] = PPtr<ParticleSystem>(&b);
    b.GetCore().subModule.subEmitters[0] = PPtr<ParticleSystem>(&c);
    c.GetCore().subModule.subEmitters[2] = PPtr<ParticleSystem>(&a);
    c.GetCore().subModule.subEmitters[3] = PPtr<ParticleSystem>(&c); // itself
    std::vector<const ParticleSystem*> visited;
    EXPECT_FLOAT_EQ(9.0f, a.GetMaxSubEmitterLifetime(2.0f, visited));
    EXPECT_TRUE(visited.empty());
    EXPECT_FLOAT_EQ(3.0f + 4.0f + 2.0f, b.GetMaxSubEmitterLifetime(3.0f, visited));
}
} // namespace

namespace
{
TEST_F(SubEmitters, EveryNewParticleFiresItsBirthSubEmittersBurstAtTimeZeroOnce)
{
    // Parents born by rate at any point of a step: each child burst of 3 at the parent's birth
    // fires once, in the part of the step the new parent lived (or its first full step).
    ParticleSystem& child = MakeChild("spark", 3);
    child.GetCore().emissionModule.rate.SetScalar(0.0f);
    child.GetCore().settings.looping = false;
    child.GetCore().settings.lengthInSec = 1.0f;
    ParticleSystem& parent = MakeSystem("rain", 10.0f, 100.0f);
    parent.GetCore().settings.moveWithTransform = false;
    parent.GetCore().shapeModule.enabled = false;
    parent.GetCore().subModule.enabled = true;
    parent.GetCore().subModule.subEmitters[0] = PPtr<ParticleSystem>(&child);
    parent.Play();
    Frame(50); // 1 s
    const size_t parents = parent.GetCore().particles.GetCount();
    ASSERT_GE(parents, 9u);
    EXPECT_EQ(3 * parents, child.GetCore().particles.GetCount());
}
} // namespace

namespace
{
TEST_F(SubEmitters, AChildIsDrivenByItsParentFromThenOn)
{
    // A child that would emit 50 a second by itself (and a burst of 5 at its start), named as a
    // death sub-emitter.
    ParticleSystem& child = MakeSystem("driven", 50.0f, 10.0f);
    child.GetCore().shapeModule.enabled = false;
    child.GetCore().emissionModule.m_BurstCount = 1;
    child.GetCore().emissionModule.burstCounts[0] = 5;
    child.GetCore().emissionModule.burstTimes[0] = 0.0f;
    ParticleSystem& parent = MakeParent({Vector3f(0, 0, 0)}, 100.0f);
    parent.GetCore().subModule.subEmitters[4] = PPtr<ParticleSystem>(&child);
    Frame(25); // 0.5 s
    const ParticleSystemCore& core = child.GetCore();
    EXPECT_TRUE(core.runtime.drivenBySubEmitter);
    EXPECT_EQ(0u, core.particles.GetCount()) << "no emission of its own";
    EXPECT_FALSE(child.CanFastForward()) << "its particles come from its parent";

    // Play only flags it playing: its emission stays stopped.
    child.Play();
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_TRUE(core.runtime.emissionStopped);
    Frame(25);
    EXPECT_EQ(0u, core.particles.GetCount());

    // What the parent gives it, it still takes: the burst for a dying parent particle.
    parent.GetCore().particles.lifetime[0] = 0.001f;
    Frame();
    EXPECT_EQ(5u, core.particles.GetCount());
}
} // namespace
