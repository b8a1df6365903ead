/*
 * Finds a humanoid's balance point and facing from bone positions in a global pose.
 * HumanComputeMassCenter walks the body bones and weighs the point HumanGetBoneMassPoint gives for
 * each, while HumanComputeBodyOrientation needs only the upper arms and upper legs. All three read
 * positions through the small Positions helper and change nothing. The orientation is relative to
 * the human's stored root rotation, so the caller decides what that holds beforehand.
 */
#include "Runtime/Animator/Human/HumanBody.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanBoneNumbering.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

using namespace HumanTrait;

namespace
{
constexpr float kThird = 0.333333343f;

// Looks up bone positions by bone number. It keeps references, so it must not outlive the human
// and the pose.
struct Positions
{
    const Rig::Human& human;
    const Rig::SkeletonPose& global;
    bool Has(int bone) const
    {
        const int node = HumanBoneNode(human, bone);
        return node >= 0 && uint32_t(node) < global.m_X.count;
    }
    float4 operator()(int bone) const
    {
        // An absent bone reads as the origin and would pull a mean toward it, so the spine and
        // chest cases test Has first.
        return Has(bone) ? global.m_X[uint32_t(HumanBoneNode(human, bone))].t : float4{};
    }
};
} // namespace

float4 HumanGetBoneMassPoint(const Rig::Human& human, const Rig::SkeletonPose& global, int bone)
{
    const Positions P{human, global};
    switch (bone)
    {
        case kHips: return (P(kLeftUpperLeg) + P(kRightUpperLeg) + P(kSpine)) * kThird;
        case kLeftUpperLeg: return (P(kLeftUpperLeg) + P(kLeftLowerLeg)) * 0.5f;
        case kRightUpperLeg: return (P(kRightUpperLeg) + P(kRightLowerLeg)) * 0.5f;
        case kLeftLowerLeg: return (P(kLeftLowerLeg) + P(kLeftFoot)) * 0.5f;
        case kRightLowerLeg: return (P(kRightLowerLeg) + P(kRightFoot)) * 0.5f;
        case kSpine:
            // The weights sum to 1 (0.45 + 0.45 + 0.1). With upper arms at height 1.4 and the
            // spine at 1.0 the point lies at 1.36.
            return P.Has(kChest) ? (P(kSpine) + P(kChest)) * 0.5f
                                 : (P(kLeftUpperArm) + P(kRightUpperArm)) * 0.45f + P(kSpine) * 0.1f;
        case kChest:
            // The four-point mean needs the neck and both shoulders; if one is absent, the upper
            // arms stand in for them.
            if (P.Has(kNeck) && P.Has(kLeftShoulder) && P.Has(kRightShoulder))
                return (P(kChest) + P(kNeck) + P(kLeftShoulder) + P(kRightShoulder)) * 0.25f;
            return (P(kLeftUpperArm) + P(kChest) + P(kRightUpperArm)) * kThird;
        case kNeck: return (P(kNeck) + P(kHead)) * 0.5f;
        case kLeftShoulder: return (P(kLeftShoulder) + P(kLeftUpperArm)) * 0.5f;
        case kRightShoulder: return (P(kRightShoulder) + P(kRightUpperArm)) * 0.5f;
        case kLeftUpperArm: return (P(kLeftUpperArm) + P(kLeftLowerArm)) * 0.5f;
        case kRightUpperArm: return (P(kRightUpperArm) + P(kRightLowerArm)) * 0.5f;
        case kLeftLowerArm: return (P(kLeftLowerArm) + P(kLeftHand)) * 0.5f;
        case kRightLowerArm: return (P(kRightLowerArm) + P(kRightHand)) * 0.5f;
        default: return P(bone);
    }
}

float4 HumanComputeMassCenter(const Rig::Human& human, const Rig::SkeletonPose& global)
{
    float4 sum{};
    float mass = 0.0f;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        // An absent bone adds to neither the sum nor the mass, so the remaining shares still give
        // a true mean: shares totalling 0.9 are divided by 0.9.
        if (HumanBoneNode(human, bone) < 0)
            continue;
        sum = sum + HumanGetBoneMassPoint(human, global, bone) * human.m_HumanBoneMass[bone];
        mass = float(double(mass) + double(human.m_HumanBoneMass[bone]));
    }
    // A total mass of zero returns the sum undivided, which avoids a division by zero.
    return mass != 0.0f ? float4{sum.x / mass, sum.y / mass, sum.z / mass, sum.w / mass} : sum;
}

float4 HumanComputeBodyOrientation(const Rig::Human& human, const Rig::SkeletonPose& global)
{
    const Positions P{human, global};
    const float4 up =
        NormalizeFast((P(kLeftUpperArm) + P(kRightUpperArm)) * 0.5f - (P(kLeftUpperLeg) + P(kRightUpperLeg)) * 0.5f);
    // Hip and shoulder lines are added before normalizing, so the wider one counts more and a
    // twist between them is averaged.
    const float4 right = NormalizeFast((P(kRightUpperLeg) - P(kLeftUpperLeg)) + (P(kRightUpperArm) - P(kLeftUpperArm)));
    const float4 forward = Cross3(right, up);
    // right need not be perpendicular to up in a leaning pose, so the sideways axis is rebuilt
    // from up and forward.
    const float4 across = Cross3(up, forward);
    const float4 body = MatrixColumnsToQuaternion(forward, up, across);
    // Removes the root's rotation; with an identity root this is the body's global orientation.
    return NormalizeFast(QuaternionMul(QuaternionConjugate(human.m_RootX.q), body));
}
