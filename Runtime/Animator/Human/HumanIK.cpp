/*
 * Bends a pose toward look-at and limb goals by editing local rotations, with the global pose as
 * the working copy that positions are measured in. An edit leaves the global transforms below it
 * out of date, so the steps alternate between turning a bone and recomputing the chain that is
 * read next. The look-at runs first because it moves the spine that carries the arms. Position and
 * hint goals follow limb by limb, and end rotations come last, once the limbs above them have
 * settled.
 */
#include "Runtime/Animator/Human/HumanIK.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/PolynomialTrig.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/SkeletonChains.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

using namespace HumanTrait;

namespace
{
// The sine and cosine helpers take turns, not radians: π times this is 0.5.
constexpr float kIKInverseTwoPi = 0.159154937f;
constexpr float kIKDegreesToRadians = 0.017453292f;
// Share of the limb's length by which the middle joint must stand off the top-to-end line before a
// hint acts.
constexpr float kHintFactor = 0.05f;
// In degrees; a smaller twist of the end bone is left where it is.
constexpr float kTwistTolerance = 0.05f;

struct Limb
{
    // The end bone comes first, then top and middle; the rows of kLimbs rely on this order and are
    // indexed by goal.
    int end, top, middle;
};
const Limb kLimbs[kGoalCount] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm},
    {kRightHand, kRightUpperArm, kRightLowerArm},
};

float Length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float IKClamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
float4 IKClamp01(const float4& v) { return {IKClamp01(v.x), IKClamp01(v.y), IKClamp01(v.z), IKClamp01(v.w)}; }

// One solve's records and the notation of its steps.
struct Solver
{
    // The poses are held by reference, so the const methods below still write to them.
    const Rig::Human& human;
    const Rig::Skeleton& skeleton;
    Rig::SkeletonPose& local;
    Rig::SkeletonPose& global;

    int32_t Node(int bone) const { return human.m_HumanBoneIndex[bone]; }
    bool Has(int bone) const { return Node(bone) >= 0; }
    // G and L index with the bone's node unchecked, so an optional bone needs Has first.
    xform& G(int bone) const { return global.m_X[uint32_t(Node(bone))]; }
    xform& L(int bone) const { return local.m_X[uint32_t(Node(bone))]; }
    // The rotation of the bone's axes frame in the global pose.
    float4 AxesRotation(int bone) const
    {
        const Rig::Axes* axes = SkeletonNodeAxes(&skeleton, Node(bone));
        const float4 q = G(bone).q;
        return axes != nullptr ? NormalizeFast(QuaternionMul(q, axes->m_PostQ)) : q;
    }
    float4 FromAxesRotation(int bone, const float4& q) const
    {
        // Inverse of AxesRotation: multiplying by the conjugate of m_PostQ takes an axes-frame
        // rotation back to the bone's own.
        const Rig::Axes* axes = SkeletonNodeAxes(&skeleton, Node(bone));
        return axes != nullptr ? NormalizeFast(QuaternionMul(q, QuaternionConjugate(axes->m_PostQ))) : q;
    }
    // The rotation r applied to the bone in the global frame, and its local updated.
    void Apply(int bone, const float4& r) const
    {
        // Multiplying r on the left turns the bone in the global frame. The local rotation is then
        // derived against the parent's global one, which must be current; bones below keep their
        // old global transforms until Recompute.
        G(bone).q = NormalizeFast(QuaternionMul(r, G(bone).q));
        UpdateLocal(bone);
    }
    void UpdateLocal(int bone) const
    {
        SkeletonPoseComputeLocalRotationChain(skeleton, global, local, Node(bone), Node(bone));
    }
    void Recompute(int from, int to) const
    {
        // The callee takes the lower node first, the reverse of this method's own order.
        SkeletonPoseComputeGlobalChain(skeleton, local, global, Node(to), Node(from));
    }

    // The head's position, or with both eyes the eyes' rest midpoint carried by the head.
    float4 LookOrigin() const
    {
        if (!Has(kLeftEye) || !Has(kRightEye))
            return G(kHead).t;
        const Rig::SkeletonPose& rest = *human.m_SkeletonPose;
        const float4 middle = (rest.m_X[uint32_t(Node(kLeftEye))].t + rest.m_X[uint32_t(Node(kRightEye))].t) * 0.5f;
        return XformMulVec(G(kHead), middle);
    }
};

