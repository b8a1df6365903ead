// The stored forms of the avatar records, for every transfer kind, with the upgrades of older
// constants and their record defaults.
#include <algorithm>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

namespace
{
// Written with each constant and compared by the upgrades at the end of AvatarConstant::Transfer.
// A change of the stored form needs a higher number and an upgrade step there.
constexpr int kAvatarConstantVersion = 3;

// A copy of a skeleton (nodes, IDs and axes) from the allocator; null when it has no room.
Rig::Skeleton* CopySkeleton(const Rig::Skeleton& source, BlobAllocator& allocator)
{
    // Everything is allocated before anything is filled in, so a failed allocation returns null
    // and never a half-copied skeleton.
    Rig::Skeleton* copy = BlobNew<Rig::Skeleton>(allocator);
    if (copy == nullptr)
        return nullptr;
    const uint32_t count = source.m_Count;
    // Empty arrays are not allocated; a null pointer counts as a failure below only when its count
    // is not zero.
    Rig::Node* nodes = count != 0 ? BlobNew<Rig::Node>(allocator, count) : nullptr;
    uint32_t* ids = count != 0 ? BlobNew<uint32_t>(allocator, count) : nullptr;
    const uint32_t axesCount = source.m_AxesArray.count;
    Rig::Axes* axes = axesCount != 0 ? BlobNew<Rig::Axes>(allocator, axesCount) : nullptr;
    if ((count != 0 && (nodes == nullptr || ids == nullptr)) || (axesCount != 0 && axes == nullptr))
        return nullptr;
    std::copy(source.m_Node.Get(), source.m_Node.Get() + count, nodes);
    std::copy(source.m_ID.Get(), source.m_ID.Get() + count, ids);
    std::copy(source.m_AxesArray.begin(), source.m_AxesArray.end(), axes);
    copy->m_Count = count;
    // The copy points at its own arrays and shares no storage with the source.
    copy->m_Node.Set(nodes);
    copy->m_ID.Set(ids);
    copy->m_AxesArray.count = axesCount;
    copy->m_AxesArray.data.Set(axes);
    return copy;
}

// Version 1 kept no root-motion skeleton: the avatar skeleton serves, with its configured pose
// and every node mapped to itself.
void AddRootMotionSkeleton(AvatarConstant& constant, BlobAllocator& allocator)
{
    // Without an avatar skeleton there is nothing to copy, and the constant stays as it was read.
    const Rig::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    if (avatar == nullptr)
        return;
    Rig::Skeleton* skeleton = CopySkeleton(*avatar, allocator);
    Rig::SkeletonPose* pose = BlobNew<Rig::SkeletonPose>(allocator);
    const uint32_t count = avatar->m_Count;
    xform* transforms = count != 0 ? BlobNew<xform>(allocator, count) : nullptr;
    int32_t* indices = count != 0 ? BlobNew<int32_t>(allocator, count) : nullptr;
    // All four allocations are checked before the constant is touched, so it gains either the
    // whole set of skeleton, pose and map or none of it.
    if (skeleton == nullptr || pose == nullptr || (count != 0 && (transforms == nullptr || indices == nullptr)))
        return;
    if (const Rig::SkeletonPose* configured = constant.m_AvatarSkeletonPose.Get())
    {
        // This runs during reading, before AvatarConstantIsValid has compared pose and skeleton,
        // so the stored pose may be shorter or longer. With 30 transforms for 40 nodes, 30 are
        // copied and the last 10 stay as BlobNew made them.
        const uint32_t copied = std::min(configured->m_X.count, count);
        std::copy(configured->m_X.begin(), configured->m_X.begin() + copied, transforms);
    }
    pose->m_X.count = count;
    pose->m_X.data.Set(transforms);
    // The copied skeleton has the same node order as the avatar's, so node i maps to i.
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = int32_t(i);
    constant.m_RootMotionSkeleton.Set(skeleton);
    constant.m_RootMotionSkeletonPose.Set(pose);
    constant.m_RootMotionSkeletonIndexArray.count = count;
    constant.m_RootMotionSkeletonIndexArray.data.Set(indices);
}

// Versions up to 2 kept no reverse map: each avatar node gets the last human node mapped to it.
void AddReverseIndexArray(AvatarConstant& constant, BlobAllocator& allocator)
{
    const uint32_t count = SkeletonNodeCount(constant.m_AvatarSkeleton.Get());
    int32_t* reverse = count != 0 ? BlobNew<int32_t>(allocator, count) : nullptr;
    // Covers both an avatar skeleton without nodes and a failed allocation; the reverse array is
    // then left as it was read.
    if (reverse == nullptr)
        return;
    const BlobArray<int32_t>& indices = constant.m_HumanSkeletonIndexArray;
    // For 5 avatar nodes and the human map 0, 2, 3 the result is 0, -1, 1, 2, -1.
    SkeletonBuildReverseIndexArray(reverse, count, indices.begin(), indices.count);
    constant.m_HumanSkeletonReverseIndexArray.count = count;
    constant.m_HumanSkeletonReverseIndexArray.data.Set(reverse);
}
} // namespace

