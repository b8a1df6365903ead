// An Animator bound to a human avatar built from its own hierarchy: the humanoid records made
// with the binding, the body and IK calls (neutral outside the IK pass, errors for bad indices),
// a foot goal set inside the pass landing the foot's transform on it, requests lasting one
// pass, and a walking clip's root motion moving the character by the human's scale.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorEvaluationSet.h"
#include "Runtime/Animator/Component/AnimatorHumanoid.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

namespace AnimatorHumanoidTest
{
struct Placed
{
    const char* name;
    const char* parent; // null: the character
    Vector3f position;
};
// A T-posture facing +Z with its left side toward -X; knees and elbows bent a little.
const Placed kPosture[] = {
    {"Armature", nullptr, {0, 0, 0}},
    {"Hips", "Armature", {0, 1, 0}},
    {"LeftUpperLeg", "Hips", {-0.1f, -0.05f, 0}},
    {"LeftLowerLeg", "LeftUpperLeg", {0, -0.45f, 0.02f}},
    {"LeftFoot", "LeftLowerLeg", {0, -0.42f, -0.02f}},
    {"RightUpperLeg", "Hips", {0.1f, -0.05f, 0}},
    {"RightLowerLeg", "RightUpperLeg", {0, -0.45f, 0.02f}},
    {"RightFoot", "RightLowerLeg", {0, -0.42f, -0.02f}},
    {"Spine", "Hips", {0, 0.1f, 0}},
    {"Chest", "Spine", {0, 0.2f, 0}},
    {"Neck", "Chest", {0, 0.2f, 0}},
    {"Head", "Neck", {0, 0.1f, 0}},
    {"LeftShoulder", "Chest", {-0.05f, 0.15f, 0}},
    {"LeftUpperArm", "LeftShoulder", {-0.15f, 0, 0}},
    {"LeftLowerArm", "LeftUpperArm", {-0.25f, 0, -0.02f}},
    {"LeftHand", "LeftLowerArm", {-0.25f, 0, 0.02f}},
    {"RightShoulder", "Chest", {0.05f, 0.15f, 0}},
    {"RightUpperArm", "RightShoulder", {0.15f, 0, 0}},
    {"RightLowerArm", "RightUpperArm", {0.25f, 0, -0.02f}},
    {"RightHand", "RightLowerArm", {0.25f, 0, 0.02f}},
};

class AnimatorHumanoidFixture : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        HumanDescription description;
        SkeletonBone characterBone;
        characterBone.m_Name = "Character";
        description.m_SkeletonBones.push_back(characterBone);
        for (const Placed& placed : kPosture)
        {
            Transform* parent = placed.parent == nullptr ? root : bones.at(placed.parent);
            Transform& bone = Make(placed.name, *parent);
            bone.SetLocalPosition(placed.position);
            bones[placed.name] = &bone;
            SkeletonBone skeletonBone;
            skeletonBone.m_Name = placed.name;
            skeletonBone.m_Position = placed.position;
            description.m_SkeletonBones.push_back(skeletonBone);
            if (std::string(placed.name) != "Armature")
                description.m_HumanBones.push_back(HumanBone{placed.name, placed.name, {}});
        }
        avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        ASSERT_EQ(AvatarBuilder::BuildHumanAvatar(*avatar, root->GetGameObject(), description), "");
        animator->SetAvatar(PPtr<Avatar>(avatar->GetInstanceID()));
        Play();
        ASSERT_TRUE(animator->EnsureInitialized());
    }
    void TearDown() override
    {
        AnimatorRigTest::TearDown();
        DestroySingleObject(avatar);
    }

    // Inside the IK pass, as "OnAnimatorIK" would be.
    template<class F> void InIKPass(F&& body)
    {
        AnimatorHumanRetarget(*animator);
        animator->GetHumanoid().m_EvaluationFlags |= kAnimatorEvaluationInIKPass;
        body();
        animator->GetHumanoid().m_EvaluationFlags &= ~kAnimatorEvaluationInIKPass;
        AnimatorHumanSolveAndWrite(*animator);
    }

    std::map<std::string, Transform*> bones;
    Avatar* avatar = nullptr;
};

float HumanoidDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
} // namespace AnimatorHumanoidTest

using namespace AnimatorHumanoidTest;

TEST_F(AnimatorHumanoidFixture, AHumanAvatarBindsItsRecordsAndBody)
{
    EXPECT_TRUE(AnimatorIsHuman(*animator));
    EXPECT_EQ(AnimatorHumanScale(*animator), avatar->GetHumanScale());
    // The body starts where the reference posture holds it, over the character's root.
    const float4 body = GetAnimatorBodyPosition(*animator);
    EXPECT_NEAR(body.x, 0.0f, 1e-4f);
    EXPECT_NEAR(body.y, avatar->GetHumanScale(), 1e-4f);
    SetAnimatorBodyPosition(*animator, float4{1, 2, 3, 9});
    EXPECT_EQ(GetAnimatorBodyPosition(*animator).w, 0.0f);

    // A generic avatar (none) answers neutrally.
    animator->SetAvatar(PPtr<Avatar>());
    ASSERT_TRUE(animator->EnsureInitialized());
    EXPECT_FALSE(AnimatorIsHuman(*animator));
    EXPECT_EQ(AnimatorHumanScale(*animator), 1.0f);
    EXPECT_EQ(GetAnimatorBodyRotation(*animator).w, 1.0f);
}

