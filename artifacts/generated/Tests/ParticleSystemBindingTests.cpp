// Particle systems as scripts drive them, through the particle bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunParticleTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.ParticleSystemTests::") + method).c_str());
}
} // namespace

TEST(ParticleSystemBindings, ParticlesGoInAndOutAsRecords)
{
    // In: 3 records, one dead, one lowered from 10 to its start lifetime 4 in the caller's array.
    // Out: 1 into one slot; 2 into four slots with the last slot untouched (x 9); 1 with size 1
    // and none with size 0.
    // (Scene.Text writes numbers times 1000.)
    EXPECT_EQ("2 4000 1 (1000 2000 3000) 4000 2 1000/500/20/77 3000/2000/20/77 tail 9000 1 0",
              RunParticleTest("SetAndGetParticles"));
    EXPECT_EQ("System.NullReferenceException: ", RunParticleTest("ParticlesOfADestroyedSystem"));
}

TEST(ParticleSystemBindings, StartValuesAndSettingsAreStoredAsGiven)
{
    // World reads 1, local 0; the colour (2, -1, 0.5, 1) through bytes is (1, 0, 128/255, 1).
    EXPECT_EQ("1 0 1000 0 128000 1000 -2000 3000 7000 12000 -5 False 4000000000", RunParticleTest("Properties"));
}

TEST(ParticleSystemBindings, EmittingAndSimulating)
{
    // Three from the modules, none for a negative count, one record (one with lifetime 0 is not
    // kept); simulate leaves the system paused; clear empties it.
    EXPECT_EQ("4 True True False 0", RunParticleTest("EmitAndSimulate"));
}

// NaN and infinite values: each refused with one error naming the system and the field, thirty
// in all; the time clamped into the five-second cycle; huge simulated times return, and the
// stopped system's particles die out.
TEST(ParticleSystemBindings, HostileValuesAreRefusedOrClamped)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("0 2000 1000 1000 500 1000 1000 1000 10000 0 5000 True 0", RunParticleTest("HostileValues"));
    for (const char* field : {"startDelay", "startSpeed", "startSize", "startLifetime", "startRotation", "startColor",
                              "playbackSpeed", "time", "emissionRate", "gravityModifier"})
        EXPECT_EQ(3, log.Count(std::string("ParticleSystem 'Sparks': ") + field + " must be a finite number, not "))
            << field << "\n"
            << log.Text();
    EXPECT_EQ(1, log.Count("ParticleSystem.Simulate of 'Sparks' needs a finite time of zero or more seconds, not NaN"))
        << log.Text();
}

TEST(ParticleSystemBindings, TheRendererKeepsItsSettingsAndMesh)
{
    // Stored as given: no clamp of the size limit from script.
    EXPECT_EQ("Stretch 3000 500 250 -1000 True True", RunParticleTest("RendererSettings"));
}

TEST(ParticleSystemBindings, CollisionEventsOfAnObjectWithoutAnyAreNone)
{
    EXPECT_EQ("0 0 0 null game object refused", RunParticleTest("CollisionEventsOfAnObjectWithoutAny"));
}
