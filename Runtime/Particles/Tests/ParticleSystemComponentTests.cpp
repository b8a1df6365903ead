// The ParticleSystem component and the particle module's frame: playback states, the active
// list (swap removal, retirement, deactivation), frames of zero length, the jobs finished
// before the renderers read, script emission, and the stored form with its clamps.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Modules/IParticleSystem.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using namespace ParticleTests;
using Particles::GetActiveSystem;
using Particles::GetActiveSystemCount;

namespace
{
using ParticleSystemComponent = ParticleSceneTest;

// MakeSystem contains no call to Play, so a system that is already playing and holds slot 0 of the
// active list was started when its component awoke.
TEST_F(ParticleSystemComponent, ANewSystemHasTheDefaultSettingsAndPlaysOnAwake)
{
    ParticleSystem& system = MakeSystem("a", 12.0f);
    // The defaults are read from a fresh settings object, because MakeSystem has already replaced
    // the system's own seed with 99.
    const Particles::ParticleSystemSettings defaults;
    EXPECT_EQ(defaults.lengthInSec, 5.0f);
    EXPECT_TRUE(defaults.looping && defaults.playOnAwake && defaults.moveWithTransform);
    EXPECT_EQ(defaults.speed, 1.0f);
    EXPECT_EQ(defaults.startDelay, 0.0f);
    EXPECT_EQ(defaults.randomSeed, 0u);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(system.m_ActiveIndex, 0);
    // Ten frames of 0.02 s make 0.2 s, and 12 per second gives 2.4: two whole particles, with the
    // remaining 0.4 keeping the count clear of rounding.
    Frame(10);
    EXPECT_NEAR(system.GetCore().runtime.t, 0.2f, 1e-5f);
    EXPECT_EQ(system.GetCore().particles.GetCount(), 2u);
}

// Pausing takes a system off the active list but keeps its time, so one frame after Play leads
// from 0.1 s to 0.12 s. Stopping instead makes the next Play begin again at exactly 0.
TEST_F(ParticleSystemComponent, PlayPauseAndStopMoveThroughThePlaybackStates)
{
    ParticleSystem& system = MakeSystem("a");
    Frame(5);
    system.Pause();
    EXPECT_TRUE(system.IsPaused());
    EXPECT_EQ(GetActiveSystemCount(), 0);
    Frame(5);
    EXPECT_NEAR(system.GetCore().runtime.t, 0.1f, 1e-5f) << "a paused system does not advance";
    system.Play();
    Frame(1);
    EXPECT_NEAR(system.GetCore().runtime.t, 0.12f, 1e-5f) << "play continues at the paused time";
    // The count is taken before Stop, and no frame runs before the comparison, so neither a birth
    // nor a death can change it in between.
    const size_t count = system.GetCore().particles.GetCount();
    system.Stop();
    system.Play();
    EXPECT_EQ(system.GetCore().runtime.t, 0.0f) << "play after stop restarts at time 0";
    EXPECT_EQ(system.GetCore().particles.GetCount(), count) << "keeping the particles";
}

// Stop ends the emission only. The system keeps reporting that it plays until a frame finds no
// particle left and takes it off the list, so code that waits for IsStopped must allow for this
// tail.
TEST_F(ParticleSystemComponent, AStoppedLoopingSystemIsRetiredWhenItsLastParticleDies)
{
    ParticleSystem& system = MakeSystem("a", 50.0f, 0.1f);
    Frame(10);
    ASSERT_GT(system.GetCore().particles.GetCount(), 0u);
    system.Stop();
    EXPECT_TRUE(system.IsPlaying());
    // The youngest particle was born just before Stop and lives 0.1 s, about five frames: after
    // four it is still there, after six it is gone. The fifth is not checked, since rounding could
    // decide it either way.
    Frame(4);
    EXPECT_TRUE(system.IsPlaying()) << "its particles still live";
    EXPECT_TRUE(system.IsAlive());
    Frame(2);
    EXPECT_EQ(system.GetCore().particles.GetCount(), 0u);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsAlive());
    EXPECT_EQ(system.m_ActiveIndex, -1);
}