TEST_F(AnimatorHumanoidFixture, IKCallsActOnlyInsideThePassAndCheckTheirIndices)
{
    SetAnimatorIK(*animator, 0, kIKPositionWeight, float4{1, 0, 0, 0});
    EXPECT_EQ(GetAnimatorIK(*animator, 0, kIKPositionWeight).x, 0.0f);
    KavriTestSupport::LogCapture log;
    SetAnimatorIK(*animator, 4, kIKPositionWeight, float4{1, 0, 0, 0});
    EXPECT_TRUE(log.Contains("Invalid Goal Index"));
    SetAnimatorTarget(*animator, 6, 0.5f);
    EXPECT_TRUE(log.Contains("Invalid Target Index"));
    log.Clear();

    InIKPass([&] {
        const float4 rotation{0, std::sin(0.3f), 0, std::cos(0.3f)};
        SetAnimatorIK(*animator, 2, kIKRotation, rotation);
        const float4 back = GetAnimatorIK(*animator, 2, kIKRotation);
        EXPECT_NEAR(std::fabs(back.y * rotation.y + back.w * rotation.w), 1.0f, 1e-4f);
        SetAnimatorLookAtWeight(*animator, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f);
        const float4 look = animator->GetEvaluation().m_Human->m_IKPose->m_LookAtWeight;
        EXPECT_EQ(look.x, 0.5f);
        EXPECT_EQ(look.y, 0.5f);
        EXPECT_EQ(look.z, 1.0f);
        EXPECT_EQ(look.w, 0.0f);
        EXPECT_TRUE(AnimatorInIKPass(*animator));
    });
    EXPECT_FALSE(AnimatorInIKPass(*animator));
    EXPECT_EQ(log.GetText(), "");
}

TEST_F(AnimatorHumanoidFixture, AFootGoalSetInThePassMovesTheFootTransform)
{
    InIKPass([] {});
    Transform& foot = *bones.at("LeftFoot");
    const Vector3f start = foot.GetPosition();
    const Vector3f goal = start + Vector3f(0.05f, 0.2f, 0.15f);
    InIKPass([&] {
        SetAnimatorIK(*animator, 0, kIKPosition, float4{goal.x, goal.y, goal.z, 0});
        SetAnimatorIK(*animator, 0, kIKPositionWeight, float4{1, 0, 0, 0});
        EXPECT_EQ(GetAnimatorIK(*animator, 0, kIKPosition).y, goal.y);
    });
    EXPECT_LT(HumanoidDistance(foot.GetPosition(), goal), 2e-3f);
    // The request lasted one pass: the next puts the foot back where the animation has it.
    InIKPass([&] { EXPECT_EQ(GetAnimatorIK(*animator, 0, kIKPositionWeight).x, 0.0f); });
    EXPECT_LT(HumanoidDistance(foot.GetPosition(), start), 2e-3f);
}

TEST_F(AnimatorHumanoidFixture, AHumanoidClipBendsTheBonesThroughTheAvatar)
{
    // The body a little lower than in the reference posture, the left knee bent.
    constexpr int kRootTY = 8;
    constexpr int kLeftKnee = 42 + 21; // "Left Lower Leg Stretch"
    AnimatorController* humanoid = MakeHumanoidController({{kRootTY, 0.9f}, {kLeftKnee, -0.8f}});
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(humanoid->GetInstanceID()));
    ASSERT_TRUE(animator->EnsureInitialized());
    ASSERT_TRUE(AnimatorIsHuman(*animator));
    Frame({animator}, 0.1f);

    const HumanPose& evaluated = *animator->GetEvaluation().m_Human->m_EvaluatedPose;
    EXPECT_NEAR(evaluated.m_DoFArray[21], -0.8f, 1e-5f);
    EXPECT_NEAR(evaluated.m_RootX.t.y, 0.9f, 1e-5f);
    // The knee's transform turned as the muscle says (its stretch axis), relative to the thigh.
    const Rig::Human& human = *avatar->GetAsset()->m_Human;
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    const int node = human.m_HumanBoneIndex[HumanTrait::kLeftLowerLeg];
    const Rig::Axes& axes = skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(node)].m_AxesId)];
    const Quaternionf local = bones.at("LeftLowerLeg")->GetLocalRotation();
    const float4 values = QuaternionToAxes(float4{local.x, local.y, local.z, local.w}, axes);
    EXPECT_NEAR(values.z, -0.8f, 2e-3f);
    // The body (the mass centre) stands at the clip's root height times the human scale.
    EXPECT_NEAR(GetAnimatorBodyPosition(*animator).y, 0.9f * avatar->GetHumanScale(), 1e-3f);
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    DestroyHumanoidController(humanoid);
}

