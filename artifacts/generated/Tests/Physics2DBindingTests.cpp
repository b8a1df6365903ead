// The 2D physics settings, rigid bodies and materials as scripts use them, through the 2D
// physics bindings on the real runtime with 2D settings loaded and the module's manager stepping
// the world.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysics2DSettings.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunPhysics2DTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.Physics2DTests::") + method).c_str());
}
} // namespace

TEST(Physics2DBindings, SettingsKeepTheirRangesAndSwitches)
{
    ScopedPhysics2DSettings settings;
    // Iterations below 2 are stored as 1, above 1000 as 1000 with a warning; tuning values within
    // [0.0001, 1000000] (the skin within [0.0001, 1]), NaN the lower limit; angles stay in degrees.
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("1/1 1/1 1/1 2/2 8/8 1000/1000 |0.0001 1 1000000 8 0.0001", RunPhysics2DTest("SettingsClamps"));
    for (const char* field : {"velocityIterations", "positionIterations"})
        EXPECT_EQ(1, log.Count(std::string("Physics2D.") + field +
                               " of 2147483647 is more than the 1000 a step may take; 1000 is used."))
            << log.Text();
    EXPECT_EQ("True False False False", RunPhysics2DTest("Switches"));
}

TEST(Physics2DBindings, LayerMatrixIsSymmetricAndRefusesLayersOutside0To31)
{
    ScopedPhysics2DSettings settings;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True True True False|False False False", RunPhysics2DTest("LayerMatrix"));
    EXPECT_EQ(1, log.Count("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31")) << log.Text();
    EXPECT_EQ(2, log.Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31")) << log.Text();
}

TEST(Physics2DBindings, GravityWakesWhatItPullsAndRefusesNaN)
{
    ScopedPhysics2DSettings settings;
    KavriTestSupport::LogCapture log;
    // Fifty steps of 0.02 s from y 2: v = 50 g dt, y = 2 - g dt^2 (1 + ... + 50); z stays 7.
    EXPECT_EQ("True False (0 -1000)|(1000 -3003 7000) (0 -9810)", RunPhysics2DTest("Gravity"));
    EXPECT_EQ(1, log.Count("gravity must be finite")) << log.Text();
}

TEST(Physics2DBindings, BodiesKeepTheirStoredValuesInRange)
{
    ScopedPhysics2DSettings settings;
    EXPECT_EQ("1 0 0.05 1 None StartAwake None False False|0.0001 0 1000000 -3 Extrapolate NeverSleep Continuous "
              "True|None StartAwake",
              RunPhysics2DTest("StoredValues"));
}

TEST(Physics2DBindings, ScriptsMoveTurnAndPushBodies)
{
    ScopedPhysics2DSettings settings;
    KavriTestSupport::LogCapture log;
    // Teleports clamp to +-1000000 and refuse NaN; one step at (2, 0) and 90 degrees a second
    // (angular drag 0.05) moves the transform 0.04 and turns the body 1.798 degrees.
    EXPECT_EQ("(1000 2000) 0 (3000 4000) 90000 (2000 0) 90000|(3000 4000) (2000 0) (1000000000 -1000000000)|"
              "(3040 4000 7000) 91798|True False (0 0) False True False (0 0) True",
              RunPhysics2DTest("PoseAndVelocities"));
    // Mass 2 and inertia 1: impulses change the velocity by impulse / mass (the relative one turned
    // with the body), a force of 10 for 0.02 s by 0.1; an impulse at (1, 0) also turns at 2 rad/s.
    // A kinematic body takes no force.
    EXPECT_EQ("(2000 0) 57296 (0 1000) (100 0) (0 1000) 114592 (0 1000) (0 0)", RunPhysics2DTest("Forces"));
    EXPECT_EQ(3, log.Count("must be finite; nothing was changed")) << log.Text();
}

TEST(Physics2DBindings, PointsVectorsAndMassOverrides)
{
    ScopedPhysics2DSettings settings;
    // A body at (1, 2) turned 90 degrees, spinning at 1 rad/s. Without shapes the body keeps
    // inertia 1 and its centre at the origin; an overriding inertia is answered as set.
    EXPECT_EQ("(1000 3000) (1000 0) (0 1000) (1000 0) (0 1000) (0 -1000)|(0 0) (1000 2000) 1000 (0 0) (1000 2000) "
              "3000 4000 0.0001",
              RunPhysics2DTest("PointsAndMass"));
}

TEST(Physics2DBindings, BodiesWithoutABodyAnswerNeutralValuesAndDestroyedOnesRaise)
{
    ScopedPhysics2DSettings settings;
    EXPECT_EQ("(1000 2000) (0 0) True False False 0 (0 0) (0 0)", RunPhysics2DTest("WithoutABody"));
    EXPECT_EQ("System.NullReferenceException: ", RunPhysics2DTest("DestroyedBody"));
}

TEST(Physics2DBindings, ScriptsMakeMaterialsKeptInRange)
{
    EXPECT_EQ("Ice 0.4 0 0.05 0.5 0 100000 0", RunPhysics2DTest("Materials"));
    EXPECT_EQ("System.NullReferenceException: ", RunPhysics2DTest("DestroyedMaterial"));
}