// IsAlive is more than a particle count. At rate 0 this system never has a particle, yet being
// paused keeps it alive, while the stopped and empty system of the test before is not.
TEST_F(ParticleSystemComponent, APausedEmptySystemIsAlive)
{
    ParticleSystem& system = MakeSystem("a", 0.0f);
    system.Pause();
    EXPECT_EQ(system.GetCore().particles.GetCount(), 0u);
    EXPECT_TRUE(system.IsAlive());
}

TEST_F(ParticleSystemComponent, PlayOnAnInactiveGameObjectChangesNothing)
{
    ParticleSystem& system = MakeSystem("a");
    system.GetGameObject().Deactivate(kDeactivateNormal);
    system.Play();
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(GetActiveSystemCount(), 0);
}

// Removal is a swap: the last entry fills the hole and gets its index rewritten. With first,
// second and third in slots 0, 1 and 2, removing first leaves third in 0 and second in 1. List
// order is therefore not creation order, and m_ActiveIndex has to follow each move.
TEST_F(ParticleSystemComponent, DeactivationEmptiesTheSystemAndTheLastOfTheListMovesIntoItsPlace)
{
    ParticleSystem& first = MakeSystem("first");
    MakeSystem("second");
    ParticleSystem& third = MakeSystem("third");
    Frame(10);
    ASSERT_EQ(GetActiveSystemCount(), 3);
    first.GetGameObject().Deactivate(kDeactivateNormal);
    // Unlike Stop, deactivation drops the particles at once, so no further frame is needed before
    // the system counts as stopped.
    EXPECT_EQ(first.GetCore().particles.GetCount(), 0u);
    EXPECT_TRUE(first.IsStopped());
    EXPECT_FALSE(first.IsAlive());
    EXPECT_EQ(GetActiveSystemCount(), 2);
    EXPECT_EQ(GetActiveSystem(0), &third);
    EXPECT_EQ(third.m_ActiveIndex, 0);
}

TEST_F(ParticleSystemComponent, ASystemDestroyedWithoutDeactivationLeavesTheList)
{
    auto* loose = static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem)));
    // The loose system has no game object to deactivate, so its destruction must take it off the
    // list, or a later frame would follow a pointer to a destroyed object. Added first, it holds
    // slot 0, and its removal also has to move the kept system there.
    loose->AddToActiveList();
    ParticleSystem& kept = MakeSystem("kept");
    ASSERT_EQ(GetActiveSystemCount(), 2);
    DestroySingleObject(loose);
    EXPECT_EQ(GetActiveSystemCount(), 1);
    EXPECT_EQ(GetActiveSystem(0), &kept);
    Frame(2);
    EXPECT_NEAR(kept.GetCore().runtime.t, 0.04f, 1e-5f);
}

// Entries can leave the list while the frame walks it. When first is dropped from slot 0, second
// moves in, so a walk that went straight on to slot 1 would leave second at time 0 instead of
// 0.02.
TEST_F(ParticleSystemComponent, AFrameThatFindsASystemWithoutGameObjectStillUpdatesTheOneMovedIntoItsPlace)
{
    ParticleSystem& first = MakeSystem("first");
    ParticleSystem& second = MakeSystem("second");
    Kavri::GameObject* owner = first.GetGameObjectPtr();
    first.SetGameObjectInternal(nullptr);
    Frame(1);
    // The link is cut for the one frame only and restored before the checks, so that TearDown
    // destroys the game object and its component as a joined pair.
    first.SetGameObjectInternal(owner);
    EXPECT_EQ(GetActiveSystemCount(), 1);
    EXPECT_EQ(first.m_ActiveIndex, -1);
    EXPECT_TRUE(first.IsPlaying()) << "its state is kept";
    EXPECT_NEAR(second.GetCore().runtime.t, 0.02f, 1e-6f);
}

TEST_F(ParticleSystemComponent, AZeroLengthFrameNeitherSimulatesNorFinishes)
{
    ParticleSystem& system = MakeSystem("a");
    SetFramePaused(true);
    Frame(3);
    EXPECT_EQ(system.GetCore().runtime.t, 0.0f);
    EXPECT_FALSE(Particles::NeedsSync());

    // A finish left pending by a frame of time waits for one of time again.
    SetFramePaused(false);
    // Only the first of the two hooks runs here, which leaves the started update unfinished.
    ParticleSystemUpdateHook();
    EXPECT_TRUE(Particles::NeedsSync());
    // What counts is the length of the current frame, not of the one that started the work: at 0 s
    // the call leaves the update pending, at 0.02 s the same call finishes it. TearDown therefore
    // has to unpause before it syncs.
    SetFramePaused(true);
    ParticleSystem::SyncUpdateJobs();
    EXPECT_TRUE(Particles::NeedsSync());
    SetFramePaused(false);
    ParticleSystem::SyncUpdateJobs();
    EXPECT_FALSE(Particles::NeedsSync());
}

