/*
 * Copies, combines, mirrors and blends human poses value by value, then turns muscle values into
 * joint rotations. Plain numbers are added or scaled, while the root and goal transforms are
 * composed or interpolated as rotations and translations. The masked operations share VisitMasked
 * and differ in what they do with selected and unselected parts. Goal weights, hints and the
 * look-at request are left untouched throughout. HumanApplyDoF skips absent bones, so their values
 * only count if HumanPoseFoldMissingDoF has moved them first.
 */
#include "Runtime/Animator/Human/HumanPose.h"
#include <utility>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/MotionBlend.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

using namespace HumanTrait;

namespace
{
constexpr uint32_t kPoseRootBit = 0;
constexpr uint32_t kPoseFirstMuscleBit = 1;
constexpr uint32_t kPoseFirstGoalBit = 53;
constexpr uint32_t kPoseLeftHandBit = 57;
constexpr uint32_t kPoseRightHandBit = 58;
// 58 - 31 = 27 low bits set, matching bits 32 to 58 of the mask.
constexpr uint32_t kFullWord1 = (1u << (kPoseRightHandBit - 31)) - 1u; // bits 32 to 58

const xform kIdentityX{};

bool IsFullMask(const HumanPoseMask& mask)
{
    // Bits above 58 are ignored.
    return mask.word0 == 0xFFFFFFFFu && (mask.word1 & kFullWord1) == kFullWord1;
}

// float(a + b·w) with the product and sum in double precision.
float MulAddDouble(float a, float b, float w) { return float(double(a) + double(b) * double(w)); }

// The mirrored rotation of the root (about the X axis, no normalisation).
float4 MirrorRotation(const float4& q) { return {q.x, -q.y, -q.z, q.w}; }

xform WeightX(const xform& x, float w)
{
    // Only translation and rotation are weighted; the scale keeps the default of a new xform.
    xform out;
    out.t = x.t * w;
    out.q = QuaternionWeight(x.q, w);
    return out;
}

template<class F> void ForEachHandValue(HumanPose& out, const HumanPose& in, F&& f)
{
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        f(out.m_LeftHandPose.m_DoFArray[i], in.m_LeftHandPose.m_DoFArray[i]);
        f(out.m_RightHandPose.m_DoFArray[i], in.m_RightHandPose.m_DoFArray[i]);
    }
}

template<class F> void ForEachValue(HumanPose& out, const HumanPose& in, F&& f)
{
    for (int i = 0; i < kBodyDoFCount; ++i)
        f(out.m_DoFArray[i], in.m_DoFArray[i]);
    ForEachHandValue(out, in, f);
}

// The muscle of every body bone's axes, made once.
struct BoneMuscles
{
    // A negative entry marks an axis that no muscle drives.
    int muscle[kBodyBoneCount][3];
    BoneMuscles()
    {
        for (int bone = 0; bone < kBodyBoneCount; ++bone)
            for (int axis = 0; axis < 3; ++axis)
                muscle[bone][axis] = MuscleFromBone(bone, axis);
    }
};

const BoneMuscles& GetBoneMuscles()
{
    // Built on the first call and shared by later ones; the language makes this initialisation
    // thread-safe.
    static const BoneMuscles table;
    return table;
}

// Visits the selected parts in the order muscles, hands, goals, root: values(out, in) for each
// value and transforms(out, in) for each transform; unselected ones go to reset functions.
template<class Value, class Transform, class ValueReset, class TransformReset>
void VisitMasked(HumanPose& out, const HumanPose& in, const HumanPoseMask& mask, Value&& value, Transform&& transform,
                 ValueReset&& valueReset, TransformReset&& transformReset)
{
    for (int k = 0; k < kBodyDoFCount; ++k)
    {
        if (HumanPoseMaskBit(mask, kPoseFirstMuscleBit + uint32_t(k)))
            value(out.m_DoFArray[k], in.m_DoFArray[k]);
        else
            valueReset(out.m_DoFArray[k]);
    }
    const std::pair<HandPose*, const HandPose*> hands[2] = {{&out.m_LeftHandPose, &in.m_LeftHandPose},
                                                            {&out.m_RightHandPose, &in.m_RightHandPose}};
    const uint32_t handBits[2] = {kPoseLeftHandBit, kPoseRightHandBit};
    for (int h = 0; h < 2; ++h)
    {
        // One bit selects a whole hand; single fingers cannot be masked.
        const bool selected = HumanPoseMaskBit(mask, handBits[h]);
        for (int i = 0; i < kHandDoFCount; ++i)
        {
            if (selected)
                value(hands[h].first->m_DoFArray[i], hands[h].second->m_DoFArray[i]);
            else
                valueReset(hands[h].first->m_DoFArray[i]);
        }
    }
    for (int g = 0; g < kGoalCount; ++g)
    {
        if (HumanPoseMaskBit(mask, kPoseFirstGoalBit + uint32_t(g)))
            transform(out.m_GoalArray[g].m_X, in.m_GoalArray[g].m_X);
        else
            transformReset(out.m_GoalArray[g].m_X);
    }
    if (HumanPoseMaskBit(mask, kPoseRootBit))
        transform(out.m_RootX, in.m_RootX);
    else
        transformReset(out.m_RootX);
}

