// An Animator bound to a human avatar built from its own hierarchy: the humanoid records made
// with the binding, the body and IK calls (neutral outside the IK pass, errors for bad indices),
// a foot goal set inside the pass landing the foot's transform on it, requests lasting one
// pass, and a walking clip's root motion moving the character by the human's scale.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorAvatarQueries.h"
#include "Runtime/Animator/Component/AnimatorEvaluationSet.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/AnimatorHumanoid.h"
#include "Runtime/Animator/Component/AnimatorSkinning.h"
#include "Runtime/Animator/Component/StateMachineBehaviourDispatcher.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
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
    // A humanoid clip without a gravity curve leaves the vertical motion to gravity only when it
    // blends its loop's height (as this one does); otherwise to the animation: weight 0.
    ASSERT_NE(animator->GetEvaluation().m_Output.m_MotionOutput, nullptr);
    EXPECT_EQ(animator->GetEvaluation().m_Output.m_MotionOutput->m_GravityWeight, 1.0f);
    ClipMuscleConstant& clip = const_cast<ClipMuscleConstant&>(
        *animator->GetEvaluation().m_AnimationSetBindings->m_AnimationSet->m_Clips[0].m_Constant);
    clip.m_LoopBlendPositionY = false;
    Frame({animator}, 0.1f);
    EXPECT_EQ(animator->GetEvaluation().m_Output.m_MotionOutput->m_GravityWeight, 0.0f);
    clip.m_LoopBlendPositionY = true;
    // The feet's pivot is worked out from where this frame's motion put the character: it keeps
    // its place under the walking character instead of trailing it by a frame's step.
    const float pivotOffset = GetAnimatorPivotPosition(*animator).z - character.GetPosition().z;
    Frame({animator}, 0.1f);
    EXPECT_NEAR(GetAnimatorPivotPosition(*animator).z - character.GetPosition().z, pivotOffset, 1e-3f);
    EXPECT_NEAR(GetAnimatorPivotPosition(*animator).z, character.GetPosition().z, 0.05f);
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

TEST_F(AnimatorAvatarRootFixture, TheAvatarQueriesAnswerFromTheAvatarAndTheBoundBones)
{
    EXPECT_EQ(AnimatorAvatarRoot(*animator), model);
    EXPECT_TRUE(AnimatorIsOptimizable(*animator));
    EXPECT_FALSE(AnimatorHasRootMotion(*animator));
    // The ankles stand 1 - 0.05 - 0.45 - 0.42 above the soles.
    EXPECT_NEAR(AnimatorFeetBottomHeight(*animator, true), 0.08f, 1e-4f);
    EXPECT_NEAR(AnimatorFeetBottomHeight(*animator, false), 0.08f, 1e-4f);

    struct BoneCase
    {
        int humanBone;
        const char* transform; // null: no transform
    };
    const BoneCase cases[] = {
        {HumanTrait::kHips, "Hips"},
        {HumanTrait::kLeftFoot, "LeftFoot"},
        {HumanTrait::kRightHand, "RightHand"},
        {HumanTrait::kHead, "Head"},
        {HumanTrait::kJaw, nullptr},
        {HumanTrait::kLeftFingerBoneStart, nullptr},
        {-1, nullptr},
        {HumanTrait::kBoneCount, nullptr},
    };
    for (const BoneCase& c : cases)
        EXPECT_EQ(AnimatorBoneTransform(*animator, c.humanBone),
                  c.transform != nullptr ? bones.at(c.transform) : nullptr)
            << c.humanBone;

    // The skeleton's transforms are bones: the avatar root and every node below it, but not the
    // Animator's own transform above the avatar root, nor a transform the avatar does not know.
    Transform& extra = Make("Prop", *bones.at("LeftHand"));
    EXPECT_TRUE(AnimatorIsBoneTransform(*animator, bones.at("LeftFoot")));
    EXPECT_TRUE(AnimatorIsBoneTransform(*animator, bones.at("Armature")));
    EXPECT_TRUE(AnimatorIsBoneTransform(*animator, model));
    EXPECT_FALSE(AnimatorIsBoneTransform(*animator, root));
    EXPECT_FALSE(AnimatorIsBoneTransform(*animator, &extra));
    EXPECT_FALSE(AnimatorIsBoneTransform(*animator, nullptr));

    // Without an avatar: neutral answers, the Animator's own transform as the root.
    animator->SetAvatar(PPtr<Avatar>());
    ASSERT_TRUE(animator->EnsureInitialized());
    EXPECT_EQ(AnimatorAvatarRoot(*animator), root);
    EXPECT_FALSE(AnimatorIsOptimizable(*animator));
    EXPECT_EQ(AnimatorFeetBottomHeight(*animator, true), 0.0f);
    EXPECT_EQ(AnimatorBoneTransform(*animator, HumanTrait::kHips), nullptr);
    EXPECT_FALSE(AnimatorIsBoneTransform(*animator, bones.at("LeftFoot")));
}
} // namespace AnimatorHumanoidTest