TEST_F(ParticleSystemComponent, TheRendererUpdateFinishesTheJobsOfTheQueueThroughTheModuleInterface)
{
    CreateJobQueue(2);
    std::vector<ParticleSystem*> systems;
    // A rate of 105 gives 2.1 particles a frame and 10.5 after five frames, so each system must
    // end with ten, half a particle away from either neighbour.
    for (const char* name : {"a", "b", "c", "d"})
        systems.push_back(&MakeSystem(name, 105.0f));
    for (int frame = 0; frame < 5; ++frame)
    {
        ParticleSystemUpdateHook();
        ASSERT_NE(GetIParticleSystem(), nullptr);
        // The call sits between the two hooks, and NeedsSync is checked before the end hook runs,
        // so the interface alone must have finished the jobs.
        GetIParticleSystem()->SyncJobs();
        EXPECT_FALSE(Particles::NeedsSync());
        ParticleSystemEndUpdateHook();
    }
    DestroyJobQueue();
    for (ParticleSystem* system : systems)
    {
        EXPECT_NEAR(system->GetCore().runtime.t, 0.1f, 1e-5f);
        EXPECT_EQ(system->GetCore().particles.GetCount(), 10u);
    }
}

TEST_F(ParticleSystemComponent, EmittingFromScriptAddsParticlesAndStopsTheOwnEmission)
{
    ParticleSystem& system = MakeSystem("a", 100.0f);
    system.Stop();
    Frame(1);
    ASSERT_EQ(system.GetCore().particles.GetCount(), 0u);
    // Counts of zero and below must be ignored; -3 taken as an unsigned number would be an
    // enormous request.
    system.Emit(0);
    system.Emit(-3);
    EXPECT_EQ(system.GetCore().particles.GetCount(), 0u);
    system.Emit(5);
    EXPECT_EQ(system.GetCore().particles.GetCount(), 5u);
    EXPECT_TRUE(system.IsPlaying());
    // In these 0.1 s a rate of 100 would add ten particles. The count stays at 5, so Emit sets the
    // system playing without resuming its own emission, and the 5 s lifetime rules out deaths.
    Frame(5);
    EXPECT_EQ(system.GetCore().particles.GetCount(), 5u) << "no emission of its own";
}

TEST_F(ParticleSystemComponent, StoredFormListsTheSettingsAndModulesInOrder)
{
    ParticleSystem& system = MakeSystem("a");
    TypeTree tree;
    BuildTypeTree(system, tree);
    std::vector<std::string> names;
    // Only the direct children of the root are walked, so the fields inside a module do not
    // appear. Comparing whole lists makes an added, removed, renamed or moved top-level field fail
    // the test.
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        names.push_back(field.Name());
    const std::vector<std::string> expected = {"m_GameObject",
                                               "lengthInSec",
                                               "startDelay",
                                               "speed",
                                               "randomSeed",
                                               "looping",
                                               "prewarm",
                                               "playOnAwake",
                                               "moveWithTransform",
                                               "InitialModule",
                                               "ShapeModule",
                                               "EmissionModule",
                                               "SizeModule",
                                               "RotationModule",
                                               "ColorModule",
                                               "UVModule",
                                               "VelocityModule",
                                               "ForceModule",
                                               "ExternalForcesModule",
                                               "ClampVelocityModule",
                                               "SizeBySpeedModule",
                                               "RotationBySpeedModule",
                                               "ColorBySpeedModule",
                                               "CollisionModule",
                                               "SubModule"};
    EXPECT_EQ(names, expected);
}

