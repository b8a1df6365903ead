/*
 * Turns evaluated animation values into an avatar skeleton's pose and hands the result out as bone
 * matrices and as placements of the exposed transforms. Creation matches bindings to nodes once
 * and stores the slots in a table, so a later evaluation only looks values up: they fill the local
 * pose, which is then accumulated into the world pose. ComputeAnimatorSkeletonPose has to run
 * before WriteExposedTransforms, which reads the world pose without testing the ready flag.
 * AnimatorSkeletonMatrices does test that flag and works on a private pose while it is unset.
 */
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include <cstring>
#include <vector>
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/AvatarRootSearch.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// A node's three value slots: position, rotation, scale.
constexpr uint32_t kSkeletonPoseParts = 3;

// Every type other than position and rotation yields 2, so a caller has to filter out foreign
// types first, as FindSkeletonNodeValueSlots does.
uint32_t PartOfBinding(uint32_t type)
{
    return type == kPositionTransformBinding ? 0u : type == kRotationTransformBinding ? 1u : 2u;
}

// The part numbers 0, 1 and 2 mean the same here, in PartOfBinding, PartOf and SetPartOf, and in
// the order of a node's slot triple. Changing one of them means changing them all.
BlobArray<float4>& SlotsOfPart(ValueArray& values, uint32_t part)
{
    return part == 0 ? values.m_PositionValues : part == 1 ? values.m_QuaternionValues : values.m_ScaleValues;
}

// Gives either a complete pose or null: when the node array cannot be allocated, the record is
// handed back before returning.
Rig::SkeletonPose* CreateNodePose(uint32_t count, InstanceMemoryAllocator& allocator)
{
    Rig::SkeletonPose* pose = AllocateRecord<Rig::SkeletonPose>(allocator);
    if (pose != nullptr && !AllocateArray(pose->m_X, count, xform{}, allocator))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    return pose;
}

// Accepts null so that a half-built AnimatorSkeletonPose can be torn down. The array goes first,
// because the record holds the pointer to it.
void DestroyNodePose(Rig::SkeletonPose* pose, InstanceMemoryAllocator& allocator)
{
    if (pose == nullptr)
        return;
    FreeArray(pose->m_X, allocator);
    allocator.Deallocate(pose);
}

} // namespace

void FindSkeletonNodeValueSlots(const Rig::Skeleton& skeleton, const AnimationSetBindings& bindings, int32_t* indices)
{
    uint32_t counters[3] = {};
    for (const TransformBinding& binding : bindings.m_TransformBindings)
    {
        // Foreign types are skipped before the counters move, so they take up no slot number.
        if (binding.m_Type != kPositionTransformBinding && binding.m_Type != kRotationTransformBinding &&
            binding.m_Type != kScaleTransformBinding)
            continue;
        const uint32_t part = PartOfBinding(binding.m_Type);
        // The counter advances even when the path matches no node, because the value array still
        // has an entry for that binding. With position bindings for A, an unknown path and B, the
        // slots are 0, 1 and 2, so B reads value 2.
        const uint32_t slot = counters[part]++;
        const int32_t node = SkeletonFindNode(skeleton, binding.m_Path);
        // The first binding of a node's part wins; a duplicate uses up its slot number but changes
        // nothing. The rotation of node 2, for example, sits at index 2 * 3 + 1 = 7.
        if (node >= 0 && indices[uint32_t(node) * kSkeletonPoseParts + part] == -1)
            indices[uint32_t(node) * kSkeletonPoseParts + part] = int32_t(slot);
    }
}

// Falls back to the avatar skeleton pose when there is no default pose. Both callers test the
// result for null.
const Rig::SkeletonPose* AvatarRestPose(const AvatarConstant& avatar)
{
    return !avatar.m_DefaultPose.IsNull() ? avatar.m_DefaultPose.Get() : avatar.m_AvatarSkeletonPose.Get();
}