namespace AnimatorHumanoidTest
{
// The scripting host for the IK pass's behaviours: records each call's message, state and layer.
struct IKBehaviourCall
{
    uint32_t message;
    uint32_t state;
    int32_t layer;
    bool operator==(const IKBehaviourCall& other) const
    {
        return message == other.message && state == other.state && layer == other.layer;
    }
};
class IKBehaviourHost final : public StateMachineBehaviourScripting
{
public:
    bool HasInstance(Object&) override { return true; }
    bool IsShared(Object&) override { return false; }
    StateMachineBehaviourInvokeResult Invoke(Object&, uint32_t message, const StateMachineBehaviourCall& call) override
    {
        calls.push_back({message, call.stateInfo != nullptr ? call.stateInfo->m_Name : 0u, call.layerIndex});
        if (message == kStateMessageIK && onIK)
            onIK(call.layerIndex);
        return kBehaviourMethodRan;
    }
    std::vector<IKBehaviourCall> calls;
    std::function<void(int32_t layer)> onIK; // inside the IK pass of the layer
};
} // namespace AnimatorHumanoidTest

// Behaviours of the playing states hear "OnStateIK" inside the IK pass of each layer that asks
// for one, each with its own layer's index; a generic Animator runs no IK pass and sends none.
TEST_F(AnimatorHumanoidFixture, StateBehavioursHearOfTheIKPassWithTheirLayer)
{
    IKBehaviourHost host;
    SetStateMachineBehaviourScripting(&host);
    std::vector<Object*> made;
    // A behaviour on Idle for each of the two layers.
    for (int32_t layer : {0, 1})
    {
        Object* behaviour = Object::Produce(ClassID(MonoBehaviour));
        made.push_back(behaviour);
        controller->GetBehaviours().push_back(PPtr<MonoBehaviour>(behaviour->GetInstanceID()));
        StateKey key;
        key.m_StateID = AnimatorStringToHash("Base.Idle");
        key.m_LayerIndex = layer;
        StateRange& range = controller->GetBehaviourDescription().m_StateMachineBehaviourRanges[key];
        range.m_StartIndex = uint32_t(controller->GetBehaviourDescription().m_StateMachineBehaviourIndices.size());
        range.m_Count = 1;
        controller->GetBehaviourDescription().m_StateMachineBehaviourIndices.push_back(uint32_t(layer));
    }
    // Only the upper layer asks for an IK pass.
    const ControllerConstant& constant = *controller->GetControllerConstant();
    const_cast<LayerConstant&>(*constant.m_LayerArray[0]).m_IKPass = false;
    const_cast<LayerConstant&>(*constant.m_LayerArray[1]).m_IKPass = true;
    controller->GetUsers().SendMessage(kDidModifyAnimatorController); // bound again with the behaviours

    const uint32_t idle = AnimatorStringToHash("Idle");
    const auto iKCalls = [&] {
        host.calls.clear();
        Frame({animator}, 0.25f);
        std::vector<IKBehaviourCall> kept;
        for (const IKBehaviourCall& call : host.calls)
            if (call.message == kStateMessageIK)
                kept.push_back(call);
        return kept;
    };
    const std::vector<IKBehaviourCall> once = {{kStateMessageIK, idle, 0}, {kStateMessageIK, idle, 1}};
    EXPECT_EQ(iKCalls(), once);
    EXPECT_EQ(iKCalls(), once) << "every frame";

    // With both layers asking for an IK pass the behaviours hear "OnStateIK" in each pass. Each
    // pass's callbacks see this frame's bones with the hints taken from them, and the goals of
    // the passes before them solved: the first pass puts the left foot on a goal, the second finds
    // it there with the goal's weight spent.
    Transform& foot = *bones.at("LeftFoot");
    const Vector3f goal = foot.GetPosition() + Vector3f(0.05f, 0.2f, 0.15f);
    const_cast<LayerConstant&>(*constant.m_LayerArray[0]).m_IKPass = true;
    float4 hint{};
    Vector3f knee, footInSecondPass;
    float weightInSecondPass = -1;
    int call = 0;
    host.onIK = [&](int32_t) {
        ++call;
        if (call == 1)
        {
            hint = GetAnimatorIK(*animator, 0, kIKHintPosition);
            knee = bones.at("LeftLowerLeg")->GetPosition();
            SetAnimatorIK(*animator, 0, kIKPosition, float4{goal.x, goal.y, goal.z, 0});
            SetAnimatorIK(*animator, 0, kIKPositionWeight, float4{1, 0, 0, 0});
        }
        else if (call == 3)
        {
            footInSecondPass = foot.GetPosition();
            weightInSecondPass = GetAnimatorIK(*animator, 0, kIKPositionWeight).x;
        }
    };
    EXPECT_EQ(iKCalls().size(), 4u) << "two passes, both layers' behaviours in each";
    EXPECT_LT(HumanoidDistance(Vector3f(hint.x, hint.y, hint.z), knee), 2e-3f)
        << "the left knee is the hint " << hint.x << " " << hint.y << " " << hint.z << " knee " << knee.x << " "
        << knee.y << " " << knee.z;
    EXPECT_LT(HumanoidDistance(footInSecondPass, goal), 2e-3f);
    EXPECT_EQ(weightInSecondPass, 0.0f);
    host.onIK = nullptr;
    const_cast<LayerConstant&>(*constant.m_LayerArray[0]).m_IKPass = false;

    animator->SetAvatar(PPtr<Avatar>());
    EXPECT_EQ(iKCalls(), std::vector<IKBehaviourCall>{}) << "without a human avatar";

    SetStateMachineBehaviourScripting(nullptr);
    for (Object* behaviour : made)
        DestroyObjectHighLevel(behaviour);
}