float4 AxisAngleRotation(const float4& axis, float angle)
{
    // The axis must be of unit length. A 60° angle gives 0.0833 turns, hence a sine of 0.5 and a
    // cosine of 0.866.
    const float turns = 0.5f * angle * kIKInverseTwoPi;
    const float s = SineOfTurns(turns);
    return {axis.x * s, axis.y * s, axis.z * s, CosineOfTurns(turns)};
}

void SolveLookAt(const Solver& s, const HumanPose& pose)
{
    const float4 w = IKClamp01(pose.m_LookAtWeight);
    const float clamp = w.x, body = w.y, head = w.z, eyes = w.w;
    float4 target = pose.m_LookAtPosition;
    const float4 up{0, 1, 0, 0};

    if (clamp > 0.0f)
    {
        // Pulls the target toward the point straight ahead of the face, at the same distance, when
        // it lies too far round. The allowed turn is (1 - clamp) · 180°: 90° at 0.5 and none at 1,
        // where the target ends up straight ahead.
        const float4 origin = s.LookOrigin();
        const float4 d = target - origin;
        const float4 forward = QuaternionRotate(s.AxesRotation(kHead), float4{0, -Length3(d), 0, 0});
        float4 q = NormalizeFast(QuaternionFromTo(d, forward));
        q = ClampRotationAngle(q, (1.0f - clamp) * 180.0f * kIKDegreesToRadians);
        const float4 turned = QuaternionRotate(q, forward);
        target = float4{origin.x + turned.x, origin.y + turned.y, origin.z + turned.z, target.w};
    }
    if (body > 0.0f)
    {
        // With a chest the spine takes half the weight and the chest then works at the full weight
        // on the aim error that is left. Without one the spine does it all.
        const bool chest = s.Has(kChest);
        s.Apply(kSpine,
                LookAtRotation(s.G(kSpine), s.G(kHead).t, s.AxesRotation(kHead), up, target, chest ? body / 2 : body));
        if (chest)
        {
            // The spine's turn moved the chest and the head, and the chest's aim is measured from
            // both.
            s.Recompute(kSpine, kHead);
            s.Apply(kChest, LookAtRotation(s.G(kChest), s.G(kHead).t, s.AxesRotation(kHead), up, target, body));
        }
    }
    if (head > 0.0f)
    {
        s.Recompute(kSpine, kHead);
        if (s.Has(kNeck))
            s.Apply(kNeck, LookAtRotation(s.G(kNeck), s.LookOrigin(), s.AxesRotation(kHead), up, target, head / 2));
        // Turning the head also moves the point between the eyes, so the aim is measured again on
        // each pass. The squared weight keeps partial settings gentle: at 0.5 each pass closes
        // about a quarter of the gap, some 58 % after three.
        for (int i = 0; i < 3; ++i)
        {
            s.Apply(kHead, LookAtRotation(s.G(kHead), s.LookOrigin(), s.AxesRotation(kHead), up, target, head * head));
            s.Recompute(kHead, kHead);
        }
    }
    if (eyes > 0.0f)
    {
        for (int eye : {int(kLeftEye), int(kRightEye)})
        {
            if (!s.Has(eye))
                continue;
            // The eyes hang from bones the earlier steps turned, so the chain is refreshed down to
            // each eye. Each one aims from its own position along +X of its axes frame.
            s.Recompute(kSpine, eye);
            s.Apply(eye, LookAtRotation(s.G(eye), s.G(eye).t, s.AxesRotation(eye), float4{-1, 0, 0, 0}, target, eyes));
        }
    }
}
} // namespace

bool HumanIKIsActive(const HumanPose& pose)
{
    // A clamp weight alone counts as active, although by itself it only shifts the target and
    // turns no bone.
    const float4& look = pose.m_LookAtWeight;
    if (look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f)
        return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f)
            return true;
    return false;
}

float4 LookAtRotation(const xform& bone, const float4& origin, const float4& axesRotation, const float4& dir,
                      const float4& target, float weight)
{
    // front is the point the face looks at now, at the target's distance. Both points are taken
    // relative to the bone's pivot instead of origin, because the turn happens about the pivot.
    // QuaternionFromTo is used with the destination first, so r carries front toward target.
    const float distance = Length3(target - origin);
    const float4 front = origin - QuaternionRotate(axesRotation, dir * distance);
    const float4 r = NormalizeFast(QuaternionFromTo(target - bone.t, front - bone.t));
    return QuaternionScaleAxes(r, float4{weight, weight, weight, weight});
}

