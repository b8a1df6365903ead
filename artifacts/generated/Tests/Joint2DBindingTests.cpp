// The 2D joints and effectors as scripts set them up, through the 2D physics bindings on the real
// runtime with the module's manager stepping the world.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysics2DSettings.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunJoint2DTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.Joint2DTests::") + method).c_str());
}
} // namespace

TEST(Joint2DBindings, ScriptsDriveAHingeAndChooseItsOtherBody)
{
    ScopedPhysics2DSettings settings;
    KavriTestSupport::LogCapture log;
    // Tied to the world at first with the default motor (10000, off); turned by its motor for a
    // second at 90 degrees a second (tens of degrees: the joint's 9, the bar's -9); the limits switched off again; no
    // reaction for steps below 0.0001; another body taken, itself refused, the world again.
    EXPECT_EQ("True 10000 False True 90 9 -9 Inactive 30 (0 0) 0 True True (-1000 0)", RunJoint2DTest("HingeMotor"));
    EXPECT_EQ(1, log.Count("Cannot create 2D joint on 'Bar' as it connects to itself.")) << log.Text();
    EXPECT_EQ("raised", RunJoint2DTest("Destroyed"));
}

TEST(Joint2DBindings, ScriptsSetEveryKindAndEffectorThroughItsSetters)
{
    ScopedPhysics2DSettings settings;
    // Clamped where the components clamp: the distance to 0.005, the damping ratio to 1, the slider's
    // upper limit raised to its lower, the area's direction and drag, the point's distance scale and
    // the platform's side variance; the wheel's suspension and the selection bytes as given.
    EXPECT_EQ("5 True 1000 3000 45000 2000 True 90000 4000 0|360000 0 Collider 5 True 0 InverseSquared -10000 True "
              "90000 True 3000",
              RunJoint2DTest("Settings"));
}