// Without its bone transforms a humanoid Animator poses the avatar skeleton in its own records:
// the skin-matrix job gives every bone the world matrix the bone's transform had when the same
// clip posed the hierarchy.
TEST_F(AnimatorHumanoidFixture, WithoutBoneTransformsTheSkeletonPoseIsTheOneTheBonesHad)
{
    AnimatorController* humanoid = MakeHumanoidController({{8, 0.9f}, {42 + 21, -0.8f}});
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(humanoid->GetInstanceID()));
    Frame({animator}, 0.1f);
    const char* const names[] = {"Hips", "LeftLowerLeg", "LeftFoot", "Head", "RightHand"};
    std::vector<uint32_t> hashes;
    std::vector<Matrix4x4f> expected;
    for (const char* name : names)
    {
        hashes.push_back(ComputeCRC32(CalculateTransformPath(*bones.at(name), root).c_str()));
        expected.push_back(bones.at(name)->GetLocalToWorldMatrix());
    }

    animator->SetHasTransformHierarchy(false);
    Frame({animator}, 0.1f);
    const int count = int(hashes.size());
    std::vector<int16_t> indices(hashes.size());
    ASSERT_TRUE(AnimatorPathHashesToIndices(*animator, hashes.data(), count, indices.data()));
    std::vector<Matrix4x4f> poses(hashes.size());
    CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(
        KAVRI_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
    *task = CalculateSkinMatricesTask{animator, indices.data(), 0, count, nullptr, poses.data()};
    CalculateAnimatorSkinMatrices(task);
    for (size_t i = 0; i < poses.size(); ++i)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(poses[i].Get(row, column), expected[i].Get(row, column), 1e-3f)
                    << names[i] << " row " << row << " column " << column;
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    DestroyHumanoidController(humanoid);
}