float4 ClampRotationAngle(const float4& q, float maximum)
{
    // Compares half-angle cosines, so a smaller w means a larger turn.
    const float k = CosineOfTurns(0.5f * maximum * kIKInverseTwoPi);
    float4 n = NormalizeFast(q);
    // q and -q are the same rotation; the one with positive w describes the shorter way round.
    if (n.w < 0.0f)
        n = -n;
    if (!(n.w < k))
        return q;
    // Past the limit the turn fades back toward identity instead of staying at the limit: h is 0
    // at the limit and 1 at a half turn. With a 90° limit (k = 0.707) a 120° turn has w = 0.5 and
    // h = 0.293, and comes out at about 75°.
    const float h = (k - n.w) / k;
    return {(1.0f - h) * n.x, (1.0f - h) * n.y, (1.0f - h) * n.z, k + (1.0f - k) * h};
}

float TriangleAngle(float a, float b, float c)
{
    // Law of cosines: sides 3, 4 and 5 give 0, a right angle. A goal beyond reach gives less than
    // -1, clamped to a straight limb.
    float x = ((b * b + a * a) - c * c) / (b * a) / 2.0f;
    // Zero-length sides give 0/0, and std::max would hand the NaN through, so it is tested for
    // explicitly.
    x = std::isnan(x) ? -1.0f : std::max(x, -1.0f);
    x = std::min(x, 1.0f);
    const float s = ArcSineFast(std::fabs(x));
    return 1.5707964f - std::copysign(s, x);
}

float IKFastPow4(float x)
{
    // log2 of x = 2^e · m with m in [1, 2): e + a polynomial of f = m - 1.
    uint32_t bits = 0;
    // Splits the float into exponent and mantissa; the sign bit is ignored.
    std::memcpy(&bits, &x, sizeof bits);
    const int e = int((bits >> 23) & 0xFFu) - 127;
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m = 1.0f;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float f = m - 1.0f;
    const float log2x = float(e) + 1.4379071f * f + (0.19438113f * f - 0.6322882f) * f * f;
    // Four times the logarithm is the fourth power. For 0.5 the logarithm is -1 and the result
    // 2^-4 = 0.0625; for 0 the floor of -127 yields a tiny positive number, not exactly 0.
    const float y = std::max(log2x * 4.0f, -127.0f);
    const float whole = std::floor(y);
    const float r = y - whole;
    return std::ldexp(1.0f + 0.6822701f * r + 0.31772992f * r * r, int(whole));
}

void LimbStretch(const Rig::Human& human, int top, int middle, int end, const float4& goal, float stretch,
                 Rig::SkeletonPose& local, Rig::SkeletonPose& global)
{
    const Solver s{human, *human.m_Skeleton, local, global};
    const float upper = Length3(s.G(middle).t - s.G(top).t);
    const float lower = Length3(s.G(end).t - s.G(middle).t);
    // Distance to the goal as a fraction of the limb's full length.
    const float r = Length3(goal - s.G(top).t) / (upper + lower);
    if (!(1.0f - stretch < r))
        return;
    // Stretching eases in before the limb is straight. With stretch 0.05 it starts at r = 0.95; r
    // = 1 gives t = 0.5 and k = 1.0125, and from r = 1.05 on k stays at 1.05. Only local
    // translations change, so the caller must recompute the chain.
    const float t = IKClamp01((r - (1.0f - stretch)) / (2.0f * stretch));
    const float k = 1.0f + stretch * t * t;
    s.L(middle).t = s.L(middle).t * k;
    s.L(end).t = s.L(end).t * k;
}

