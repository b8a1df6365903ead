/*
 * Turns a humanoid's reference posture into the axes of its bones. HumanSetupAxes derives the
 * root, scale and local pose, then picks a child node and a factor for each present body bone and
 * hands them to SkeletonSetupAxes, which writes the result into the skeleton. HandSetupAxes feeds
 * the same function from a list of finger nodes. The human's skeleton, bone nodes and masses are
 * read here, so they must be filled in first; HumanSetupColliders reads the axis lengths and has
 * to run afterwards.
 */
#include "Runtime/Animator/Human/HumanAxesSetup.h"
#include <cmath>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanBody.h"
#include "Runtime/Animator/Human/HumanBoneDescriptions.h"
#include "Runtime/Animator/Human/HumanBoneNumbering.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kPhalanxCount = 3;

float4 Direction(float x, float y, float z) { return float4{x, y, z, 0.0f}; }

// The main axis an axis code names (1 +X, -1 -X, 2 +Y, -2 -Y, 3 +Z, any other -Z).
float4 CodedAxis(int32_t code)
{
    switch (code)
    {
        case 1: return Direction(1, 0, 0);
        case -1: return Direction(-1, 0, 0);
        case 2: return Direction(0, 1, 0);
        case -2: return Direction(0, -1, 0);
        case 3: return Direction(0, 0, 1);
        // Code 0 would also end here, so SkeletonSetupAxes tests for 0 before it calls.
        default: return Direction(0, 0, -1);
    }
}
// The first present bone of the candidates, with its factor; -1 when none is.
struct ChildRule
{
    int bones[3];
    float factors[3];
};

// Per body bone, the child its axis is measured toward and the factor (a bone of -1 ends a list;
// the feet's factor is set from their height).
ChildRule ChildRuleOf(int bone)
{
    using namespace HumanTrait;
    switch (bone)
    {
        case kHips: return {{kSpine, -1, -1}, {1, 0, 0}};
        case kLeftUpperLeg: return {{kLeftLowerLeg, -1, -1}, {1, 0, 0}};
        case kRightUpperLeg: return {{kRightLowerLeg, -1, -1}, {1, 0, 0}};
        case kLeftLowerLeg: return {{kLeftFoot, -1, -1}, {1, 0, 0}};
        case kRightLowerLeg: return {{kRightFoot, -1, -1}, {1, 0, 0}};
        // Candidates go from nearest to farthest: without chest and neck the spine is measured
        // straight to the head.
        case kSpine: return {{kChest, kNeck, kHead}, {1, 1, 1}};
        case kChest: return {{kNeck, kHead, -1}, {1, 1, 0}};
        case kNeck: return {{kHead, -1, -1}, {1, 0, 0}};
        // The head is measured back to a bone below it, with a smaller share the farther that bone
        // is: a neck at distance 0.12 gives length 0.12, a chest at 0.3 gives 0.15.
        case kHead: return {{kNeck, kChest, kSpine}, {-1.0f, -0.5f, -0.25f}};
        case kLeftShoulder: return {{kLeftUpperArm, -1, -1}, {1, 0, 0}};
        case kRightShoulder: return {{kRightUpperArm, -1, -1}, {1, 0, 0}};
        case kLeftUpperArm: return {{kLeftLowerArm, -1, -1}, {1, 0, 0}};
        case kRightUpperArm: return {{kRightLowerArm, -1, -1}, {1, 0, 0}};
        case kLeftLowerArm: return {{kLeftHand, -1, -1}, {1, 0, 0}};
        case kRightLowerArm: return {{kRightHand, -1, -1}, {1, 0, 0}};
        case kLeftHand: return {{kLeftLowerArm, -1, -1}, {-0.5f, 0, 0}};
        case kRightHand: return {{kRightLowerArm, -1, -1}, {-0.5f, 0, 0}};
        case kLeftToes: return {{kLeftFoot, -1, -1}, {0.5f, 0, 0}};
        case kRightToes: return {{kRightFoot, -1, -1}, {0.5f, 0, 0}};
        // With no child the measured length is 1, so 0.1 becomes the length of eyes and jaw.
        default: return {{-1, -1, -1}, {0.1f, 0, 0}}; // feet, eyes, jaw
    }
}
} // namespace

void HumanSetupAxes(Rig::Human& human, const Rig::SkeletonPose& global)
{
    // Reset first, because HumanComputeBodyOrientation works relative to m_RootX.q and an old
    // rotation would stay in the result.
    human.m_RootX = xform();
    human.m_RootX.q = HumanComputeBodyOrientation(human, global);
    human.m_RootX.t = HumanComputeMassCenter(human, global);
    human.m_Scale = human.m_RootX.t.y;
    Rig::Skeleton& skeleton = *human.m_Skeleton;
    if (Rig::SkeletonPose* local = human.m_SkeletonPose.Get())
        SkeletonPoseComputeLocal(skeleton, global, *local);
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
    {
        const int node = HumanBoneNode(human, bone);
        if (node < 0)
            continue;
        const ChildRule rule = ChildRuleOf(bone);
        int32_t child = -1;
        float factor = rule.factors[0];
        // Stops at the first present candidate. If all are absent, factor holds the last one tried
        // and is replaced below.
        for (int i = 0; i < 3 && rule.bones[i] != -1 && child == -1; ++i)
        {
            child = HumanBoneNode(human, rule.bones[i]);
            factor = rule.factors[i];
        }
        // The ground is taken to be y = 0: a foot node at height 0.1 gets factor -0.1 and so
        // length 0.1. Its direction comes from the description's axis code.
        if (bone == HumanTrait::kLeftFoot || bone == HumanTrait::kRightFoot)
        {
            child = -1;
            factor = -global.m_X[uint32_t(node)].t.y;
        }
        else if (child == -1)
        {
            // A hand without a forearm node gets 1 here, not its -0.5, which is a share of a
            // distance that was not measured.
            factor = rule.bones[0] == -1 ? rule.factors[0] : 1.0f;
        }
        // left is true for both sides, since the body table has separate rows for left and right
        // bones.
        SkeletonSetupAxes(skeleton, global, *GetHumanBoneDescription(bone), node, child, true, factor);
    }
}

