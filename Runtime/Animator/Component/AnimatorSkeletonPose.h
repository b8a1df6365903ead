#pragma once
// The skeleton pose of an Animator without its transform hierarchy: hierarchy optimisation
// removed the bone transforms, so the evaluated bones live only here, as the avatar skeleton's
// pose (local, then in world space with node 0 at the root the Animator accumulates). Skinned
// meshes take their matrices from the world pose (AnimatorSkinning.h) and the exposed
// transforms (the avatar root's direct children named like a skeleton node) are placed from it.
//
// Values reach a node through the controller's transform bindings: the k-th binding of a type
// reads the k-th value of that type, and a binding whose path hash is a node's ID drives that
// node's part. Parts no binding drives keep the avatar's default pose (the bones as they stood
// when it was built), and so do the values no layer writes, since no transform holds them. A
// humanoid's nodes start from its solved avatar pose instead, and its human bones keep it.
//
// Main thread, but for the skin-matrix jobs, which only read the world pose; the Animator waits
// for them (WaitForSkinning) before the pose is rebuilt or freed.
#include <cstdint>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/ObjectModel/PPtr.h"

class Matrix4x4f;
class InstanceMemoryAllocator;
class Transform;
struct AnimationSetBindings;
struct AvatarMemory;
struct ValueArray;

struct ExposedTransform
{
    int32_t m_Node = -1;
    PPtr<Transform> m_Transform; // a reference: a destroyed transform is skipped
};

struct AnimatorSkeletonPose
{
    const AvatarConstant* m_Avatar = nullptr; // owned by the avatar asset
    Rig::SkeletonPose* m_Local = nullptr;
    Rig::SkeletonPose* m_Global = nullptr; // world space; valid while the avatar memory's
                                           // m_SkeletonPoseOutputReady is set
    int32_t* m_ValueIndices = nullptr;     // three per node: position, rotation and scale slot, or -1
    ExposedTransform* m_Exposed = nullptr;
    uint32_t m_ExposedCount = 0;
    // A humanoid's avatar pose after retargeting and IK (its humanoid records', freed with them):
    // the base of every node, and the pose of the human nodes, which no value overrides.
    const Rig::SkeletonPose* m_HumanAvatarPose = nullptr;
};

// Per node of the skeleton its three value slots (position, rotation, scale; -1 for none): the
// k-th transform binding of a type is the k-th value of that type, and a binding whose path hash
// is a node's ID drives that node's part. indices holds 3 per node, set to -1 by the caller.
void FindSkeletonNodeValueSlots(const Rig::Skeleton& skeleton, const AnimationSetBindings& bindings, int32_t* indices);
// The pose a node's parts without a value take: the avatar's default pose (the bones as they
// stood when it was built). A generic avatar's configured pose is the identity in every node, so
// taking it would fold every bone no curve drives onto its parent.
const Rig::SkeletonPose* AvatarRestPose(const AvatarConstant& avatar);

// Whether an avatar's skeleton can be posed without transforms: it has nodes.
bool AvatarHasSkeletonNodes(const AvatarConstant* avatar);
// The pose records, the nodes' value slots of the bindings and the exposed transforms below the
// avatar root (found from root); null when an allocation fails. The avatar has skeleton nodes.
AnimatorSkeletonPose* CreateAnimatorSkeletonPose(const AvatarConstant& avatar, const AnimationSetBindings& bindings,
                                                 Transform& root, InstanceMemoryAllocator& allocator);
void DestroyAnimatorSkeletonPose(AnimatorSkeletonPose*& pose, InstanceMemoryAllocator& allocator);
// The node values' defaults: the avatar's default pose.
void FillSkeletonPoseDefaults(const AnimatorSkeletonPose& pose, ValueArray& defaults);

// The evaluated values into the local pose (node 0 the accumulated root), then the world pose;
// marks it ready (the memory's m_SkeletonPoseOutputReady).
void ComputeAnimatorSkeletonPose(AnimatorSkeletonPose& pose, const ValueArray& values, AvatarMemory& memory);
// The exposed transforms' world positions and rotations from the world pose.
void WriteExposedTransforms(const AnimatorSkeletonPose& pose);

// Matrices of the world pose: per bone the node's translation, normalised rotation and scale,
// and the inverse of the root node's translation and rotation (its scale left out). A pose
// that is not ready (not evaluated since the bindings were made) is computed into a temporary
// from the current values. False without a pose; indices outside the skeleton give identities.
bool AnimatorSkeletonMatrices(const AnimatorSkeletonPose* pose, const ValueArray* values, const AvatarMemory* memory,
                              const int16_t* boneIndices, int boneCount, int rootIndex, Matrix4x4f* outBones,
                              Matrix4x4f& outRootInverse);