void LimbSolve(const Rig::Human& human, int top, int middle, int end, const float4& goal, float weight,
               Rig::SkeletonPose& local, Rig::SkeletonPose& global)
{
    const Solver s{human, *human.m_Skeleton, local, global};
    // Kept to blend back toward when the weight is below 1.
    const float4 topRotation = s.L(top).q;
    const float4 middleRotation = s.L(middle).q;

    // Pre-bend: keep the twist, drop the side swing, bend to 90 %.
    const float4 dof = SkeletonGetDoF(s.skeleton, local, uint32_t(s.Node(middle))) * float4{1.0f, 0.0f, 0.9f, 0.0f};
    SkeletonSetDoF(s.skeleton, local, dof, uint32_t(s.Node(middle)));
    s.Recompute(middle, end);

    const float4 u = s.G(middle).t - s.G(top).t;
    const float4 v = s.G(end).t - s.G(middle).t;
    const float4 e = s.G(end).t - s.G(top).t;
    const float4 d = goal - s.G(top).t;
    const float current = TriangleAngle(Length3(u), Length3(v), Length3(e));
    const float wanted = TriangleAngle(Length3(u), Length3(v), Length3(d));
    const float4 normal = NormalizeFast(Cross3(u, v));
    // Turning about u × v by a positive angle closes the joint, hence current minus wanted: going
    // from 150° to 90° bends it 60° further.
    s.Apply(middle, AxisAngleRotation(normal, current - wanted));

    s.L(middle).q = QuaternionLerp(middleRotation, s.L(middle).q, float4{weight, weight, weight, weight});
    s.Recompute(middle, end);

    // The bent limb now has the right length but not the right direction, so the top bone swings
    // it onto d. The top joint itself has not moved, which keeps d valid.
    const float4 reached = s.G(end).t - s.G(top).t;
    s.Apply(top, NormalizeFast(QuaternionFromTo(d, reached)));
    // The top bone gives up its old rotation much faster than the middle one: at weight 0.5 only
    // 0.0625 of it stays. Only the local pose gets this blend, so global must be recomputed before
    // it is read.
    const float back = IKFastPow4(1.0f - weight);
    s.L(top).q = QuaternionLerp(s.L(top).q, topRotation, float4{back, back, back, back});
}

void LimbHint(const Rig::Human& human, int top, int middle, int end, const float4& hint, float weight,
              Rig::SkeletonPose& local, Rig::SkeletonPose& global, float factor)
{
    const Solver s{human, *human.m_Skeleton, local, global};
    const float4 origin = s.G(top).t;
    const float4 a = s.G(end).t - origin;
    const float aLength = Length3(a);
    if (!(aLength > 0.0f))
        return;
    const float4 o = a * (1.0f / aLength);
    const float4 m = s.G(middle).t - origin;
    // p and k are the offsets of the middle joint and of the hint from the top-to-end line. Both
    // are perpendicular to it, so turning p toward k rolls the limb about that line and leaves the
    // end in place.
    const float4 p = m - o * Dot3(m, o);
    const float4 h = hint - origin;
    const float4 k = h - o * Dot3(h, o);
    const float pLength = Length3(p);
    if (!(pLength > 0.0f) || !(Length3(k) > 0.0f))
        return;
    const float limb = float((double(Length3(m)) + double(Length3(s.G(end).t - s.G(middle).t))) * double(factor));
    if (!(pLength > limb))
        return;
    const float full = float(2.0 * double(limb));
    // A nearly straight limb has no clear bend side, so the effect fades in between one and two
    // times the threshold. With 1.0 of limb and factor 0.05, an offset of 0.075 gives a share of
    // 0.5.
    const float share = pLength > full ? 1.0f : 1.0f - (full - pLength) / (full - limb);
    float4 r = QuaternionFromTo(k, p);
    const float scale = share * weight;
    // Only the vector part is scaled and Apply normalises the rest, so the tangent of the half
    // angle scales: a 90° turn at 0.5 becomes about 53°.
    r = float4{r.x * scale, r.y * scale, r.z * scale, r.w};
    s.Apply(top, r);
}

