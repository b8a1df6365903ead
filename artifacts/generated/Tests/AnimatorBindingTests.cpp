// The Animator's calls through managed test methods, before a controller is bound: hashes,
// neutral answers, settings read back, the speed clamp's warning, a destroyed Animator.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(AnimatorBindings, NamesHashToTheirCRC32)
{
    const std::string expected =
        std::to_string(int32_t(ComputeCRC32("Idle"))) + " 0 0 " + std::to_string(int32_t(ComputeCRC32("\xc3\xa9")));
    EXPECT_EQ(expected, RunManaged("KavriBindingTests.AnimatorTests::Hashes"));
}

TEST(AnimatorBindings, AnUnboundAnimatorAnswersNeutrallyAndKeepsItsSettings)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("0 False 0 1 0 0 0 0 False True True | AnimatePhysics CullCompletely True 0 True 1 1",
              RunManaged("KavriBindingTests.AnimatorTests::Unbound"));
    EXPECT_EQ(log.Count("Animator.speed must be a number of 0 or more"), 1);
    EXPECT_EQ("System.NullReferenceException", RunManaged("KavriBindingTests.AnimatorTests::DestroyedAnimator"));
}

// The recorder's calls reach the Animator: without bindings nothing records, and playing back
// with nothing recorded sets the playback time to 0.
TEST(AnimatorBindings, TheRecorderNeedsBindingsAndPlaysBackNothingWithoutFrames)
{
    EXPECT_EQ("Offline Offline -1 -1 -1 | Playback 0 -1 | Offline -1",
              RunManaged("KavriBindingTests.AnimatorTests::Recorder"));
}

// Override controllers made by scripts: empty answers without a controller, chains that would
// lead back to the override controller refused with an error (the controller kept), and a
// destroyed one raising the null-reference exception.
TEST(AnimatorBindings, OverrideControllersRefuseChainsThatLeadBack)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True 0 0 True True True True True True",
              RunManaged("KavriBindingTests.AnimatorOverrideControllerTests::Chains"));
    EXPECT_EQ(log.Count("The animator override controller 'A' cannot override 'A'"), 1);
    EXPECT_EQ(log.Count("The animator override controller 'A' cannot override 'B'"), 1);
    EXPECT_EQ("System.NullReferenceException",
              RunManaged("KavriBindingTests.AnimatorOverrideControllerTests::Destroyed"));
}

// The hierarchy optimisation's calls reach the engine: a null game object raises the
// null-reference exception, and without an Animator's avatar nothing changes.
TEST(AnimatorBindings, HierarchyOptimisationNeedsAGameObjectAndAnAvatar)
{
    EXPECT_EQ("System.NullReferenceException 1 True", RunManaged("KavriBindingTests.AnimatorTests::OptimizeHierarchy"));
}