namespace
{

float4 PartOf(const xform& x, uint32_t part) { return part == 0 ? x.t : part == 1 ? x.q : x.s; }

void SetPartOf(xform& x, uint32_t part, const float4& value)
{
    if (part == 0)
        x.t = value;
    else if (part == 1)
        x.q = value;
    else
        x.s = value;
}

// The node values' defaults: the avatar's default pose (no transform holds them any more).
void NodeDefaultsFromPose(const Rig::SkeletonPose& pose, const int32_t* indices, uint32_t nodeCount, ValueArray& values)
{
    // The pose may have fewer nodes than the skeleton; the values of nodes past its end stay as
    // they were.
    for (uint32_t node = 0; node < nodeCount && node < pose.m_X.count; ++node)
        for (uint32_t part = 0; part < kSkeletonPoseParts; ++part)
        {
            const int32_t slot = indices[node * kSkeletonPoseParts + part];
            BlobArray<float4>& slots = SlotsOfPart(values, part);
            // A slot is -1 without a binding, and since slots are counted from the bindings, the
            // upper bound keeps a shorter value array from being overrun.
            if (slot >= 0 && uint32_t(slot) < slots.count)
                slots[uint32_t(slot)] = PartOf(pose.m_X[node], part);
        }
}

// The avatar root's direct children named like a skeleton node other than the root.
void FindExposedTransforms(const AvatarConstant& avatar, Transform& avatarRoot, std::vector<ExposedTransform>& out)
{
    const Rig::Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    const uint32_t nameCount = avatar.m_SkeletonNameIDArray.count;
    for (int i = 0; i < avatarRoot.GetChildrenCount(); ++i)
    {
        Transform& child = avatarRoot.GetChild(i);
        // Only the object's own name is hashed, not its path, so it is compared with the name IDs
        // and not looked up through SkeletonFindNode.
        const uint32_t name = ComputeCRC32(child.GetGameObject().GetName());
        // The name table may be shorter than the skeleton, hence both bounds. The first node with
        // the name wins, so a child is listed at most once.
        for (uint32_t node = 1; node < skeleton.m_Count && node < nameCount; ++node)
            if (avatar.m_SkeletonNameIDArray[node] == name)
            {
                ExposedTransform exposed;
                exposed.m_Node = int32_t(node);
                exposed.m_Transform = &child;
                out.push_back(exposed);
                break;
            }
    }
}

// The local pose from the values (parts without a slot keep the rest pose), node 0 the
// accumulated root, then the world pose.
void PoseFromValues(const AnimatorSkeletonPose& pose, const ValueArray& values, const xform& root,
                    Rig::SkeletonPose& local, Rig::SkeletonPose& global)
{
    const AvatarConstant& avatar = *pose.m_Avatar;
    const Rig::Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    const Rig::SkeletonPose* base = pose.m_HumanAvatarPose != nullptr ? pose.m_HumanAvatarPose : AvatarRestPose(avatar);
    const BlobArray<int32_t>& humanNodes = avatar.m_HumanSkeletonReverseIndexArray;
    for (uint32_t node = 1; node < skeleton.m_Count; ++node)
    {
        // A missing or shorter base pose leaves the node at xform{}, and the values below then
        // replace single parts of it.
        xform x = base != nullptr && node < base->m_X.count ? base->m_X[node] : xform{};
        // A human bone keeps what retargeting and IK made of it.
        const bool human = pose.m_HumanAvatarPose != nullptr && node < humanNodes.count && humanNodes[node] != -1;
        // For a human bone the condition fails at once and no part is replaced. Otherwise, slots
        // of -1, 3 and -1 give the node rotation value 3 and leave position and scale from the
        // base.
        for (uint32_t part = 0; part < kSkeletonPoseParts && !human; ++part)
        {
            const int32_t slot = pose.m_ValueIndices[node * kSkeletonPoseParts + part];
            // The cast is there only because SlotsOfPart takes a mutable array; the values are
            // just read.
            const BlobArray<float4>& slots = SlotsOfPart(const_cast<ValueArray&>(values), part);
            if (slot >= 0 && uint32_t(slot) < slots.count)
                SetPartOf(x, part, slots[uint32_t(slot)]);
        }
        local.m_X[node] = x;
    }
    // The loop starts at node 1, so values bound to node 0 are not used here. The root has to be
    // in place before the global pass, which carries it down to the other nodes.
    if (skeleton.m_Count > 0)
        local.m_X[0] = root;
    SkeletonPoseComputeGlobal(skeleton, local, global);
}

Matrix4x4f MatrixOf(const xform& x)
{
    // Blended rotations can drift from unit length, which would distort the matrix built from
    // them.
    const float4 q = NormalizeFast(x.q);
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return matrix;
}
} // namespace