void MoveTwistToParent(const Rig::Human& human, Rig::SkeletonPose& local, Rig::SkeletonPose& scratch, int middle,
                       int end, float toleranceDegrees)
{
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    const int32_t mid = human.m_HumanBoneIndex[middle];
    const int32_t last = human.m_HumanBoneIndex[end];
    const Rig::Axes* midAxes = SkeletonNodeAxes(&skeleton, mid);
    const Rig::Axes* endAxes = SkeletonNodeAxes(&skeleton, last);
    if (mid < 0 || last < 0 || midAxes == nullptr || endAxes == nullptr)
        return;
    const int32_t parent = skeleton.m_Node[uint32_t(mid)].m_ParentId;
    // With the parent at identity, scratch holds rotations relative to it, which is all the twist
    // needs.
    if (parent >= 0)
        scratch.m_X[uint32_t(parent)].q = float4{0, 0, 0, 1};
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, last, mid);
    const float4 midRotation = local.m_X[uint32_t(mid)].q;
    const float4 endRotation = scratch.m_X[uint32_t(last)].q;

    const float4 roll = QuaternionToZYRoll(QuaternionToAxesSpace(endRotation, *endAxes));
    // roll.x is the tangent of half the twist: 0.268 means 30°.
    const float twist = std::fabs(2.0f * std::atan(roll.x)) * 57.29578f;
    if (toleranceDegrees > twist)
        return;

    // With both bones at zero muscle values, d is the turn that brings the end bone to its wanted
    // rotation. The middle bone takes all of d, and aligning its main axis against the saved
    // rotation then leaves the roll as the change.
    local.m_X[uint32_t(mid)].q = AxesToQuaternion(float4{}, *midAxes);
    local.m_X[uint32_t(last)].q = AxesToQuaternion(float4{}, *endAxes);
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, last, mid);
    const float4 d = QuaternionMul(endRotation, QuaternionConjugate(scratch.m_X[uint32_t(last)].q));
    local.m_X[uint32_t(mid)].q = NormalizeFast(QuaternionMul(d, local.m_X[uint32_t(mid)].q));
    SkeletonAlignMainAxis(skeleton, midRotation, local.m_X[uint32_t(mid)].q, mid);

    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, last, mid);
    // The end bone's local rotation is derived again under the new middle one, so its overall
    // rotation is preserved.
    scratch.m_X[uint32_t(last)].q = endRotation;
    SkeletonPoseComputeLocalRotationChain(skeleton, scratch, local, last, last);
}

void HumanSetGoalRotation(const Rig::Human& human, const float4& rotation, int goal, Rig::SkeletonPose& local,
                          Rig::SkeletonPose& global, Rig::SkeletonPose& scratch)
{
    const Solver s{human, *human.m_Skeleton, local, global};
    const Limb& limb = kLimbs[goal];
    const int32_t parent = s.skeleton.m_Node[uint32_t(s.Node(limb.end))].m_ParentId;
    const float4 parentRotation = parent >= 0 ? global.m_X[uint32_t(parent)].q : float4{0, 0, 0, 1};
    // The parent's global rotation must be current here; rotation is the bone's own, not its axes
    // frame's.
    s.L(limb.end).q = NormalizeFast(QuaternionMul(QuaternionConjugate(parentRotation), rotation));
    MoveTwistToParent(human, local, scratch, limb.middle, limb.end, kTwistTolerance);
}

void HumanIKSolve(const Rig::Human& human, const HumanPose& pose, Rig::SkeletonPose& local, Rig::SkeletonPose& global,
                  Rig::SkeletonPose& scratch)
{
    const Solver s{human, *human.m_Skeleton, local, global};
    SolveLookAt(s, pose);

    for (int g = 0; g < kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const Limb& limb = kLimbs[g];
        if (goal.m_WeightT > 0.0f)
        {
            const float weight = std::min(goal.m_WeightT, 1.0f);
            s.Recompute(kHips, limb.end);
            const float4 end = s.G(limb.end).t;
            // The weighted goal only decides the stretch. LimbSolve gets the full goal because it
            // blends by weight itself.
            const float4 partial = end + (goal.m_X.t - end) * weight;
            const float stretch = weight * (g < 2 ? human.m_LegStretch : human.m_ArmStretch);
            LimbStretch(human, limb.top, limb.middle, limb.end, partial, stretch, local, global);
            s.Recompute(limb.top, limb.end);
            LimbSolve(human, limb.top, limb.middle, limb.end, goal.m_X.t, weight, local, global);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            const float weight = std::min(goal.m_HintWeightT, 1.0f);
            s.Recompute(limb.top, limb.end);
            LimbHint(human, limb.top, limb.middle, limb.end, goal.m_HintT, weight, local, global, kHintFactor);
        }
    }
    // A separate pass, since solving or hinting a limb afterwards would turn its end bone away
    // again.
    for (int g = 0; g < kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const float weight = std::min(goal.m_WeightR, 1.0f);
        const Limb& limb = kLimbs[g];
        s.Recompute(kHips, limb.end);
        // Goal rotations are in axes space, so the blend happens there and the result is converted
        // back to a bone rotation.
        const float4 a = QuaternionLerp(s.AxesRotation(limb.end), goal.m_X.q, float4{weight, weight, weight, weight});
        HumanSetGoalRotation(human, s.FromAxesRotation(limb.end, a), g, local, global, scratch);
    }
}
