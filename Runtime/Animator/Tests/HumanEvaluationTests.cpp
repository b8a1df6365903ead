// The humanoid evaluation records of an Animator and its IK steps: made whole or not at all,
// the IK requests solved once and cleared, hints refreshed, and the solved pose carried into the
// avatar skeleton's pose where the hand or foot lands in world space.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Tests/BudgetAllocator.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

using namespace HumanTrait;

namespace HumanEvaluationTest
{
// An avatar whose skeleton is the rig's human skeleton itself (node i of one is node i of the
// other).
struct HumanAvatar
{
    HumanoidRig rig;
    AvatarConstant avatar;
    std::vector<int32_t> identity;
    HumanAvatar()
    {
        for (uint32_t i = 0; i < rig.skeleton.m_Count; ++i)
            identity.push_back(int32_t(i));
        avatar.m_AvatarSkeleton.Set(&rig.skeleton);
        avatar.m_AvatarSkeletonPose.Set(&rig.rest);
        avatar.m_Human.Set(&rig.human);
        FillBlobArray(avatar.m_HumanSkeletonIndexArray, identity, rig.memory);
        FillBlobArray(avatar.m_HumanSkeletonReverseIndexArray, identity, rig.memory);
    }
};

float EvaluationDistance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
} // namespace HumanEvaluationTest

using namespace HumanEvaluationTest;

TEST(HumanEvaluation, RecordsAreWholeOrAbsent)
{
    HumanAvatar h;
    InstanceMemoryHeapAllocator heap(kMemAnimation);
    HumanEvaluation* evaluation = CreateHumanEvaluation(h.avatar, heap);
    ASSERT_NE(evaluation, nullptr);
    // The evaluated pose starts with the body where the reference posture holds it.
    EXPECT_NEAR(evaluation->m_EvaluatedPose->m_RootX.t.y * h.rig.human.m_Scale, h.rig.human.m_RootX.t.y, 1e-5f);
    EXPECT_EQ(evaluation->m_HumanLocal->m_X.count, h.rig.skeleton.m_Count);
    DestroyHumanEvaluation(evaluation, heap);

    for (int budget = 0; budget < 14; ++budget)
    {
        BudgetAllocator allocator(budget);
        HumanEvaluation* partial = CreateHumanEvaluation(h.avatar, allocator);
        if (partial != nullptr)
            DestroyHumanEvaluation(partial, allocator);
        EXPECT_EQ(allocator.Held(), 0) << budget;
    }
    AvatarConstant generic;
    EXPECT_EQ(CreateHumanEvaluation(generic, heap), nullptr);
}

TEST(HumanEvaluation, IKRequestsAreSolvedOnceAndLandInTheAvatarPose)
{
    HumanAvatar h;
    InstanceMemoryHeapAllocator heap(kMemAnimation);
    HumanEvaluation& evaluation = *CreateHumanEvaluation(h.avatar, heap);
    AvatarMemory memory;
    memory.m_AvatarX.t = {2, 0, 1, 0};
    memory.m_AvatarX.q = {0, std::sin(0.4f), 0, std::cos(0.4f)};
    RetargetEvaluatedPose(h.avatar, memory, evaluation);

    // Where the hand is, in world space, before any request.
    SkeletonPoseComputeGlobal(h.rig.skeleton, *evaluation.m_HumanLocal, *evaluation.m_HumanSecond);
    const uint32_t hand = h.rig.Node(kRightHand);
    const uint32_t elbow = h.rig.Node(kRightLowerArm);
    const float4 handBefore = evaluation.m_HumanSecond->m_X[hand].t;
    const float4 goal = handBefore + float4{-0.1f, 0.15f, 0.1f, 0};

    HumanPose& ik = *evaluation.m_IKPose;
    ik.m_GoalArray[3].m_X.t = goal;
    ik.m_GoalArray[3].m_WeightT = 1.0f;
    ik.m_LookAtWeight = {0, 0, 0.5f, 0};
    AvatarIKStep(h.avatar, memory, evaluation, false); // no controller: nothing
    EXPECT_EQ(ik.m_GoalArray[3].m_WeightT, 1.0f);

    evaluation.m_RecomputeHints = true;
    AvatarIKStep(h.avatar, memory, evaluation, true);
    EXPECT_EQ(ik.m_GoalArray[3].m_WeightT, 0.0f); // requests last one step
    EXPECT_EQ(ik.m_LookAtWeight.z, 0.0f);
    EXPECT_EQ(memory.m_RightFootX.t.x, ik.m_GoalArray[1].m_X.t.x);
    HumanSkeletonPoseToAvatarPose(h.avatar, memory, evaluation);

    // The avatar's pose, composed from its root at m_AvatarX, puts the hand on the goal.
    Rig::SkeletonPose& avatarPose = *evaluation.m_AvatarPose;
    EXPECT_EQ(avatarPose.m_X[0].t.x, memory.m_AvatarX.t.x);
    std::vector<xform> world(h.rig.skeleton.m_Count);
    Rig::SkeletonPose global;
    FillBlobArray(global.m_X, world, h.rig.memory);
    SkeletonPoseComputeGlobal(h.rig.skeleton, avatarPose, global);
    EXPECT_LT(EvaluationDistance(global.m_X[hand].t, goal), 1e-3f);
    // The hint of the arm is its elbow's new place.
    EXPECT_LT(EvaluationDistance(ik.m_GoalArray[3].m_HintT, global.m_X[elbow].t), 1e-3f);

    // The next step without new requests leaves the solved limb to the evaluation's pose.
    RetargetEvaluatedPose(h.avatar, memory, evaluation);
    AvatarIKStep(h.avatar, memory, evaluation, true);
    HumanSkeletonPoseToAvatarPose(h.avatar, memory, evaluation);
    SkeletonPoseComputeGlobal(h.rig.skeleton, avatarPose, global);
    EXPECT_LT(EvaluationDistance(global.m_X[hand].t, handBefore), 1e-3f);
    DestroyHumanEvaluation(&evaluation, heap);
}
