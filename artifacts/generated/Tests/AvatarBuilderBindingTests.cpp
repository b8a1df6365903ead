// Avatars built from scripts: the managed description read field by field (bones, limits with
// their use-default flag, the skeleton's poses and flags, the parameters), and the builder's
// errors logged with an invalid avatar returned.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(AvatarBuilderBindings, ScriptsBuildHumanAndGenericAvatars)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True True 0.25 | False | True | True False | NullReferenceException",
              RunManaged("KavriBindingTests.AvatarBuilderTests::HumanAvatars"));
    EXPECT_TRUE(log.Contains("AvatarBuilder 'Builder': Transform 'NoSuchFoot' for human bone 'LeftFoot' not found"));
    EXPECT_TRUE(log.Contains("AvatarBuilder 'Builder': Cannot find root motion transform 'Nowhere'"));

    // The valid humanoid took the description's limits and parameters.
    std::vector<Object*> avatars;
    Object::FindObjectsOfType(ClassID(Avatar), &avatars);
    const Avatar* human = nullptr;
    for (const Object* object : avatars)
        if (const Avatar* avatar = static_cast<const Avatar*>(object); avatar->IsValid() && avatar->IsHuman())
            human = avatar;
    ASSERT_NE(human, nullptr);
    const Rig::Human& rig = *human->GetAsset()->m_Human;
    EXPECT_FLOAT_EQ(rig.m_ArmTwist, 0.3f);
    EXPECT_FLOAT_EQ(rig.m_LegStretch, 0.1f);
    const Rig::Skeleton& skeleton = *rig.m_Skeleton;
    const int node = human->GetHumanSkeletonNode(HumanTrait::kLeftUpperArm);
    ASSERT_GE(node, 0);
    const Rig::Axes& arm = skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(node)].m_AxesId)];
    EXPECT_NEAR(arm.m_Limit.m_Min.x, -1.5707964f, 1e-6f);
}