// CreateAnimatorSkeletonPose dereferences the skeleton without a test, so this check has to pass
// before it is called.
bool AvatarHasSkeletonNodes(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() && avatar->m_AvatarSkeleton->m_Count > 0;
}

AnimatorSkeletonPose* CreateAnimatorSkeletonPose(const AvatarConstant& avatar, const AnimationSetBindings& bindings,
                                                 Transform& root, InstanceMemoryAllocator& allocator)
{
    const Rig::Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    std::vector<ExposedTransform> exposed;
    const uint32_t nameCount = avatar.m_SkeletonNameIDArray.count;
    Transform* avatarRoot = FindAvatarRootTransform(
        skeleton, nameCount > 0 ? &avatar.m_SkeletonNameIDArray[0] : nullptr, nameCount, root, false);
    // Without a matching avatar root, the children of the given root are searched instead. The
    // result is gathered in a vector first because its size is needed for the allocation below.
    FindExposedTransforms(avatar, avatarRoot != nullptr ? *avatarRoot : root, exposed);

    AnimatorSkeletonPose* pose = AllocateRecord<AnimatorSkeletonPose>(allocator);
    if (pose == nullptr)
        return nullptr;
    pose->m_Avatar = &avatar;
    pose->m_Local = CreateNodePose(skeleton.m_Count, allocator);
    pose->m_Global = CreateNodePose(skeleton.m_Count, allocator);
    // The chain stops at the first failure, and the members not reached keep their null defaults
    // for the destroy call. The slot table is filled with -1 here, as FindSkeletonNodeValueSlots
    // requires.
    const bool whole =
        pose->m_Local != nullptr && pose->m_Global != nullptr &&
        AllocateItems(pose->m_ValueIndices, skeleton.m_Count * kSkeletonPoseParts, int32_t(-1), allocator) &&
        AllocateItems(pose->m_Exposed, uint32_t(exposed.size()), ExposedTransform(), allocator);
    if (!whole)
    {
        DestroyAnimatorSkeletonPose(pose, allocator);
        return nullptr;
    }
    // Set only once the array exists, since the destroy loop relies on this count.
    pose->m_ExposedCount = uint32_t(exposed.size());
    for (uint32_t i = 0; i < pose->m_ExposedCount; ++i)
        pose->m_Exposed[i] = exposed[i];
    FindSkeletonNodeValueSlots(skeleton, bindings, pose->m_ValueIndices);
    return pose;
}

void FillSkeletonPoseDefaults(const AnimatorSkeletonPose& pose, ValueArray& defaults)
{
    // Without a rest pose the defaults are left untouched.
    if (const Rig::SkeletonPose* rest = AvatarRestPose(*pose.m_Avatar))
        NodeDefaultsFromPose(*rest, pose.m_ValueIndices, pose.m_Avatar->m_AvatarSkeleton->m_Count, defaults);
}

