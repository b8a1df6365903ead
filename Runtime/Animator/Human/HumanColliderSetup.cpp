/*
 * Gives each present body bone a collider sized from the character's own proportions. RowOf
 * supplies a row of factors per bone, and HumanSetupColliders multiplies them by the bone's axis
 * length, the shoulder width or the hip width, then copies type, motion types and limits across
 * unchanged. The axis lengths must already be set by HumanSetupAxes, and the collider array must
 * already have its size. Colliders are packed without gaps, and m_ColliderIndex maps a bone to its
 * entry.
 */
#include "Runtime/Animator/Human/HumanColliderSetup.h"
#include <cmath>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanBoneNumbering.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/Float4Operators.h"

using namespace HumanTrait;

namespace
{
// A kind of bone's collider: translation y and scale y, z as factors of L (the axis length), w
// (shoulder width) or h (hip width), and its type, motion types and limits.
enum Measure
{
    kOfLength,
    kOfShoulders,
    kOfHips,
    // The factor is used as it stands, multiplied by 1.
    kAbsolute,
};

// Rows are filled by position, so the order of these members must match the lists in RowOf. Scale
// y and z share one measure; translation y has its own.
struct ColliderRow
{
    float translationY;
    Measure translationMeasure;
    float scaleY, scaleZ;
    Measure scaleMeasure;
    uint32_t type;
    uint32_t motion[3];
    float limits[4]; // min x, max x, max y, max z
    bool centred;    // translation x 0 (the hips) instead of L / 2
    float scaleX;    // 0: L; else this factor of w (the head)
};

ColliderRow RowOf(int bone)
{
    switch (bone)
    {
        // The hips' box stays centred on its node in x, while the other bones' colliders reach
        // from the node along the bone.
        case kHips: return {0, kOfLength, 1, 1.5f, kOfHips, 1, {0, 0, 0}, {0, 0, 0, 0}, true, 0};
        case kLeftUpperLeg:
        case kRightUpperLeg:
            return {0, kOfLength, 0.175f, 0.175f, kOfLength, 4, {2, 2, 2}, {-70, 10, 45, 60}, false, 0};
        case kLeftLowerLeg:
        case kRightLowerLeg: return {0, kOfLength, 0.175f, 0.175f, kOfLength, 4, {2, 1, 2}, {0, 130, 0, 10}, false, 0};
        case kLeftFoot:
        case kRightFoot:
            // The shift down is a quarter of the y scale: with shoulders 0.4 apart, scale y is
            // 0.34 and the shift -0.085.
            return {-0.2125f, kOfShoulders, 0.85f, 0.4f, kOfShoulders, 1, {2, 2, 2}, {-45, 20, 30, 50}, false, 0};
        case kSpine: return {0, kOfLength, 0.8f, 1.2f, kOfHips, 2, {2, 2, 2}, {-7, 7, 7, 7}, false, 0};
        case kChest: return {0, kOfLength, 0.6f, 1.0f, kOfShoulders, 1, {2, 2, 2}, {-11, 11, 11, 11}, false, 0};
        case kNeck: return {0.1f, kOfLength, 0.33f, 0.33f, kOfLength, 2, {2, 2, 2}, {-10, 10, 20, 5}, false, 0};
        // The x scale is 0.6 of the shoulder width, but the x translation is still half the axis
        // length.
        case kHead: return {0.12f, kOfShoulders, 0.45f, 0.4f, kOfShoulders, 2, {2, 2, 2}, {-5, 8, 20, 10}, false, 0.6f};
        case kLeftShoulder:
        case kRightShoulder: return {0, kOfLength, 0.2f, 0.1f, kOfShoulders, 0, {0, 0, 0}, {0, 0, 0, 0}, false, 0};
        case kLeftUpperArm:
        case kRightUpperArm:
            return {0, kOfLength, 0.25f, 0.25f, kOfLength, 4, {2, 2, 2}, {-100, 100, 20, 45}, false, 0};
        // Only the lower arms need a row per side: their x ranges are mirrored, -130 to 0 on the
        // left and 0 to 130 on the right.
        case kLeftLowerArm: return {0, kOfLength, 0.25f, 0.25f, kOfLength, 4, {2, 1, 2}, {-130, 0, 5, 20}, false, 0};
        case kRightLowerArm: return {0, kOfLength, 0.25f, 0.25f, kOfLength, 4, {2, 1, 2}, {0, 130, 5, 20}, false, 0};
        case kLeftHand:
        case kRightHand: return {0, kOfLength, 0.2f, 0.5f, kOfLength, 1, {2, 2, 2}, {-30, 30, 40, 25}, false, 0};
        case kLeftToes:
        case kRightToes: return {-0.1f, kOfShoulders, 0.2f, 0.4f, kOfShoulders, 0, {0, 0, 0}, {0, 0, 0, 0}, false, 0};
        default: return {0, kOfLength, 1, 1, kAbsolute, 0, {0, 0, 0}, {0, 0, 0, 0}, false, 0}; // eyes, jaw
    }
}

float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// An absent bone, or a node outside the pose, gives the origin.
float4 PositionOf(const Rig::Human& human, const Rig::SkeletonPose& global, int bone)
{
    const int node = HumanBoneNode(human, bone);
    return node >= 0 && uint32_t(node) < global.m_X.count ? global.m_X[uint32_t(node)].t : float4{};
}
} // namespace

