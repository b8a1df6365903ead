/*
 * Carries a human pose from the layers' muscle space to the avatar skeleton's local pose, and owns
 * the buffers this needs. Layers are merged one after another into m_EvaluatedPose; retargeting
 * turns that into m_IKPose and m_HumanLocal, the IK step corrects m_HumanLocal, and the last step
 * maps it onto m_AvatarPose. The steps depend on that order, because each reads what the one
 * before left in the shared HumanEvaluation. m_HumanSecond is working space for the last three
 * steps, so none of them may count on what another left in it.
 */
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanIK.h"
#include "Runtime/Animator/Human/Retarget.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/SkeletonChains.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

namespace
{
// Returns either a pose with its node array or null, so callers need to test only the one pointer.
Rig::SkeletonPose* CreatePoseOf(const Rig::Skeleton& skeleton, InstanceMemoryAllocator& allocator)
{
    Rig::SkeletonPose* pose = AllocateRecord<Rig::SkeletonPose>(allocator);
    if (pose == nullptr)
        return nullptr;
    if (!AllocateArray(pose->m_X, skeleton.m_Count, xform{}, allocator))
    {
        // The record exists by now, so it has to be given back before reporting failure.
        allocator.Deallocate(pose);
        return nullptr;
    }
    return pose;
}

// Null is accepted because an evaluation whose creation failed halfway is torn down through here.
// The node array goes first, since its pointer is stored in the record.
void DestroyPose(Rig::SkeletonPose* pose, InstanceMemoryAllocator& allocator)
{
    if (pose == nullptr)
        return;
    FreeArray(pose->m_X, allocator);
    allocator.Deallocate(pose);
}
} // namespace

HumanEvaluation* CreateHumanEvaluation(const AvatarConstant& avatar, InstanceMemoryAllocator& allocator)
{
    if (!IsHumanAvatarConstant(avatar) || avatar.m_AvatarSkeleton.IsNull())
        return nullptr;
    const Rig::Human& human = *avatar.m_Human;
    HumanEvaluation* evaluation = AllocateRecord<HumanEvaluation>(allocator);
    if (evaluation == nullptr)
        return nullptr;
    // Borrowed from the avatar constant and not freed on destruction, so the constant must outlive
    // the evaluation.
    evaluation->m_Human = &human;
    evaluation->m_HumanLocal = CreatePoseOf(*human.m_Skeleton, allocator);
    evaluation->m_HumanSecond = CreatePoseOf(*human.m_Skeleton, allocator);
    evaluation->m_HumanScratch = CreatePoseOf(*human.m_Skeleton, allocator);
    evaluation->m_AvatarPose = CreatePoseOf(*avatar.m_AvatarSkeleton, allocator);
    evaluation->m_EvaluatedPose = AllocateRecord<HumanPose>(allocator);
    evaluation->m_IKPose = AllocateRecord<HumanPose>(allocator);
    evaluation->m_MassCenterPose = AllocateRecord<HumanPose>(allocator);
    // All seven allocations are attempted before this one check; whichever succeeded are released
    // together by DestroyHumanEvaluation.
    if (evaluation->m_MassCenterPose == nullptr || evaluation->m_HumanLocal == nullptr ||
        evaluation->m_HumanSecond == nullptr || evaluation->m_HumanScratch == nullptr ||
        evaluation->m_AvatarPose == nullptr || evaluation->m_EvaluatedPose == nullptr ||
        evaluation->m_IKPose == nullptr)
    {
        DestroyHumanEvaluation(evaluation, allocator);
        return nullptr;
    }
    if (!human.m_SkeletonPose.IsNull())
        SkeletonPoseCopy(*human.m_SkeletonPose, *evaluation->m_HumanLocal);
    if (!avatar.m_AvatarSkeletonPose.IsNull())
        SkeletonPoseCopy(*avatar.m_AvatarSkeletonPose, *evaluation->m_AvatarPose);
    // The body where the reference posture holds it, in muscle space (heights over the scale).
    xform& root = evaluation->m_EvaluatedPose->m_RootX;
    root = human.m_RootX;
    // Muscle space measures positions in units of the human's scale: with a scale of 2, a root
    // height of 1 is stored as 0.5. A zero scale puts the body at the origin instead of dividing
    // by zero.
    root.t = human.m_Scale != 0.0f ? human.m_RootX.t * (1.0f / human.m_Scale) : float4{};
    root.s = float4{1, 1, 1, 1};
    *evaluation->m_MassCenterPose = *evaluation->m_EvaluatedPose;
    return evaluation;
}

