// Physic materials as scripts make them and give them to colliders, through the bindings on the
// real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"

using BindingTests::RunManaged;

namespace
{
std::string RunPhysicMaterialTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.PhysicMaterialTests::") + method).c_str());
}
} // namespace

TEST(PhysicMaterialBindings, ScriptsMakeMaterialsAndReadBackWhatTheyWrite)
{
    // Defaults 0.6, 0.6, 0, Average; written values; bounciness clamped to 1, negative friction 0.
    EXPECT_EQ("Ice 60 60 0 Average Average|5 10 25 (0 0 1000) 30 40 Minimum Multiply|100 0",
              RunPhysicMaterialTest("Properties"));
    EXPECT_EQ("System.NullReferenceException: ", RunPhysicMaterialTest("PropertyOfADestroyedMaterial"));
}

TEST(PhysicMaterialBindings, ColliderMaterialIsItsOwnCopyOfTheSharedOne)
{
    EXPECT_EQ("True Default (Instance) True|True Rubber (Instance) 90 True True|True",
              RunPhysicMaterialTest("ColliderMaterials"));
}

TEST(PhysicMaterialBindings, FrictionAScriptSetsHoldsOrLetsABoxSlideOnASlope)
{
    ScopedPhysicsManager physics;
    EXPECT_EQ("holds", RunPhysicMaterialTest("HoldsWithHighStaticFriction"));
    EXPECT_EQ("slides", RunPhysicMaterialTest("SlidesWithLowFriction"));
}