// Passed as the reset functions when unselected parts must keep what the output already holds.
void KeepValue(float&) {}
void KeepTransform(xform&) {}
} // namespace

void HumanPoseClear(HumanPose& pose)
{
    // Resets transforms and muscle values only; the goals' weights and hints stay as they were.
    pose.m_RootX = kIdentityX;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = kIdentityX;
    for (float& value : pose.m_DoFArray)
        value = 0.0f;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.0f;
        pose.m_RightHandPose.m_DoFArray[i] = 0.0f;
    }
}

void HandPoseCopyDoF(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    // Hands count as muscles and are copied in both cases.
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        for (int g = 0; g < kGoalCount; ++g)
            destination.m_GoalArray[g].m_X = source.m_GoalArray[g].m_X;
    }
    for (int k = 0; k < kBodyDoFCount; ++k)
        destination.m_DoFArray[k] = source.m_DoFArray[k];
    HandPoseCopyDoF(source.m_LeftHandPose, destination.m_LeftHandPose);
    HandPoseCopyDoF(source.m_RightHandPose, destination.m_RightHandPose);
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // A shortcut with the same result as visiting with every bit set.
    if (IsFullMask(mask))
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    // Unselected parts are overwritten with zero or identity, not kept, unlike in the masked lerp
    // and add.
    VisitMasked(
        destination, source, mask, [](float& out, float in) { out = in; },
        [](xform& out, const xform& in) { out = in; }, [](float& out) { out = 0.0f; },
        [](xform& out) { out = kIdentityX; });
}

void HumanPoseAdd(HumanPose& output, const HumanPose& a, const HumanPose& b)
{
    for (int g = 0; g < kGoalCount; ++g)
        output.m_GoalArray[g].m_X = XformMul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int k = 0; k < kBodyDoFCount; ++k)
        output.m_DoFArray[k] = a.m_DoFArray[k] + b.m_DoFArray[k];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        output.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        output.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
    output.m_RootX = XformMul(a.m_RootX, b.m_RootX);
}

void HumanPoseSub(HumanPose& output, const HumanPose& a, const HumanPose& b)
{
    for (int g = 0; g < kGoalCount; ++g)
        output.m_GoalArray[g].m_X = XformInvMulNoScale(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    for (int k = 0; k < kBodyDoFCount; ++k)
        output.m_DoFArray[k] = a.m_DoFArray[k] - b.m_DoFArray[k];
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        output.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        output.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
    output.m_RootX = XformInvMulNoScale(a.m_RootX, b.m_RootX);
}

void HumanPoseWeight(HumanPose& output, const HumanPose& input, float weight)
{
    output.m_RootX = WeightX(input.m_RootX, weight);
    for (int g = 0; g < kGoalCount; ++g)
        output.m_GoalArray[g].m_X = WeightX(input.m_GoalArray[g].m_X, weight);
    // Scaling a muscle value toward 0 moves it toward the value HumanPoseClear sets.
    ForEachValue(output, input, [weight](float& out, float in) { out = in * weight; });
}

void HumanPoseMirror(HumanPose& pose)
{
    // The spine, chest, neck and head side and twist values, the eyes' in-out and the jaw's
    // left-right value flip; the legs and arms change sides.
    for (int k : {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17})
        pose.m_DoFArray[k] = -pose.m_DoFArray[k];
    // Values 18 to 25 and 26 to 33 are the two legs, 34 to 42 and 43 to 51 the two arms. They
    // trade places without a sign change, because the same value means the mirrored movement on
    // the other side.
    for (int k = 0; k < 8; ++k)
        std::swap(pose.m_DoFArray[18 + k], pose.m_DoFArray[26 + k]);
    for (int k = 0; k < 9; ++k)
        std::swap(pose.m_DoFArray[34 + k], pose.m_DoFArray[43 + k]);

    // Only the transforms trade sides; each goal's weights stay with its index.
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int g = 0; g < kGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        // The mirrored goal rotation needs a further half turn, about Y for the feet and about Z
        // for the hands, both written as quaternions with w = 0. The root below takes the plain
        // mirror without it.
        const float4 k = g < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
        x.t.x = -x.t.x;
        x.q = NormalizeFast(QuaternionMul(MirrorRotation(x.q), k));
    }
    pose.m_RootX.t.x = -pose.m_RootX.t.x;
    pose.m_RootX.q = MirrorRotation(pose.m_RootX.q);
    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
}

