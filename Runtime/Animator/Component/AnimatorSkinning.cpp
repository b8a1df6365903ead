/*
 * Connects skinned meshes to Animators whose bones exist only in the avatar skeleton. A single
 * static adapter is registered with the animation module and forwards its requests. Path hashes
 * are first turned into skeleton indices, and those indices then select matrices from the
 * Animator's pose. The skinning job group is shared with the caller by pointer, and
 * WaitForSkinning waits on that same group.
 */
#include "Runtime/Animator/Component/AnimatorSkinning.h"
#include <string>
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
class AnimatorAnswers final : public AnimatorModuleAnswers
{
public:
    bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices) override
    {
        return AnimatorPathHashesToIndices(animator, hashes, count, outIndices);
    }
    JobGroupID* GetAnimatorJobGroup(Animator& animator) override { return GetAnimatorSkinningJobGroup(animator); }
    bool SkeletonMatrices(Animator& animator, const int16_t* boneIndices, int boneCount, int rootIndex,
                          Matrix4x4f* outBones, Matrix4x4f& outRootInverse) override
    {
        // AnimatorSkeletonMatrices tests the pose, the values and the avatar memory for null and
        // returns false, so they are passed on unchecked.
        const AnimatorEvaluationSet& set = animator.GetEvaluation();
        return AnimatorSkeletonMatrices(set.m_SkeletonPose, set.m_Output.m_DynamicValues, set.m_AvatarMemory,
                                        boneIndices, boneCount, rootIndex, outBones, outRootInverse);
    }
};
// Registered by address, so it has static lifetime.
AnimatorAnswers s_AnimatorAnswers;
} // namespace

bool AnimatorPathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const Avatar* avatar = animator.GetAvatar();
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    const Rig::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int32_t index = SkeletonFindNode(*skeleton, hashes[i]);
        // The entry is written before the test, so a failing hash leaves -1 behind. If the second
        // of three hashes is unknown, the first entry is valid, the second is -1 and the third is
        // untouched; the caller should use none of them after false.
        outIndices[i] = int16_t(index);
        if (index == -1)
        {
            ErrorStringObject(("The input bones do not match the skeleton of the Avatar(" +
                               std::string(avatar->GetName()) +
                               ").\nPlease check if the Avatar is generated in optimized mode, or if the Avatar is "
                               "valid for the attached SkinnedMeshRenderer.")
                                  .c_str(),
                              avatar->GetInstanceID());
            return false;
        }
    }
    return true;
}

JobGroupID* GetAnimatorSkinningJobGroup(Animator& animator) { return &animator.GetSkinningJobGroup(); }

void Animator::WaitForSkinning()
{
    if (!m_SkinningJobGroup.IsValid())
        return;
    // When no job queue exists there is nothing to wait on, and the group is only cleared.
    if (JobQueue* queue = JobQueueInternal::GetJobQueuePointer())
        queue->WaitForJobGroup(m_SkinningJobGroup);
    // Clearing makes the next call return early until a new group is set.
    m_SkinningJobGroup.Clear();
}

void InstallAnimatorModuleAnswers() { SetAnimatorModuleAnswers(&s_AnimatorAnswers); }
