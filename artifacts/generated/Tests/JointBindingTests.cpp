// Joints as scripts configure them, through the bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunJointTest(const char* method)
{
    ScopedPhysicsManager manager;
    return RunManaged((std::string("KavriBindingTests.JointTests::") + method).c_str());
}
} // namespace

TEST(JointBindings, HingeRestsOnItsLimitAndItsMotorReachesItsVelocity)
{
    // The pendulum swings down onto its upper limit of 20 degrees; the motor's record crosses with
    // its free-spin switch and the motor turns the hinge at 90 degrees per second; a motor given
    // while the spring acts is refused.
    EXPECT_EQ("-30 20 True True|True True 90 False True|True 10 90", RunJointTest("HingeLimitsAndMotor"));
}

TEST(JointBindings, HingeWithoutKitJointReadsZero) { EXPECT_EQ("0 0", RunJointTest("HingeWithoutKitJoint")); }

TEST(JointBindings, BaseSettingsAndConnection)
{
    // Connected to the world (null), to another body, the own body refused (the connection stays),
    // null again; the settings and the spring joint's values read back; a destroyed joint raises.
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True (-1000 0 0) (0 0 1000) True True True|12 34 True False False (1000 2000 3000)|7 0.5 1 2 "
              "NullReferenceException",
              RunJointTest("BaseSettings"));
    EXPECT_EQ(1, log.Count("It is illegal for a joint to connect a rigid body to itself.")) << log.Text();
}

TEST(JointBindings, BreakSendsOnJointBreakAndRemovesTheJoint)
{
    // The 10 kg weight pulls 98 N on a joint that breaks above 50: the script hears 50 and the
    // component is gone.
    EXPECT_EQ("50; True True", RunJointTest("BreakSendsOnJointBreak"));
}

TEST(JointBindings, CharacterJointRecordsCrossAndClamp)
{
    // A swing limit of 200 is kept as 180, a negative spring as 0, a projection angle of 200 as 180.
    EXPECT_EQ("180 0.5 3 -30 0 2 180 True (0 0 1000)", RunJointTest("CharacterJointSettings"));
}

TEST(JointBindings, ConfigurableJointSettingsReadBack)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("Locked Limited Free 3 10 5 Slerp 0.5 (0 0 600 800) (1000 2000 3000) (0 0 1000) PositionAndRotation True",
              RunJointTest("ConfigurableJointSettings"));
    EXPECT_EQ(1, log.Count("A joint motion is 0 (locked), 1 (limited) or 2 (free).")) << log.Text();
}