// In this and the following Transfer methods the order of the calls is the stored order, and the
// strings are the names that type-tree reading matches. Renaming or reordering a member changes
// the stored form.
template<class TransferFunction> void Rig::Node::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ParentId, "m_ParentId");
    transfer.Transfer(m_AxesId, "m_AxesId");
}

template<class TransferFunction> void Rig::Limit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Min, "m_Min");
    transfer.Transfer(m_Max, "m_Max");
}

template<class TransferFunction> void Rig::Axes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PreQ, "m_PreQ");
    transfer.Transfer(m_PostQ, "m_PostQ");
    transfer.Transfer(m_Sgn, "m_Sgn");
    transfer.Transfer(m_Limit, "m_Limit");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_Type, "m_Type");
}

// One count in memory serves two arrays, which is why this record does not transfer its members
// one by one as the others do.
template<class TransferFunction> void Rig::Skeleton::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
    {
        // Blob writing allocates nothing, so the array reference gets no allocator.
        BlobArrayRef<Node> nodes(m_Node, m_Count, nullptr);
        transfer.Transfer(nodes, "m_Node");
        transfer.TransferOffsetPtr(m_ID, m_Count, "m_ID");
    }
    else
    {
        // Nodes and IDs share the count in memory but are stored as two vectors: a reader keeps
        // the shorter one's length, so neither array is indexed past its end.
        uint32_t nodeCount = m_Node.IsNull() ? 0 : m_Count;
        // A null array is presented as empty whatever m_Count says, so no element is reached
        // through a null pointer.
        uint32_t idCount = m_ID.IsNull() ? 0 : m_Count;
        BlobArrayRef<Node> nodes(m_Node, nodeCount, BlobAllocatorOf(transfer));
        transfer.Transfer(nodes, "m_Node");
        BlobArrayRef<uint32_t> ids(m_ID, idCount, BlobAllocatorOf(transfer));
        transfer.Transfer(ids, "m_ID");
        // With 40 nodes but 38 IDs stored, the count becomes 38. Only a read may set it; a write
        // leaves the skeleton unchanged.
        if (transfer.IsReading())
            m_Count = uint32_t(std::min(nodes.size(), ids.size()));
    }
    TransferBlobArray(m_AxesArray, "m_AxesArray", transfer);
}

template<class TransferFunction> void Rig::SkeletonPose::Transfer(TransferFunction& transfer)
{
    // The length is not compared with any skeleton here; AvatarConstantIsValid does that once the
    // whole constant has been read.
    TransferBlobArray(m_X, "m_X", transfer);
}

template<class TransferFunction> void Rig::Hand::Transfer(TransferFunction& transfer)
{
    // The 15 slots are part of the record itself, unlike the arrays held through offset pointers.
    TransferStaticVector(m_HandBoneIndex, "m_HandBoneIndex", transfer);
}

template<class TransferFunction> void Rig::Handle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    // A body bone number from 0 to 23 or kNoAvatarIndex, not a skeleton node.
    transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
    transfer.Transfer(m_ID, "m_ID");
}