void HumanSetupColliders(Rig::Human& human, const Rig::SkeletonPose& global)
{
    // Both widths are measured once between left and right joints, before the loop, as rows of
    // several bones use them.
    const float hips = Distance(PositionOf(human, global, kLeftUpperLeg), PositionOf(human, global, kRightUpperLeg));
    const float shoulders =
        Distance(PositionOf(human, global, kLeftUpperArm), PositionOf(human, global, kRightUpperArm));
    uint32_t next = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        // Skipped bones use up no entry, so without a chest the neck moves up by one. Once the
        // array is full, the remaining bones get no collider and their m_ColliderIndex is left as
        // it was.
        if (HumanBoneNode(human, bone) < 0 || next >= human.m_ColliderArray.count)
            continue;
        const Rig::Axes* axes = HumanBoneAxes(human, bone);
        // A bone without axes counts as length 1.
        const float length = axes != nullptr ? axes->m_Length : 1.0f;
        const ColliderRow row = RowOf(bone);
        auto measure = [&](Measure m) {
            return m == kOfLength ? length : (m == kOfShoulders ? shoulders : (m == kOfHips ? hips : 1.0f));
        };
        Rig::Collider& collider = human.m_ColliderArray[next];
        collider.m_X = xform();
        // x runs along the bone. An upper leg of length 0.4 gets scale (0.4, 0.07, 0.07), and the
        // translation of 0.2 below puts the middle of the collider halfway down the bone.
        collider.m_X.s = float4{row.scaleX != 0.0f ? row.scaleX * shoulders : length,
                                row.scaleY * measure(row.scaleMeasure), row.scaleZ * measure(row.scaleMeasure), 1.0f};
        collider.m_X.t =
            float4{row.centred ? 0.0f : length * 0.5f, row.translationY * measure(row.translationMeasure), 0.0f, 0.0f};
        collider.m_Type = row.type;
        collider.m_XMotionType = row.motion[0];
        collider.m_YMotionType = row.motion[1];
        collider.m_ZMotionType = row.motion[2];
        // Only x has a minimum as well as a maximum; y and z each take a single limit.
        collider.m_MinLimitX = row.limits[0];
        collider.m_MaxLimitX = row.limits[1];
        collider.m_MaxLimitY = row.limits[2];
        collider.m_MaxLimitZ = row.limits[3];
        // The index is stored before next advances, so it names the entry just filled.
        human.m_ColliderIndex[bone] = int32_t(next++);
    }
}