void SkeletonSetupAxes(Rig::Skeleton& skeleton, const Rig::SkeletonPose& global,
                       const HumanBoneDescription& description, int32_t node, int32_t child, bool left, float factor)
{
    Rig::Axes* axes = SkeletonNodeAxes(&skeleton, node);
    if (axes == nullptr)
        return;
    const float4 toRadians{kDegreesToRadians, kDegreesToRadians, kDegreesToRadians, 0.0f};
    axes->m_Limit.m_Min = description.minimum * toRadians;
    axes->m_Limit.m_Max = description.maximum * toRadians;
    const float4 sign{description.signs.x, description.signs.y, description.signs.z, 1.0f};
    axes->m_Sgn = left ? sign : sign * float4{-1.0f, 1.0f, -1.0f, -1.0f};
    axes->m_Type = uint32_t(description.axesType);
    axes->m_Length = 1.0f;
    float4 adjustment = description.adjustment;
    // Negating w inverts the rotation: (x, y, z, -w) and (-x, -y, -z, w) turn the same way.
    if (!left)
        adjustment.w = -adjustment.w;

    const float4 reference{description.referenceAxis.x, description.referenceAxis.y, description.referenceAxis.z, 0.0f};
    float4 x = Direction(1, 0, 0);
    float4 y = Direction(0, 1, 0);
    float4 z = Direction(0, 0, 1);
    if (child >= 0 && uint32_t(child) < global.m_X.count)
    {
        const float4 v = global.m_X[uint32_t(child)].t - global.m_X[uint32_t(node)].t;
        const float4 along{v.x, v.y, v.z, 0.0f};
        x = NormalizeFast(along * factor);
        // The reference axis settles the roll about x and must not be parallel to it. A left arm
        // along -X with reference +Z gives y = -Y and z = +Z.
        y = NormalizeFast(Cross3(reference, x));
        z = Cross3(x, y);
        axes->m_Length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
    }
    // Comes after the length is measured, so a coded axis replaces the direction but keeps the
    // distance to the child.
    if (description.axisCode != 0)
    {
        x = CodedAxis(description.axisCode);
        y = NormalizeFast(Cross3(reference, x));
        z = Cross3(x, y);
    }
    // The factor's sign matters only for the direction: a forearm of 0.26 with factor -0.5 gives
    // the hand 0.13.
    axes->m_Length = float(std::fabs(double(factor)) * double(axes->m_Length));

    // The columns are passed z first, as in HumanComputeBodyOrientation, so x = +X, y = +Y, z = +Z
    // gives the identity.
    const float4 frame = MatrixColumnsToQuaternion(z, y, x);
    const float4& nodeRotation = global.m_X[uint32_t(node)].q;
    axes->m_PostQ = NormalizeFast(QuaternionMul(QuaternionConjugate(nodeRotation), frame));
    const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
    const float4 parentRotation = parent >= 0 ? global.m_X[uint32_t(parent)].q : float4{0.0f, 0.0f, 0.0f, 1.0f};
    // The adjustment turns the frame in global space before it is brought into the parent's. It is
    // not of unit length, so the normalizing is needed. With an identity adjustment, m_PreQ times
    // the conjugate of m_PostQ is the node's local rotation in the reference pose.
    axes->m_PreQ = NormalizeFast(QuaternionMul(QuaternionMul(QuaternionConjugate(parentRotation), adjustment), frame));
}

void HandSetupAxes(const int32_t* handBoneIndex, const Rig::SkeletonPose& global, Rig::Skeleton& skeleton, bool left)
{
    for (int f = 0; f < HumanTrait::kFingerBoneCount; ++f)
    {
        const int32_t node = handBoneIndex[f];
        if (node == -1)
            continue;
        const int phalanx = f % kPhalanxCount;
        int32_t child = -1;
        float factor = 1.0f;
        // The phalanx test keeps f + 1 inside the finger and the array: f = 14 is a distal bone
        // and never reads entry 15.
        if (phalanx < kPhalanxCount - 1 && handBoneIndex[f + 1] != -1)
        {
            child = handBoneIndex[f + 1];
        }
        else if (phalanx > 0 && handBoneIndex[f - 1] != -1)
        {
            // A fingertip has no further node, so it gets three quarters of the previous segment's
            // length and points on from it.
            child = handBoneIndex[f - 1];
            factor = -0.75f;
        }
        // Both hands use the left block's descriptions; the left flag does the mirroring.
        SkeletonSetupAxes(skeleton, global, *GetHumanBoneDescription(HumanTrait::kLeftFingerBoneStart + f), node, child,
                          left, factor);
    }
}