template<class TransferFunction> void Rig::Collider::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_XMotionType, "m_XMotionType");
    transfer.Transfer(m_YMotionType, "m_YMotionType");
    transfer.Transfer(m_ZMotionType, "m_ZMotionType");
    // Only x stores a minimum as well as a maximum; y and z have just a maximum.
    transfer.Transfer(m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
}

template<class TransferFunction> void Rig::Human::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    TransferOffsetPtr(m_Skeleton, "m_Skeleton", transfer);
    TransferOffsetPtr(m_SkeletonPose, "m_SkeletonPose", transfer);
    TransferOffsetPtr(m_LeftHand, "m_LeftHand", transfer);
    TransferOffsetPtr(m_RightHand, "m_RightHand", transfer);
    TransferBlobArray(m_Handles, "m_Handles", transfer);
    TransferBlobArray(m_ColliderArray, "m_ColliderArray", transfer);
    // The body bone values index the skeleton transferred above, and m_ColliderIndex below indexes
    // m_ColliderArray. None is range-checked during the transfer.
    TransferStaticVector(m_HumanBoneIndex, "m_HumanBoneIndex", transfer);
    TransferStaticVector(m_HumanBoneMass, "m_HumanBoneMass", transfer);
    TransferStaticVector(m_ColliderIndex, "m_ColliderIndex", transfer);
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    // The two flags before this are single bytes, so the stream is padded before whatever follows
    // the record.
    transfer.Align();
}

// Transfers all members first and upgrades older constants afterwards, since the upgrades build on
// the skeletons, poses and maps just read.
template<class TransferFunction> void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // Set before the members, and needed for the version tests further down.
    transfer.SetVersion(kAvatarConstantVersion);
    TransferOffsetPtr(m_AvatarSkeleton, "m_AvatarSkeleton", transfer);
    TransferOffsetPtr(m_AvatarSkeletonPose, "m_AvatarSkeletonPose", transfer);
    TransferOffsetPtr(m_DefaultPose, "m_DefaultPose", transfer);
    TransferBlobArray(m_SkeletonNameIDArray, "m_SkeletonNameIDArray", transfer);
    TransferOffsetPtr(m_Human, "m_Human", transfer);
    TransferBlobArray(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray", transfer);
    TransferBlobArray(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray", transfer);
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    TransferOffsetPtr(m_RootMotionSkeleton, "m_RootMotionSkeleton", transfer);
    TransferOffsetPtr(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose", transfer);
    TransferBlobArray(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray", transfer);
    transfer.Align();

    // The upgrade code is not compiled for BlobWrite, which only writes.
    if constexpr (!std::is_same_v<TransferFunction, BlobWrite>)
    {
        BlobAllocator* allocator = BlobAllocatorOf(transfer);
        // Upgrades add new arrays to the constant, so they need both a read and an allocator to
        // take the memory from.
        if (!transfer.IsReading() || allocator == nullptr)
            return;
        // A bone index of -1 means there is no root motion, so such a constant needs no
        // root-motion skeleton.
        if (transfer.IsVersionSmallerOrEqual(1) && m_RootMotionBoneIndex != -1)
            AddRootMotionSkeleton(*this, *allocator);
        // The two steps are independent tests, not alternatives: a version 1 constant passes this
        // one as well and gets its reverse map when it is human.
        if (transfer.IsVersionSmallerOrEqual(2) && IsHumanAvatarConstant(*this))
            AddReverseIndexArray(*this, *allocator);
    }
}

// Has to be called before older data is read through a type tree, or the skeleton and pose stored
// under their former names are not matched.
void RegisterAvatarConstantNameConversions()
{
    // The conversion is tied to the type name "AvatarConstant", so Rig::Human, whose current
    // members are also called m_Skeleton and m_SkeletonPose, is not affected.
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// The Transfer templates are defined only in this source file, so other translation units rely on
// the instantiations made here. A new record type needs its own line.
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(AvatarConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Skeleton)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Human)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Axes)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Collider)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::SkeletonPose)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Hand)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Node)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Limit)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Rig::Handle)