TEST_F(AnimatorHumanoidFixture, AWalkingClipMovesTheCharacterByItsBodyTimesTheHumanScale)
{
    // The body walks 2 units a second along +Z, the direction the character faces.
    constexpr int kRootTZ = 9;
    AnimatorController* walk = MakeHumanoidLineController({{kRootTZ, 0.0f, 2.0f}});
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(walk->GetInstanceID()));
    animator->SetApplyRootMotion(true);
    ASSERT_TRUE(animator->EnsureInitialized());
    Transform& character = *root;
    Frame({animator}, 0.1f);
    const Vector3f before = character.GetPosition();
    const float4 bodyBefore = GetAnimatorBodyPosition(*animator);
    Frame({animator}, 0.1f);
    const Vector3f moved = character.GetPosition() - before;
    const float scale = avatar->GetHumanScale();
    EXPECT_NEAR(moved.z, 2.0f * 0.1f * scale, 1e-3f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    // The body goes along with the character rather than walking away from it.
    EXPECT_NEAR(GetAnimatorBodyPosition(*animator).z - bodyBefore.z, moved.z, 1e-3f);
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    DestroyHumanoidController(walk);
}

namespace AnimatorHumanoidTest
{
// The character's bones below a model transform (Character > Model > Armature > Hips ...), the
// avatar built while the model stood alone, so its paths start below Model and not below the
// Animator's transform.
class AnimatorAvatarRootFixture : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        Kavri::GameObject& modelObject = CreateGameObject("Model", "Transform", nullptr);
        model = static_cast<Transform*>(modelObject.QueryComponentTransform());
        HumanDescription description;
        SkeletonBone modelBone;
        modelBone.m_Name = "Model";
        description.m_SkeletonBones.push_back(modelBone);
        for (const Placed& placed : kPosture)
        {
            Transform* parent = placed.parent == nullptr ? model : bones.at(placed.parent);
            Transform& bone = Make(placed.name, *parent);
            bone.SetLocalPosition(placed.position);
            bones[placed.name] = &bone;
            SkeletonBone skeletonBone;
            skeletonBone.m_Name = placed.name;
            skeletonBone.m_Position = placed.position;
            description.m_SkeletonBones.push_back(skeletonBone);
            if (std::string(placed.name) != "Armature")
                description.m_HumanBones.push_back(HumanBone{placed.name, placed.name, {}});
        }
        avatar = static_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
        ASSERT_EQ(AvatarBuilder::BuildHumanAvatar(*avatar, model->GetGameObject(), description), "");
        model->SetParent(root, Transform::kDefaultParentingOptions);
        animator->SetAvatar(PPtr<Avatar>(avatar->GetInstanceID()));
        Play();
        ASSERT_TRUE(animator->EnsureInitialized());
    }
    void TearDown() override
    {
        AnimatorRigTest::TearDown();
        DestroySingleObject(avatar);
    }

    Transform* model = nullptr;
    std::map<std::string, Transform*> bones;
    Avatar* avatar = nullptr;
};

TEST_F(AnimatorAvatarRootFixture, BonesBelowTheAvatarRootFoundByTheirPathsAreDriven)
{
    ASSERT_TRUE(AnimatorIsHuman(*animator));
    const AnimatorEvaluationSet& set = animator->GetEvaluation();
    const AvatarConstant& constant = *set.m_AvatarConstant;
    const int32_t humanNode = constant.m_Human->m_HumanBoneIndex[HumanTrait::kLeftFoot];
    const uint32_t leftFoot = uint32_t(constant.m_HumanSkeletonIndexArray[uint32_t(humanNode)]);
    ASSERT_LT(leftFoot, set.m_AvatarTransformCount);
    const Transform* bound = set.m_AvatarTransforms[leftFoot];
    EXPECT_EQ(bound, bones.at("LeftFoot"));

    // A foot goal set in the IK pass moves the foot's transform onto it.
    AnimatorHumanRetarget(*animator);
    Transform& foot = *bones.at("LeftFoot");
    const Vector3f goal = foot.GetPosition() + Vector3f(0.05f, 0.2f, 0.15f);
    animator->GetHumanoid().m_EvaluationFlags |= kAnimatorEvaluationInIKPass;
    SetAnimatorIK(*animator, 0, kIKPosition, float4{goal.x, goal.y, goal.z, 0});
    SetAnimatorIK(*animator, 0, kIKPositionWeight, float4{1, 0, 0, 0});
    animator->GetHumanoid().m_EvaluationFlags &= ~kAnimatorEvaluationInIKPass;
    AnimatorHumanSolveAndWrite(*animator);
    EXPECT_LT(HumanoidDistance(foot.GetPosition(), goal), 2e-3f);
}
} // namespace AnimatorHumanoidTest