void HumanPoseBlend(HumanPose& output, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // The rotation starts at zero, not identity, because it is a running sum. The scale stays at 1
    // and is never accumulated. As output is cleared before the poses are read, it must not be one
    // of them.
    const xform zeroSum{float4{}, float4{}, float4{1, 1, 1, 1}};
    output.m_RootX = zeroSum;
    for (HumanGoal& goal : output.m_GoalArray)
        goal.m_X = zeroSum;
    // Output is passed as its own input only to reach every value; the second argument is unused.
    ForEachValue(output, output, [](float& out, float) { out = 0.0f; });

    auto accumulate = [](xform& sum, const xform& x, float w) {
        sum.t = sum.t + x.t * w;
        // q and -q are the same rotation, but adding opposite signs would cancel them, so each is
        // flipped to the side of the sum so far. For the first pose the sum is zero and the sign
        // stays.
        const float4 q = Dot4(x.q, sum.q) < 0.0f ? -x.q : x.q;
        sum.q = sum.q + q * w;
    };
    float total = 0.0f;
    for (uint32_t p = 0; p < count; ++p)
    {
        const HumanPose& pose = *poses[p];
        const float w = weights[p];
        total += w;
        // Values are not divided by the total weight: weights of 0.25 and 0.25 leave them at half
        // strength, while a total of 2 doubles them.
        ForEachValue(output, pose, [w](float& out, float in) { out = MulAddDouble(out, in, w); });
        accumulate(output.m_RootX, pose.m_RootX, w);
        for (int g = 0; g < kGoalCount; ++g)
            accumulate(output.m_GoalArray[g].m_X, pose.m_GoalArray[g].m_X, w);
    }
    // Weight missing from 1 goes to the identity rotation through its w component. A total of 0.5
    // leaves 0.5 for identity; a total of 1 or more leaves nothing.
    float rest = 1.0f - total;
    rest = rest < 0.0f ? 0.0f : (rest > 1.0f ? 1.0f : rest);
    auto finish = [rest](xform& x) {
        x.q.w += rest;
        x.q = NormalizeFast(x.q);
    };
    finish(output.m_RootX);
    for (HumanGoal& goal : output.m_GoalArray)
        finish(goal.m_X);
}

void HumanPoseLerpMasked(HumanPose& output, const HumanPose& input, float weight, const HumanPoseMask& mask)
{
    // Written as a negated test so that a NaN weight also leaves the output alone.
    if (!(weight > 0.0f))
        return;
    // At full weight the input is assigned directly, so it arrives exactly, without rounding from
    // the blend. This also covers weights above 1, which therefore never overshoot.
    const bool full = weight >= 1.0f;
    const float rest = 1.0f - weight;
    VisitMasked(
        output, input, mask,
        [&](float& out, float in) {
            out = full ? in : float(double(in) * double(weight) + double(out) * double(rest));
        },
        [&](xform& out, const xform& in) {
            if (full)
            {
                out = in;
                return;
            }
            const float4 w{weight, weight, weight, weight};
            out.t = out.t + (in.t - out.t) * weight;
            // The rotation is blended by QuaternionLerp, while translation and scale are blended
            // linearly.
            out.q = QuaternionLerp(out.q, in.q, w);
            out.s = out.s + (in.s - out.s) * weight;
        },
        KeepValue, KeepTransform);
}

