/*
 * Decides whether a generic avatar takes its root motion from a bone and binds the chain of nodes
 * that leads to it. Binding climbs the root-motion skeleton from the bone, maps each node to the
 * avatar's skeleton, then fills in its value slots and rest transform. The set's animation set
 * bindings must be in place first, because the slots are looked up in them.
 */
#include "Runtime/Animator/Component/AnimatorRootMotionBone.h"
#include <algorithm>
#include <vector>
#include "Runtime/Animator/Component/AnimatorEvaluationSet.h"
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include "Runtime/Animator/Evaluation/RootMotionBone.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

bool AvatarHasRootMotionBone(const AvatarConstant* avatar)
{
    return avatar != nullptr && avatar->m_RootMotionBoneIndex != -1 && !IsHumanAvatarConstant(*avatar) &&
           !avatar->m_AvatarSkeleton.IsNull() && !avatar->m_RootMotionSkeleton.IsNull() &&
           avatar->m_RootMotionSkeleton->m_Count != 0;
}

bool BindAnimatorRootMotionBone(AnimatorEvaluationSet& set, const AvatarConstant* avatar,
                                InstanceMemoryAllocator& allocator)
{
    // Having nothing to bind counts as success, so false is left to mean a failed allocation.
    if (!AvatarHasRootMotionBone(avatar) || set.m_AnimationSetBindings == nullptr)
        return true;
    const Rig::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    const Rig::Skeleton& motionSkeleton = *avatar->m_RootMotionSkeleton;
    const BlobArray<int32_t>& map = avatar->m_RootMotionSkeletonIndexArray;
    // The bone is the root-motion skeleton's last node; its parents up to the root (excluded).
    std::vector<int32_t> chain;
    // With parents -1, 0, 1 the walk collects nodes 2 and 1, reversed below into 1, 2. The size
    // limit ends it even if the parent links form a loop.
    for (int32_t node = int32_t(motionSkeleton.m_Count) - 1; node > 0 && chain.size() < motionSkeleton.m_Count;
         node = motionSkeleton.m_Node[uint32_t(node)].m_ParentId)
        chain.push_back(uint32_t(node) < map.count ? map[uint32_t(node)] : -1);
    std::reverse(chain.begin(), chain.end());

    std::vector<int32_t> slots(size_t(skeleton.m_Count) * 3, -1);
    FindSkeletonNodeValueSlots(skeleton, *set.m_AnimationSetBindings, slots.data());
    const Rig::SkeletonPose* rest = AvatarRestPose(*avatar);
    RootMotionBoneChain* bound = AllocateRecord<RootMotionBoneChain>(allocator);
    if (bound == nullptr || !AllocateItems(bound->m_Nodes, uint32_t(chain.size()), RootMotionBoneNode(), allocator))
    {
        // The set has not been touched yet, so it never holds a half-built chain.
        allocator.Deallocate(bound);
        return false;
    }
    bound->m_Count = uint32_t(chain.size());
    for (uint32_t i = 0; i < bound->m_Count; ++i)
    {
        const int32_t node = chain[i];
        // An unmapped node keeps its place with a default entry, so the chain's order and length
        // hold.
        if (node < 0 || uint32_t(node) >= skeleton.m_Count)
            continue;
        RootMotionBoneNode& entry = bound->m_Nodes[i];
        // Each skeleton node has three consecutive slots: node 4 takes entries 12 to 14.
        std::copy_n(slots.begin() + ptrdiff_t(node) * 3, 3, entry.m_Slots);
        if (rest != nullptr && uint32_t(node) < rest->m_X.count)
            entry.m_Rest = rest->m_X[uint32_t(node)];
    }
    set.m_RootMotionBone = bound;
    return true;
}
