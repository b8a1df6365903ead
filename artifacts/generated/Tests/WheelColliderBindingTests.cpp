// Wheel colliders as scripts set them up and drive them, through the bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"

using BindingTests::RunManaged;

namespace
{
std::string RunWheelColliderTest(const char* method)
{
    ScopedPhysicsManager manager;
    return RunManaged((std::string("KavriBindingTests.WheelColliderTests::") + method).c_str());
}
} // namespace

TEST(WheelColliderBindings, SettingsAndTheirRecordsRoundTrip)
{
    // Defaults (spring 35000, damper 4500, target 0.5; forward 0.4 .. 0.5; sideways 0.2 .. 0.75;
    // travel 0.3, mass 20, damping 0.25), then the setters: a mass of 0 is raised above 0, the
    // steer angle comes back in degrees, and each of the four wheels carries a quarter of 1000 kg.
    EXPECT_EQ("35000 4500 50 40 50 20 75 30 20 25|20000 2 10 True 30 250", RunWheelColliderTest("Settings"));
}

TEST(WheelColliderBindings, ACarDrivesOnItsWheels)
{
    EXPECT_EQ("True True Ground 1 True|True True 400 90 True|NullReferenceException", RunWheelColliderTest("Drive"));
}