// Also frees the arrays that CreateHumanLayerScratch and CreateHumanBlendingStates attach, which
// have no destroy function of their own.
void DestroyHumanEvaluation(HumanEvaluation* evaluation, InstanceMemoryAllocator& allocator)
{
    if (evaluation == nullptr)
        return;
    DestroyPose(evaluation->m_HumanLocal, allocator);
    DestroyPose(evaluation->m_HumanSecond, allocator);
    DestroyPose(evaluation->m_HumanScratch, allocator);
    DestroyPose(evaluation->m_AvatarPose, allocator);
    allocator.Deallocate(evaluation->m_EvaluatedPose);
    allocator.Deallocate(evaluation->m_IKPose);
    allocator.Deallocate(evaluation->m_SlotPoses);
    allocator.Deallocate(evaluation->m_SlotPosePointers);
    allocator.Deallocate(evaluation->m_LayerPose);
    allocator.Deallocate(evaluation->m_MassCenterPose);
    allocator.Deallocate(evaluation->m_BlendingStatePoses);
    allocator.Deallocate(evaluation->m_InterruptedStatePoses);
    allocator.Deallocate(evaluation);
}

bool CreateHumanLayerScratch(HumanEvaluation& evaluation, uint32_t slotCapacity, InstanceMemoryAllocator& allocator)
{
    // Everything is built in locals and attached only once all three allocations have succeeded,
    // so a failure leaves the evaluation's members untouched.
    HumanPose* poses = nullptr;
    const HumanPose** pointers = nullptr;
    HumanPose* layer = AllocateRecord<HumanPose>(allocator);
    if (layer == nullptr || !AllocateItems(poses, slotCapacity, HumanPose(), allocator) ||
        !AllocateItems(pointers, slotCapacity, static_cast<const HumanPose*>(nullptr), allocator))
    {
        allocator.Deallocate(layer);
        allocator.Deallocate(poses);
        return false;
    }
    // Blends take an array of pointers. Entry i stays on pose i, so slots are refilled in place
    // and the table never needs rebuilding here.
    for (uint32_t i = 0; i < slotCapacity; ++i)
        pointers[i] = poses + i;
    *layer = *evaluation.m_EvaluatedPose;
    evaluation.m_SlotPoses = poses;
    evaluation.m_SlotPosePointers = pointers;
    evaluation.m_SlotCapacity = slotCapacity;
    evaluation.m_LayerPose = layer;
    return true;
}

void BlendLayerHumanPoseIntoOutput(const Rig::Human& human, const HumanPose& layerPose, const HumanPoseMask& bodyMask,
                                   uint32_t layerIndex, float weight, bool additive, HumanPose& output,
                                   HumanPose* massCenter)
{
    // The base layer ignores weight and additive and overwrites what its mask covers, so it has to
    // be merged before the later layers. The mass centre takes it without the root bit test
    // applied to them.
    if (layerIndex == 0)
    {
        HumanPoseCopyMasked(output, layerPose, bodyMask);
        if (massCenter != nullptr)
            HumanPoseCopyMasked(*massCenter, layerPose, bodyMask);
        return;
    }
    // Written as a negated comparison so that a NaN weight is skipped along with zero and negative
    // ones.
    if (!(weight > 0.0f))
        return;
    HumanPoseMask mask = bodyMask;
    // Bits 57 and 58 stand for the left and right hand and lie in the second word, at positions 25
    // and 26. Clearing them keeps a layer from writing a hand the human does not have.
    if (!human.m_HasLeftHand)
        mask.word1 &= ~(1u << (57 - 32));
    if (!human.m_HasRightHand)
        mask.word1 &= ~(1u << (58 - 32));
    // Bit 0 is the root. A later layer without it still changes the output, for instance its arms,
    // but must not shift the mass centre.
    const bool root = (mask.word0 & 1u) != 0;
    if (additive)
    {
        HumanPoseAddMasked(output, layerPose, weight, mask);
        if (massCenter != nullptr && root)
            HumanPoseAddMasked(*massCenter, layerPose, weight, mask);
    }
    else
    {
        HumanPoseLerpMasked(output, layerPose, weight, mask);
        if (massCenter != nullptr && root)
            HumanPoseLerpMasked(*massCenter, layerPose, weight, mask);
    }
}

// Dereferences m_Human without a test, so the caller must already know that the avatar is human;
// the two steps after this one check for themselves.
void RetargetEvaluatedPose(const AvatarConstant& avatar, const AvatarMemory& memory, HumanEvaluation& evaluation)
{
    RetargetTo(*avatar.m_Human, *evaluation.m_EvaluatedPose, nullptr, memory.m_AvatarX, *evaluation.m_IKPose,
               *evaluation.m_HumanLocal, *evaluation.m_HumanSecond);
}

