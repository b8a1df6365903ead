// AvatarConstantIsValid: every count a reader could have damaged is checked against the arrays
// it indexes before any Animator reads the constant.
#include <initializer_list>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include <initializer_list>
#include "Runtime/Animator/Constants/ConstantCheckHelpers.h"

namespace
{

// The cast lets an unsigned 0xFFFFFFFF count as -1. An empty array passes.
template<class T> bool AreIndicesOrNone(const T* indices, uint32_t size, uint32_t count)
{
    for (uint32_t i = 0; i < size; ++i)
        if (!IsIndexOrNone(int32_t(indices[i]), count))
            return false;
    return true;
}

// Parents before their children (so every walk up a chain ends), axes inside the axes array.
bool IsValidSkeleton(const Rig::Skeleton* skeleton)
{
    // A missing skeleton is acceptable and counts as zero nodes everywhere below.
    if (skeleton == nullptr)
        return true;
    if (!HasStorage(skeleton->m_AxesArray))
        return false;
    // Null node and ID pointers are fine only for an empty skeleton; this must precede the loop
    // that reads the nodes.
    if (skeleton->m_Count != 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
        return false;
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        const Rig::Node& node = skeleton->m_Node[i];
        // The node's own index is the bound for its parent: node 0 can only have -1, node 3 can
        // have -1, 0, 1 or 2. This rules out cycles.
        if (!IsIndexOrNone(node.m_ParentId, i) || !IsIndexOrNone(node.m_AxesId, skeleton->m_AxesArray.count))
            return false;
    }
    return true;
}

// A transform for every node of the pose's skeleton.
bool IsPoseOf(const Rig::SkeletonPose* pose, const Rig::Skeleton* skeleton)
{
    const uint32_t nodes = SkeletonNodeCount(skeleton);
    if (pose == nullptr)
        return nodes == 0;
    // A pose longer than the skeleton is accepted; only a shorter one would be read past its end.
    return HasStorage(pose->m_X) && pose->m_X.count >= nodes;
}

// An array with one entry per node of a skeleton, each -1 or inside another skeleton.
bool IsNodeMap(const BlobArray<int32_t>& map, uint32_t entries, uint32_t targetNodes)
{
    // The length must match exactly, and it is tested with the storage before any entry is read.
    return map.count == entries && HasStorage(map) && AreIndicesOrNone(map.begin(), map.count, targetNodes);
}

bool IsValidHuman(const Rig::Human& human)
{
    const Rig::Skeleton* skeleton = human.m_Skeleton.Get();
    const uint32_t nodes = SkeletonNodeCount(skeleton);
    if (!IsValidSkeleton(skeleton) || !IsPoseOf(human.m_SkeletonPose.Get(), skeleton))
        return false;
    if (!HasStorage(human.m_Handles) || !HasStorage(human.m_ColliderArray))
        return false;
    if (!AreIndicesOrNone(human.m_HumanBoneIndex, kHumanBodyBoneCount, nodes) ||
        !AreIndicesOrNone(human.m_ColliderIndex, kHumanBodyBoneCount, human.m_ColliderArray.count))
        return false;
    // Each hand is optional, but a hand that is present must point into the human skeleton.
    for (const Rig::Hand* hand : {human.m_LeftHand.Get(), human.m_RightHand.Get()})
        if (hand != nullptr && !AreIndicesOrNone(hand->m_HandBoneIndex, kHandBoneCount, nodes))
            return false;
    // Handles refer to one of the 24 body bones, not to a skeleton node, and mark none with the
    // unsigned kNoAvatarIndex.
    for (const Rig::Handle& handle : human.m_Handles)
        if (handle.m_ParentHumanIndex != kNoAvatarIndex && handle.m_ParentHumanIndex >= uint32_t(kHumanBodyBoneCount))
            return false;
    return true;
}
} // namespace

bool AvatarConstantIsValid(const AvatarConstant& constant)
{
    const Rig::Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const uint32_t nodes = SkeletonNodeCount(skeleton);
    if (!IsValidSkeleton(skeleton) || !IsPoseOf(constant.m_AvatarSkeletonPose.Get(), skeleton) ||
        !IsPoseOf(constant.m_DefaultPose.Get(), skeleton) || !HasStorage(constant.m_SkeletonNameIDArray))
        return false;

    // The two maps mirror each other. With 25 human and 60 avatar nodes, the forward map needs 25
    // entries below 60 and the reverse map 60 entries below 25.
    if (IsHumanAvatarConstant(constant))
    {
        const Rig::Human& human = *constant.m_Human;
        if (!IsValidHuman(human) ||
            !IsNodeMap(constant.m_HumanSkeletonIndexArray, SkeletonNodeCount(human.m_Skeleton.Get()), nodes) ||
            !IsNodeMap(constant.m_HumanSkeletonReverseIndexArray, nodes, SkeletonNodeCount(human.m_Skeleton.Get())))
            return false;
    }
    else if (constant.m_Human.Get() != nullptr && !IsValidHuman(*constant.m_Human))
    {
        // A human record without nodes makes no human avatar, so the maps are not asked for, yet
        // its own arrays must hold up; its body bone indices can then only be -1.
        return false;
    }

    if (!IsIndexOrNone(constant.m_RootMotionBoneIndex, nodes))
        return false;
    // A root-motion skeleton may come without its pose (a built avatar has none).
    const Rig::Skeleton* rootMotion = constant.m_RootMotionSkeleton.Get();
    const Rig::SkeletonPose* rootMotionPose = constant.m_RootMotionSkeletonPose.Get();
    // A pose record with zero transforms is treated like a missing one.
    const bool poseGiven = rootMotionPose != nullptr && rootMotionPose->m_X.count != 0;
    if (!IsValidSkeleton(rootMotion) || (poseGiven && !IsPoseOf(rootMotionPose, rootMotion)))
        return false;
    const uint32_t rootMotionNodes = SkeletonNodeCount(rootMotion);
    const BlobArray<int32_t>& rootMotionMap = constant.m_RootMotionSkeletonIndexArray;
    // Without root-motion nodes the map has to be empty; otherwise each root-motion node needs an
    // entry.
    return rootMotionNodes == 0 ? HasStorage(rootMotionMap) && rootMotionMap.count == 0
                                : IsNodeMap(rootMotionMap, rootMotionNodes, nodes);
}
