// Cloth as scripts set it up, through the cloth bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"

using BindingTests::RunManaged;

namespace
{
std::string RunClothTest(const char* method)
{
    ScopedPhysicsManager physics;
    return RunManaged((std::string("KavriBindingTests.ClothTests::") + method).c_str());
}
} // namespace

TEST(ClothBindings, SettingsAreClampedAndCrossAsTheComponentStoresThem)
{
    // Nine particles; damping 2 stored as 1, bending -1 as 0; 0.5 is true (1), 0 false; self
    // collision stays false; a frequency of 256 is kept whole, 0 becomes 1.
    EXPECT_EQ("9 9 1 120|1 0 1 0 False 256 (1000 2000 3000) 1", RunClothTest("Settings"));
}

TEST(ClothBindings, CoefficientsMustMatchAndCollidersComeBackAsSet)
{
    EXPECT_EQ("0 True|2 Capsule True Sphere True True 0|capsuleColliders array is null|sphereColliders array is null",
              RunClothTest("CoefficientsAndColliders"));
}

TEST(ClothBindings, FadingOutAndADestroyedCloth)
{
    EXPECT_EQ("True NullReferenceException", RunClothTest("FadingAndDestroyed"));
}