void AvatarIKStep(const AvatarConstant& avatar, AvatarMemory& memory, HumanEvaluation& evaluation, bool hasController)
{
    // Returning here also skips the clearing at the end, so without a controller the requests stay
    // in the IK pose.
    if (!hasController || !IsHumanAvatarConstant(avatar))
        return;
    const Rig::Human& human = *avatar.m_Human;
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    HumanPose& pose = *evaluation.m_IKPose;
    Rig::SkeletonPose& local = *evaluation.m_HumanLocal;
    Rig::SkeletonPose& global = *evaluation.m_HumanSecond;
    // The body transform in the IK pose may have been changed since retargeting, so it is put back
    // into node 0 before any global transform is derived from it.
    local.m_X[0] = pose.m_RootX;
    // The solver works on global transforms as well as local ones; they are computed only when a
    // request is active.
    if (HumanIKIsActive(pose))
    {
        SkeletonPoseComputeGlobal(skeleton, local, global);
        HumanIKSolve(human, pose, local, global, *evaluation.m_HumanScratch);
    }
    // Feet the feet pass held were kept before their sideways spread: storing the spread goals
    // would add the spread again every frame.
    if (!evaluation.m_FeetKept[0])
        memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    if (!evaluation.m_FeetKept[1])
        memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // The flags hold for one frame. They are cleared after both feet were handled, so the next
    // frame stores the goals again unless the feet pass sets them anew.
    evaluation.m_FeetKept[0] = evaluation.m_FeetKept[1] = false;
    if (evaluation.m_RecomputeHints)
    {
        // Computed afresh because the solver may have moved the limbs, and the hints must come
        // from the final knees and elbows.
        SkeletonPoseComputeGlobal(skeleton, local, global);
        for (int g = 0; g < kGoalCount; ++g)
            pose.m_GoalArray[g].m_HintT = HumanGetHintPosition(human, global, g);
    }
    // Only the weights are reset. The goal transforms and hint positions stay readable, and this
    // must come after the solver has used the weights.
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = float4{};
}

void HumanSkeletonPoseToAvatarPose(const AvatarConstant& avatar, const AvatarMemory& memory,
                                   HumanEvaluation& evaluation)
{
    if (!IsHumanAvatarConstant(avatar) || avatar.m_HumanSkeletonIndexArray.count == 0)
        return;
    const Rig::Human& human = *avatar.m_Human;
    const Rig::Skeleton& humanSkeleton = *human.m_Skeleton;
    const Rig::Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    Rig::SkeletonPose& solved = *evaluation.m_HumanSecond;
    Rig::SkeletonPose& avatarPose = *evaluation.m_AvatarPose;

    // Twist is shared out on a copy, which leaves m_HumanLocal as the IK step produced it.
    SkeletonPoseCopy(*evaluation.m_HumanLocal, solved);
    TwistSolve(human, solved, *evaluation.m_HumanScratch);

    // Nodes that no human node maps to get their configured transform back here.
    if (!avatar.m_AvatarSkeletonPose.IsNull())
        SkeletonPoseCopy(*avatar.m_AvatarSkeletonPose, avatarPose);
    // Must follow the copy above, which would otherwise replace the character's placement with the
    // configured one.
    avatarPose.m_X[0] = memory.m_AvatarX;
    const int32_t a = avatar.m_HumanSkeletonIndexArray[0];
    // Without a valid avatar node for the human root, or without a node below that root, there is
    // nothing to re-express and the local transforms are copied as they are.
    if (a >= 0 && uint32_t(a) < avatarSkeleton.m_Count && humanSkeleton.m_Count > 1)
    {
        // The human root stands for avatar node a: re-express the hips under a's own chain.
        SkeletonPoseComputeGlobalChain(avatarSkeleton, avatarPose, avatarPose, a, 0);
        SkeletonPoseComputeGlobalChain(humanSkeleton, solved, solved, 1, 0);
        // Node a's global transform becomes the hips' new parent while the hips keep their own
        // global one. Without rotation or scaling, hips at height 1.0 over a node at 0.2 get a
        // local height of 0.8 below.
        solved.m_X[0] = avatarPose.m_X[uint32_t(a)];
        // The avatar chain was made global in place, so it has to return to local form before it
        // serves as output.
        SkeletonPoseComputeLocalChain(avatarSkeleton, avatarPose, avatarPose, a, 0);
        SkeletonPoseComputeLocalChain(humanSkeleton, solved, solved, 1, 1);
        // The indexed copy below writes human node 0 to avatar node a. Giving it a's own local
        // transform makes that write leave a where it was.
        solved.m_X[0] = avatarPose.m_X[uint32_t(a)];
    }
    SkeletonPoseCopyToIndices(solved, avatarPose, avatar.m_HumanSkeletonIndexArray.count,
                              avatar.m_HumanSkeletonIndexArray.data.Get());
}