// Takes the pointer by reference and clears it, so a second call does nothing. m_HumanAvatarPose
// is not freed, as it belongs to the humanoid records.
void DestroyAnimatorSkeletonPose(AnimatorSkeletonPose*& pose, InstanceMemoryAllocator& allocator)
{
    if (pose == nullptr)
        return;
    DestroyNodePose(pose->m_Local, allocator);
    DestroyNodePose(pose->m_Global, allocator);
    allocator.Deallocate(pose->m_ValueIndices);
    if (pose->m_Exposed != nullptr)
    {
        // The items live in allocator memory, so their destructors are run by hand before it is
        // returned.
        for (uint32_t i = 0; i < pose->m_ExposedCount; ++i)
            pose->m_Exposed[i].~ExposedTransform();
        allocator.Deallocate(pose->m_Exposed);
    }
    pose->~AnimatorSkeletonPose();
    allocator.Deallocate(pose);
    pose = nullptr;
}

void ComputeAnimatorSkeletonPose(AnimatorSkeletonPose& pose, const ValueArray& values, AvatarMemory& memory)
{
    PoseFromValues(pose, values, memory.m_AvatarX, *pose.m_Local, *pose.m_Global);
    // Set last, because AnimatorSkeletonMatrices takes m_Global as finished once it sees the flag.
    memory.m_SkeletonPoseOutputReady = true;
}

void WriteExposedTransforms(const AnimatorSkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_ExposedCount; ++i)
    {
        const ExposedTransform& exposed = pose.m_Exposed[i];
        Transform* transform = exposed.m_Transform;
        if (transform == nullptr || exposed.m_Node < 0 || uint32_t(exposed.m_Node) >= pose.m_Global->m_X.count)
            continue;
        const xform& x = pose.m_Global->m_X[uint32_t(exposed.m_Node)];
        const float4 q = NormalizeFast(x.q);
        // Scale is not written. The transforms were collected as children of one parent, so while
        // they remain siblings, placing one does not move another and their order is free.
        transform->SetPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w));
    }
}

bool AnimatorSkeletonMatrices(const AnimatorSkeletonPose* pose, const ValueArray* values, const AvatarMemory* memory,
                              const int16_t* boneIndices, int boneCount, int rootIndex, Matrix4x4f* outBones,
                              Matrix4x4f& outRootInverse)
{
    if (pose == nullptr || values == nullptr || memory == nullptr)
        return false;
    const Rig::SkeletonPose* global = pose->m_Global;
    // Not evaluated since binding (or culled): a temporary pose of the current values, so that
    // no job writes the Animator's own records.
    std::vector<xform> local;
    // Declared outside the branch because global may point at worldPose, whose nodes lie in this
    // storage, until the last matrix is written.
    std::vector<xform> world;
    Rig::SkeletonPose localPose;
    Rig::SkeletonPose worldPose;
    if (!memory->m_SkeletonPoseOutputReady)
    {
        const uint32_t count = pose->m_Local->m_X.count;
        // Sized before data() is taken, since a later resize could move the nodes away from under
        // the poses.
        local.resize(count);
        world.resize(count);
        localPose.m_X.count = count;
        localPose.m_X.data.Set(local.data());
        worldPose.m_X.count = count;
        worldPose.m_X.data.Set(world.data());
        PoseFromValues(*pose, *values, memory->m_AvatarX, localPose, worldPose);
        global = &worldPose;
    }
    const uint32_t nodeCount = global->m_X.count;
    xform root;
    // An index such as -1, or one equal to nodeCount, leaves root at its default value.
    if (rootIndex >= 0 && uint32_t(rootIndex) < nodeCount)
        root = global->m_X[uint32_t(rootIndex)];
    outRootInverse = MatrixOf(XformInvMulNoScale(xform{}, root));
    for (int i = 0; i < boneCount; ++i)
    {
        // outBones needs room for boneCount matrices and keeps the order of boneIndices, so an
        // index of -1 still fills its own entry.
        const int16_t node = boneIndices[i];
        outBones[i] =
            node >= 0 && uint32_t(node) < nodeCount ? MatrixOf(global->m_X[uint32_t(node)]) : Matrix4x4f::identity;
    }
    return true;
}
