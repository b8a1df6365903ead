// Constant forces as scripts set them up, through the constant force bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunConstantForceTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.ConstantForceTests::") + method).c_str());
}
} // namespace

TEST(ConstantForceBindings, ScriptsReadBackTheVectorsTheyWrite)
{
    // Scene.Text writes vectors times 1000.
    EXPECT_EQ("(0 0 0) True (1000 2000 3000) (-4000 500 0) (0 0 7000) (250 0 -1000)", RunConstantForceTest("Vectors"));
    EXPECT_EQ("System.NullReferenceException: ", RunConstantForceTest("VectorsOfADestroyedForce"));
}
