// The avatar's and the humanoid model's calls through managed test methods: the tables, an
// avatar's human queries (mapped bones and their defaults for unmapped ones) and setters.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Tests/AvatarTestRig.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(AvatarBindings, HumanTraitTablesReachScripts)
{
    EXPECT_EQ("92 54 15 92 Spine Front-Back|Right Little 3 Stretched 54 Hips|Right Little Distal 52 -1 53 -1 False "
              "True -7.5 100 0 NullReferenceException",
              RunManaged("KavriBindingTests.AvatarTests::HumanTraitTables"));
}

TEST(AvatarBindings, AnAvatarsHumanQueriesAndSettersReachScripts)
{
    Avatar& rig = *static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
    rig.SetName("TestRig");
    {
        AnimationMemoryList memory;
        rig.SetAsset(*MakeTestAvatar(memory), {});
    }
    // The spine has axes of length 0.5, the head none; the left upper leg's signs are (1, -1, 1);
    // unmapped bones read (1, 1, 1) and identities; the post-rotation of the left upper leg is
    // NormalizeFast(0.5, 0, 0, 1).
    EXPECT_EQ("True True | True False False | 0.5 0 | 1 -1 1 1 | 1 1 1 0.447214",
              RunManaged("KavriBindingTests.AvatarTests::AvatarQueriesAndSetters"));
    const Rig::Human& human = *rig.GetAsset()->m_Human;
    EXPECT_EQ(human.m_ArmTwist, 0.25f);
    EXPECT_EQ(human.m_FeetSpacing, 0.1f);
    const Rig::Axes& spine = human.m_Skeleton->m_AxesArray[0];
    EXPECT_NEAR(spine.m_Limit.m_Min.z, -0.5236f, 1e-4f);
    EXPECT_NEAR(spine.m_Limit.m_Max.z, 1.0472f, 1e-4f);
    DestroySingleObject(&rig);
}
