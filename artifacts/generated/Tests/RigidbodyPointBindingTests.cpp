// The points of a rigid body as scripts ask for them, through the Rigidbody bindings on the real
// runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunRigidbodyPointTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.RigidbodyPointTests::") + method).c_str());
}
} // namespace

TEST(RigidbodyPointBindings, ScriptsReachTheBoundsAndPointVelocities)
{
    // Scene.Text writes vectors times 1000: a body without colliders answers its centre of mass;
    // the spin about y adds (0, 0, -1) one unit along x and (1, 0, 0) one unit along z to the
    // velocity (2, 0, 0).
    EXPECT_EQ("(1000 2000 3000) (2000 0 -1000) (3000 0 0)", RunRigidbodyPointTest("Points"));
    EXPECT_EQ("System.NullReferenceException: ", RunRigidbodyPointTest("ExplosionOnADestroyedBody"));
}
