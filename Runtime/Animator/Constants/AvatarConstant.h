#pragma once
// The compiled avatar: a character rig's skeleton (nodes with parents, path-hash IDs and
// rotation axes), its configured and default local poses, the nodes' name IDs, and for a
// humanoid rig the human description (human skeleton and pose, hands, handles, colliders, the
// body bones' nodes and mass shares, the retargeting parameters) with the index maps between the
// human and the avatar skeleton; for a generic rig the root-motion bone with its own skeleton.
// One graph of plain records joined by offset pointers, read into the avatar's own
// AnimationMemoryList (the transfer's user data) and shared read-only by its Animators.
//
// Invariants of a usable constant (AvatarConstantIsValid): in every skeleton a node's parent is
// -1 or a node before it and its axes index lies inside the axes; a pose holds a transform for
// every node of its skeleton (the root-motion skeleton's pose may be missing or empty); every stored index (body bones,
// finger bones, colliders, the maps between the skeletons, the root-motion bone) is -1 or inside what it indexes. A
// constant is human when m_Human is set and its skeleton has a node (IsHumanAvatarConstant).
//
// Stored forms: each record under its own type name, members in declaration order (a count
// member is not stored: its array carries it); "AvatarConstant" version 3. After a type-tree
// read, a version-1 constant with a root-motion bone gets its root-motion skeleton (a copy of the
// avatar skeleton, its pose and the identity map) and a version-2 human constant its reverse
// index map. A skeleton's nodes and IDs share one count: a reader keeps the smaller of the two
// stored arrays. Older data named the avatar skeleton and pose "m_Skeleton" and
// "m_SkeletonPose" (RegisterAvatarConstantNameConversions).
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

constexpr uint32_t kNoAvatarIndex = 0xFFFFFFFFu;
constexpr int kHumanBodyBoneCount = 24;
constexpr int kHandBoneCount = 15;

#define AVATAR_RECORD(Name) \
    static const char* GetTypeString() { return #Name; } \
    static constexpr bool MightContainPPtr() { return false; } \
    template<class TransferFunction> void Transfer(TransferFunction& transfer)

// The records of a rig, under their stored type names ("Node", "Skeleton", "Collider", ...).
namespace Rig
{
struct Node
{
    AVATAR_RECORD(Node);
    int32_t m_ParentId = -1; // a node before this one, or -1 for a root
    int32_t m_AxesId = -1;   // into the skeleton's axes, or -1
};

struct Limit
{
    AVATAR_RECORD(Limit);
    float4 m_Min; // radians per axis x, y, z
    float4 m_Max;
};

// How a bone's rotation splits into the three angles of its muscles.
enum AxesType : uint32_t
{
    kAxesSwingRoll = 1, // swing × roll, half-angle tangents
    kAxesRollSwing = 2, // roll × swing, half-angle tangents
    kAxesEuler = 3,
};

struct Axes
{
    AVATAR_RECORD(Axes);
    float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    Limit m_Limit{float4{1.0f, 1.0f, 1.0f, 1.0f}, float4{-1.0f, -1.0f, -1.0f, -1.0f}}; // inverted until set
    float m_Length = 1.0f;
    uint32_t m_Type = kAxesEuler;
};

struct Skeleton
{
    AVATAR_RECORD(Skeleton);
    uint32_t m_Count = 0; // nodes and IDs
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID; // path hashes
    BlobArray<Axes> m_AxesArray;
};

struct SkeletonPose
{
    AVATAR_RECORD(SkeletonPose);
    BlobArray<xform> m_X; // one local transform per node of its skeleton
};

struct Hand
{
    AVATAR_RECORD(Hand);
    Hand();
    int32_t m_HandBoneIndex[kHandBoneCount]; // human-skeleton node of each finger bone, or -1
};

struct Handle
{
    AVATAR_RECORD(Handle);
    xform m_X;
    uint32_t m_ParentHumanIndex = kNoAvatarIndex; // the body bone that carries it
    uint32_t m_ID = kNoAvatarIndex;
};

struct Collider
{
    AVATAR_RECORD(Collider);
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f; // degrees
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;
};

struct Human
{
    AVATAR_RECORD(Human);
    Human();
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    BlobArray<Handle> m_Handles;
    BlobArray<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kHumanBodyBoneCount]; // human-skeleton node of each body bone, or -1
    float m_HumanBoneMass[kHumanBodyBoneCount];    // shares of the total mass
    int32_t m_ColliderIndex[kHumanBodyBoneCount];  // into the colliders, or -1
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
};
} // namespace Rig

struct AvatarConstant
{
    AVATAR_RECORD(AvatarConstant);
    OffsetPtr<Rig::Skeleton> m_AvatarSkeleton;
    OffsetPtr<Rig::SkeletonPose> m_AvatarSkeletonPose; // configured local pose
    OffsetPtr<Rig::SkeletonPose> m_DefaultPose;
    BlobArray<uint32_t> m_SkeletonNameIDArray;           // CRC-32 of each node's name
    OffsetPtr<Rig::Human> m_Human;                       // null for a generic rig
    BlobArray<int32_t> m_HumanSkeletonIndexArray;        // per human node: its avatar node, or -1
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray; // per avatar node: its human node, or -1
    int32_t m_RootMotionBoneIndex = -1;                  // avatar node of a generic rig's root motion
    xform m_RootMotionBoneX;
    OffsetPtr<Rig::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<Rig::SkeletonPose> m_RootMotionSkeletonPose;
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray; // per root-motion node: its avatar node
};

#undef AVATAR_RECORD

// A node count of a skeleton that may be missing (0).
inline uint32_t SkeletonNodeCount(const Rig::Skeleton* skeleton) { return skeleton != nullptr ? skeleton->m_Count : 0; }
// m_Human set and its skeleton holding a node.
bool IsHumanAvatarConstant(const AvatarConstant& constant);
// Whether a constant read from data can be evaluated (the invariants above). A failing constant
// binds no Animator.
bool AvatarConstantIsValid(const AvatarConstant& constant);
// The default body-bone mass shares: the default masses (hips 12, chest 24, ...) over their sum.
void GetDefaultHumanBoneMasses(float (&masses)[kHumanBodyBoneCount]);

// Lets type-tree reading accept the older member names of the avatar constant.
void RegisterAvatarConstantNameConversions();