void HumanPoseAddMasked(HumanPose& output, const HumanPose& input, float weight, const HumanPoseMask& mask)
{
    if (!(weight > 0.0f))
        return;
    // The weighted input is composed after the transform already there. Unlike in the lerp, a
    // weight above 1 is not capped and amplifies the input.
    VisitMasked(
        output, input, mask, [weight](float& out, float in) { out += in * weight; },
        [weight](xform& out, const xform& in) { out = XformMul(out, WeightX(in, weight)); }, KeepValue, KeepTransform);
}

void HumanPoseFoldMissingDoF(const Rig::Human& human, HumanPose& pose)
{
    float* v = pose.m_DoFArray;
    // Clearing the source keeps a second call from adding the same share again.
    auto moveOnto = [v](int to, int from) {
        v[to] += v[from];
        v[from] = 0.0f;
    };
    // Values 6 to 8 belong to the neck and 9 to 11 to the head, matched axis by axis.
    if (human.m_HumanBoneIndex[kNeck] < 0)
        for (int i = 0; i < 3; ++i)
            moveOnto(9 + i, 6 + i);
    // The chest's values 3 to 5 go onto the spine's 0 to 2. A chest value of 0.3 and a spine value
    // of 0.2 give 0.5; the sum is not limited.
    if (human.m_HumanBoneIndex[kChest] < 0)
        for (int i = 0; i < 3; ++i)
            moveOnto(0 + i, 3 + i);
    // A missing shoulder's share goes to the arm's down-up and front-back values.
    auto foldShoulder = [v](int arm, int shoulder) {
        // Only a fraction carries over: shoulder values of 0.4 and 0.4 add 0.06 to the arm's first
        // value and 0.1125 to its second.
        v[arm] = MulAddDouble(v[arm], v[shoulder], 0.15f);
        v[arm + 1] = MulAddDouble(v[arm + 1], v[shoulder + 1], 0.28125f);
        v[shoulder] = 0.0f;
        v[shoulder + 1] = 0.0f;
    };
    if (human.m_HumanBoneIndex[kLeftShoulder] < 0)
        foldShoulder(36, 34);
    if (human.m_HumanBoneIndex[kRightShoulder] < 0)
        foldShoulder(45, 43);
}

bool HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask) { return HumanPoseMaskBit(mask, kPoseFirstGoalBit); }
bool HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask) { return HumanPoseMaskBit(mask, kPoseFirstGoalBit + 1); }

void HumanApplyDoF(const Rig::Human& human, const HumanPose& pose, Rig::SkeletonPose& local)
{
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    const BoneMuscles& table = GetBoneMuscles();
    // The root and goal transforms are not read here; muscle values alone shape the joints.
    for (int bone = kLeftUpperLeg; bone <= kJaw; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node == -1)
            continue;
        float values[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const int muscle = table.muscle[bone][axis];
            // An axis without a muscle is passed as 0, so the bone's rotation is set from all
            // three values and nothing of its earlier pose is mixed in by this function.
            values[axis] = muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f;
        }
        SkeletonSetDoF(skeleton, local, float4{values[0], values[1], values[2], 0.0f}, uint32_t(node));
    }
    // Both the flag and the pointer are tested, since the hand data is dereferenced on the next
    // line.
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandApplyDoF(*human.m_LeftHand, skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandApplyDoF(*human.m_RightHand, skeleton, pose.m_RightHandPose, local);
}

void HandApplyDoF(const Rig::Hand& hand, const Rig::Skeleton& skeleton, const HandPose& handPose,
                  Rig::SkeletonPose& local)
{
    const float* v = handPose.m_DoFArray;
    for (int finger = 0; finger < 5; ++finger)
    {
        // Each finger has four values: the first joint's z and y angles, then one z value each for
        // the second and third joints. Finger 2 reads values 8 to 11, with value 9 going to y.
        const float4 phalanx[3] = {
            {0.0f, v[4 * finger + 1], v[4 * finger], 0.0f},
            {0.0f, 0.0f, v[4 * finger + 2], 0.0f},
            {0.0f, 0.0f, v[4 * finger + 3], 0.0f},
        };
        for (int j = 0; j < 3; ++j)
        {
            // Three entries per finger, so finger 2 uses entries 6 to 8. An absent joint is
            // skipped and its value is dropped, not passed to a neighbour.
            const int32_t node = hand.m_HandBoneIndex[3 * finger + j];
            if (node != -1)
                SkeletonSetDoF(skeleton, local, phalanx[j], uint32_t(node));
        }
    }
}