TEST(ParticleSystemStoredForm, SettingsAndModulesRoundTripInBothByteOrdersWithTheirClamps)
{
    struct Case
    {
        const char* name;
        float length, delay, speed;
        float readLength, readDelay, readSpeed;
    } cases[] = {
        {"ordinary", 2.5f, 0.5f, 1.5f, 2.5f, 0.5f, 1.5f},
        {"a zero duration reads as 0.1", 0.0f, 0.0f, 1.0f, 0.1f, 0.0f, 1.0f},
        {"a huge duration reads as 100000", 1e6f, 0.0f, 1.0f, 100000.0f, 0.0f, 1.0f},
        {"negative speed and delay read as 0", 5.0f, -1.0f, -2.0f, 5.0f, 0.0f, 0.0f},
        {"NaN reads in range", std::nanf(""), std::nanf(""), std::nanf(""), 0.1f, 0.0f, 0.0f},
    };
    // NaN ends at the lower limit of each range: 0.1, 0 and 0. It compares false with every
    // number, so a clamp that only replaces values found too small or too large would let it
    // through.
    for (const Case& c : cases)
    {
        for (int swap = 0; swap < 2; ++swap)
        {
            Particles::ParticleSystemSettings settings;
            settings.lengthInSec = c.length;
            settings.startDelay = c.delay;
            settings.speed = c.speed;
            // The four bytes of the seed all differ, so a wrong byte order changes it. The two
            // flags below are set against their default of true, so a field that is not
            // transferred shows up too.
            settings.randomSeed = 0xDEADBEEF;
            settings.looping = false;
            settings.moveWithTransform = false;
            Particles::ParticleSystemSettings read;
            if (swap)
                TransferTest::ReadValue<true>(TransferTest::WriteValue<true>(settings), read);
            else
                TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(settings), read);
            EXPECT_EQ(read.lengthInSec, c.readLength) << c.name;
            EXPECT_EQ(read.startDelay, c.readDelay) << c.name;
            EXPECT_EQ(read.speed, c.readSpeed) << c.name;
            EXPECT_EQ(read.randomSeed, 0xDEADBEEFu) << c.name;
            EXPECT_FALSE(read.looping) << c.name;
            EXPECT_TRUE(read.playOnAwake) << c.name;
            EXPECT_FALSE(read.moveWithTransform) << c.name;
        }
    }

    for (int swap = 0; swap < 2; ++swap)
    {
        Particles::InitialModule initial;
        initial.startSpeed.SetState(Particles::kMinMaxRandomConstants);
        initial.startSpeed.SetScalar(3.0f);
        initial.startColor.maxColor = ColorRGBA32(1, 2, 3, 4);
        initial.gravityModifier = 0.5f;
        initial.inheritVelocity = 0.25f;
        initial.maxNumParticles = 77;
        // Both modules are written disabled, but only the emission module may read back that way.
        initial.enabled = false;
        Particles::EmissionModule emission;
        emission.enabled = false;
        emission.m_Type = Particles::kEmissionOverDistance;
        emission.rate.SetScalar(12.0f);
        // A count of two brings the second slot, index 1, into use, which is the one filled and
        // compared.
        emission.m_BurstCount = 2;
        emission.burstTimes[1] = 0.5f;
        emission.burstCounts[1] = 9;
        Particles::InitialModule initialRead;
        Particles::EmissionModule emissionRead;
        if (swap)
        {
            TransferTest::ReadValue<true>(TransferTest::WriteValue<true>(initial), initialRead);
            TransferTest::ReadValue<true>(TransferTest::WriteValue<true>(emission), emissionRead);
        }
        else
        {
            TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(initial), initialRead);
            TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(emission), emissionRead);
        }
        EXPECT_TRUE(initialRead.enabled) << "the initial module is always on";
        EXPECT_EQ(initialRead.startSpeed.minMaxState, Particles::kMinMaxRandomConstants);
        EXPECT_EQ(initialRead.startSpeed.scalar, 3.0f);
        EXPECT_EQ(initialRead.startColor.maxColor, ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(initialRead.gravityModifier, 0.5f);
        EXPECT_EQ(initialRead.inheritVelocity, 0.25f);
        EXPECT_EQ(initialRead.maxNumParticles, 77);
        EXPECT_FALSE(emissionRead.enabled);
        EXPECT_EQ(emissionRead.m_Type, Particles::kEmissionOverDistance);
        EXPECT_EQ(emissionRead.rate.scalar, 12.0f);
        EXPECT_EQ(emissionRead.m_BurstCount, 2);
        EXPECT_EQ(emissionRead.burstTimes[1], 0.5f);
        EXPECT_EQ(emissionRead.burstCounts[1], 9);
    }
}
} // namespace
