// Humanoid poses in muscle space: masked copies, sums and differences, weights, mirroring,
// blends, masked interpolation and addition, the fold of absent bones' muscles, and muscle and
// finger values turned into bone rotations.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

using namespace HumanTrait;

namespace HumanPoseTest
{
// Scales the axis to unit length, so callers can pass any direction; an all-zero axis would divide
// by zero and give NaN. The angle is in radians and enters halved, as quaternions need: for an
// angle of 0.8, w is cos(0.4), about 0.921.
float4 AxisRotation(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    const float n = std::sqrt(x * x + y * y + z * z);
    return {x / n * s, y / n * s, z / n * s, std::cos(angle / 2)};
}

// A pose with every animated part set to distinct values.
HumanPose MakePose(float seed)
{
    HumanPose pose;
    // The three components differ in size or sign, so a swapped or wrongly negated component shows
    // up in a comparison. The scale is left at its default.
    pose.m_RootX.t = {seed, 2 * seed, -seed, 0};
    pose.m_RootX.q = AxisRotation(1, 2, 3, seed);
    for (int g = 0; g < kGoalCount; ++g)
    {
        // x and z depend on g, as does the rotation below, so a part read from the wrong goal
        // cannot match.
        pose.m_GoalArray[g].m_X.t = {seed + g, -seed, 0.5f * g, 0};
        pose.m_GoalArray[g].m_X.q = AxisRotation(float(g) + 1, 1, -1, 0.3f * seed + 0.1f * g);
    }
    // Counting from k + 1 keeps muscle 0 away from zero; otherwise a muscle that was reset would
    // look the same as one that was copied.
    for (int k = 0; k < kBodyDoFCount; ++k)
        pose.m_DoFArray[k] = seed * 0.01f * float(k + 1);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = seed * 0.02f * float(i + 1);
        // The opposite sign and the larger factor keep the right hand distinct from the left, so
        // mixing up the hands fails a test.
        pose.m_RightHandPose.m_DoFArray[i] = -seed * 0.03f * float(i + 1);
    }
    return pose;
}

// Builds a mask from bit numbers 0 to 63. Bit 0 is the root, bits 1 to 52 the body muscles (muscle
// k sits at bit k + 1), bits 53 to 56 the four goals, 57 the left hand and 58 the right hand. Bits
// from 32 up go into word1 after subtracting 32, so 55, goal 2, becomes bit 23 of word1.
HumanPoseMask MaskOf(std::initializer_list<int> bits)
{
    HumanPoseMask mask;
    for (int bit : bits)
        (bit < 32 ? mask.word0 : mask.word1) |= 1u << (bit % 32);
    return mask;
}

// Sets exactly the 59 bits in use, 0 to 58: all 32 of word0 and the low 27 of word1.
HumanPoseMask FullMask()
{
    HumanPoseMask mask;
    mask.word0 = 0xFFFFFFFFu;
    mask.word1 = 0x07FFFFFFu;
    return mask;
}

// Compares raw components, so q and -q count as different although they are the same rotation. A
// tolerance of 0 asks for equal values. In a failure message components 0 to 2 are the
// translation, 3 to 6 the rotation and 7 to 9 the scale; the w of translation and scale is not
// compared.
void ExpectNearX(const xform& a, const xform& b, float tolerance, const char* what)
{
    const float at[] = {a.t.x, a.t.y, a.t.z, a.q.x, a.q.y, a.q.z, a.q.w, a.s.x, a.s.y, a.s.z};
    const float bt[] = {b.t.x, b.t.y, b.t.z, b.q.x, b.q.y, b.q.z, b.q.w, b.s.x, b.s.y, b.s.z};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(at[i], bt[i], tolerance) << what << " component " << i;
}

// Relies on a default-built xform being the identity, and allows no rounding at all.
void ExpectIdentity(const xform& x, const char* what) { ExpectNearX(x, xform{}, 0.0f, what); }
} // namespace HumanPoseTest

using namespace HumanPoseTest;

// The destination starts from another seed than the source, so a part left over from before can be
// told from one that was copied and from one that was reset.
TEST(HumanPose, MaskedCopiesTakeTheSelectedPartsAndResetTheRest)
{
    const HumanPose source = MakePose(1.0f);
    // Bits 2 and 10: muscles 1 and 9; everything else reset.
    HumanPose destination = MakePose(3.0f);
    destination.m_LookAtWeight = {0.1f, 0.2f, 0.3f, 0.4f};
    HumanPoseCopyMasked(destination, source, MaskOf({2, 10}));
    for (int k = 0; k < kBodyDoFCount; ++k)
        EXPECT_EQ(destination.m_DoFArray[k], k == 1 || k == 9 ? source.m_DoFArray[k] : 0.0f) << k;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_EQ(destination.m_LeftHandPose.m_DoFArray[i], 0.0f);
        EXPECT_EQ(destination.m_RightHandPose.m_DoFArray[i], 0.0f);
    }
    for (const HumanGoal& goal : destination.m_GoalArray)
        ExpectIdentity(goal.m_X, "goal");
    ExpectIdentity(destination.m_RootX, "root");
    EXPECT_EQ(destination.m_LookAtWeight.w, 0.4f); // not an animated part

    // Root, a goal and the right hand alone.
    HumanPoseCopyMasked(destination, source, MaskOf({0, 55, 58}));
    // The same destination is used again, so this copy also has to clear what the previous one
    // selected. Bit 55 is goal 2 (53 + 2) and bit 58 the right hand; the left hand, bit 57, is not
    // selected.
    ExpectNearX(destination.m_RootX, source.m_RootX, 0.0f, "root");
    ExpectNearX(destination.m_GoalArray[2].m_X, source.m_GoalArray[2].m_X, 0.0f, "goal 2");
    ExpectIdentity(destination.m_GoalArray[1].m_X, "goal 1");
    EXPECT_EQ(destination.m_RightHandPose.m_DoFArray[7], source.m_RightHandPose.m_DoFArray[7]);
    EXPECT_EQ(destination.m_LeftHandPose.m_DoFArray[7], 0.0f);

    // The full mask (bits past 58 ignored) copies everything, muscles-only copies skip transforms.
    HumanPoseMask full = FullMask();
    // Sets bits 59 to 63, which stand for no part of the pose.
    full.word1 |= 0xF8000000u;
    HumanPoseCopyMasked(destination, source, full);
    for (int k = 0; k < kBodyDoFCount; ++k)
        EXPECT_EQ(destination.m_DoFArray[k], source.m_DoFArray[k]);
    ExpectNearX(destination.m_GoalArray[3].m_X, source.m_GoalArray[3].m_X, 0.0f, "goal 3");
    // Starts from a default pose, so an identity root here shows that the copy brought no
    // transform over, while body and finger values did arrive.
    HumanPose musclesOnly;
    HumanPoseCopy(musclesOnly, source, true);
    ExpectIdentity(musclesOnly.m_RootX, "muscles-only root");
    EXPECT_EQ(musclesOnly.m_LeftHandPose.m_DoFArray[19], source.m_LeftHandPose.m_DoFArray[19]);
    EXPECT_EQ(musclesOnly.m_DoFArray[51], source.m_DoFArray[51]);

    EXPECT_TRUE(HumanPoseMaskHasLeftFootGoal(MaskOf({53})));
    EXPECT_FALSE(HumanPoseMaskHasLeftFootGoal(MaskOf({54})));
    EXPECT_TRUE(HumanPoseMaskHasRightFootGoal(MaskOf({54})));
}

TEST(HumanPose, DifferencesSumsAndWeightsUndoEachOther)
{
    const HumanPose a = MakePose(0.8f);
    const HumanPose b = MakePose(-0.4f);
    HumanPose zero;
    HumanPoseSub(zero, a, a);
    // Rotations go through quaternion products and may miss the identity by rounding, hence the
    // tolerance; a muscle minus itself is exactly 0.
    ExpectNearX(zero.m_RootX, xform{}, 1e-6f, "a - a root");
    for (const HumanGoal& goal : zero.m_GoalArray)
        ExpectNearX(goal.m_X, xform{}, 1e-6f, "a - a goal");
    for (float v : zero.m_DoFArray)
        EXPECT_EQ(v, 0.0f);

    HumanPose difference, restored;
    HumanPoseSub(difference, a, b);
    // The base pose comes first and the difference second. The order matters because rotations do
    // not commute: the difference was taken relative to b, so it has to be applied on top of b.
    HumanPoseAdd(restored, b, difference);
    ExpectNearX(restored.m_RootX, a.m_RootX, 1e-5f, "b + (a - b) root");
    for (int g = 0; g < kGoalCount; ++g)
        ExpectNearX(restored.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X, 1e-5f, "b + (a - b) goal");
    for (int k = 0; k < kBodyDoFCount; ++k)
        EXPECT_NEAR(restored.m_DoFArray[k], a.m_DoFArray[k], 1e-6f);
    EXPECT_NEAR(restored.m_RightHandPose.m_DoFArray[4], a.m_RightHandPose.m_DoFArray[4], 1e-6f);

    struct Case
    {
        float weight;
        float angleShare; // of the root's rotation angle kept
    };
    const Case cases[] = {{1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        HumanPose weighted = a;
        // A scale other than 1 shows that weighting resets the scale instead of carrying it
        // through.
        weighted.m_RootX.s = {2, 2, 2, 1};
        // Source and destination are the same object, so this also requires the function to work
        // in place.
        HumanPoseWeight(weighted, weighted, c.weight);
        EXPECT_NEAR(weighted.m_RootX.t.y, a.m_RootX.t.y * c.weight, 1e-6f);
        // acos(w) is half the rotation angle: the root of MakePose(0.8) turns by 0.8, which gives
        // 0.4 at full weight. The min keeps a w rounded just above 1 from turning into NaN, and
        // the tolerance is wide because acos is very steep near 1.
        EXPECT_NEAR(std::acos(std::min(1.0f, weighted.m_RootX.q.w)), 0.4f * c.angleShare, 1e-3f);
        EXPECT_EQ(weighted.m_RootX.s.x, 1.0f);
        EXPECT_NEAR(weighted.m_DoFArray[10], a.m_DoFArray[10] * c.weight, 1e-7f);
    }
}

TEST(HumanPose, MirrorSwapsSidesAndTwiceGivesThePoseBack)
{
    const HumanPose original = MakePose(1.0f);
    HumanPose mirrored = original;
    HumanPoseMirror(mirrored);
    // Side and twist values of the column flip; the front-back values keep their sign.
    for (int k : {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17})
        EXPECT_EQ(mirrored.m_DoFArray[k], -original.m_DoFArray[k]) << k;
    // Together with the flipped list above, this covers each of the muscles 0 to 17 once.
    for (int k : {0, 3, 6, 9, 12, 14, 16})
        EXPECT_EQ(mirrored.m_DoFArray[k], original.m_DoFArray[k]) << k;
    struct Swap
    {
        // First muscle of each side and the number of muscles per side: 18 to 25 trade with 26 to
        // 33 for the legs, 34 to 42 with 43 to 51 for the arms. The values trade places without a
        // sign change.
        int left, right, count;
    };
    for (const Swap& s : {Swap{18, 26, 8}, Swap{34, 43, 9}})
        for (int i = 0; i < s.count; ++i)
        {
            EXPECT_EQ(mirrored.m_DoFArray[s.left + i], original.m_DoFArray[s.right + i]);
            EXPECT_EQ(mirrored.m_DoFArray[s.right + i], original.m_DoFArray[s.left + i]);
        }
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[3], original.m_RightHandPose.m_DoFArray[3]);
    // Goals trade places in pairs, 0 with 1 and 2 with 3. The mirror plane is x = 0, so the x of a
    // translation changes sign and y does not.
    EXPECT_EQ(mirrored.m_GoalArray[0].m_X.t.x, -original.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(mirrored.m_GoalArray[3].m_X.t.y, original.m_GoalArray[2].m_X.t.y);
    EXPECT_EQ(mirrored.m_RootX.t.x, -original.m_RootX.t.x);
    EXPECT_EQ(mirrored.m_RootX.q.y, -original.m_RootX.q.y);

    HumanPoseMirror(mirrored);
    // Negating a component twice restores it exactly, so the root is held to zero tolerance, while
    // the goals are allowed a little rounding.
    ExpectNearX(mirrored.m_RootX, original.m_RootX, 0.0f, "root");
    for (int g = 0; g < kGoalCount; ++g)
        ExpectNearX(mirrored.m_GoalArray[g].m_X, original.m_GoalArray[g].m_X, 1e-5f, "goal");
    for (int k = 0; k < kBodyDoFCount; ++k)
        EXPECT_EQ(mirrored.m_DoFArray[k], original.m_DoFArray[k]);
}

TEST(HumanPose, BlendsGiveTheMissingWeightToTheIdentity)
{
    const HumanPose a = MakePose(0.6f);
    const HumanPose b = MakePose(-0.9f);
    const HumanPose* poses[] = {&a, &b};
    struct Case
    {
        float wa, wb;
    };
    // The sums are below 1, exactly 1 and above 1. With 0.3 and 0.3 the identity gets the
    // remaining 0.4; with 1 and 1 it gets nothing, and translations and muscles are plain sums
    // that are not divided by the total weight, so t.y is 1.2 - 1.8 = -0.6.
    for (const Case& c : {Case{0.3f, 0.3f}, Case{0.25f, 0.75f}, Case{1.0f, 1.0f}})
    {
        const float weights[] = {c.wa, c.wb};
        // Filled with unrelated values first, because the blend has to overwrite its output rather
        // than add to it.
        HumanPose out = MakePose(5.0f);
        out.m_RootX.s = {3, 3, 3, 3};
        HumanPoseBlend(out, poses, weights, 2);
        // Expected from the blend's definition: sign-aligned sum, the rest on w, normalised.
        const float4 qa = a.m_RootX.q;
        // q and -q are the same rotation, but summing them with opposite signs would cancel them
        // out, so b is brought to a's side first.
        float4 qb = b.m_RootX.q;
        if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0)
            qb = float4{-qb.x, -qb.y, -qb.z, -qb.w};
        const float rest = std::max(0.0f, 1.0f - c.wa - c.wb);
        const float sum[] = {c.wa * qa.x + c.wb * qb.x, c.wa * qa.y + c.wb * qb.y, c.wa * qa.z + c.wb * qb.z,
                             c.wa * qa.w + c.wb * qb.w + rest};
        const float n = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2] + sum[3] * sum[3]);
        EXPECT_NEAR(out.m_RootX.q.x, sum[0] / n, 1e-5f);
        EXPECT_NEAR(out.m_RootX.q.w, sum[3] / n, 1e-5f);
        EXPECT_NEAR(out.m_RootX.t.y, c.wa * a.m_RootX.t.y + c.wb * b.m_RootX.t.y, 1e-6f);
        EXPECT_EQ(out.m_RootX.s.x, 1.0f);
        EXPECT_NEAR(out.m_DoFArray[20], c.wa * a.m_DoFArray[20] + c.wb * b.m_DoFArray[20], 1e-6f);
        EXPECT_NEAR(out.m_LeftHandPose.m_DoFArray[2],
                    c.wa * a.m_LeftHandPose.m_DoFArray[2] + c.wb * b.m_LeftHandPose.m_DoFArray[2], 1e-6f);
    }
    HumanPose none = MakePose(2.0f);
    // With a count of 0 the weights may be null, and the output still becomes the identity with
    // zero muscles.
    HumanPoseBlend(none, poses, nullptr, 0);
    ExpectIdentity(none.m_RootX, "no poses");
    EXPECT_EQ(none.m_DoFArray[3], 0.0f);
}

TEST(HumanPose, MaskedLerpAndAddTouchOnlyTheSelectedParts)
{
    const HumanPose input = MakePose(1.0f);
    const HumanPose start = MakePose(-0.5f);
    // Selects the root, muscle 0, goal 1 and the left hand; muscle 1, goal 0 and the right hand
    // serve below as the parts that must stay as they were.
    const HumanPoseMask mask = MaskOf({0, 1, 54, 57});

    for (float weight : {0.0f, -1.0f})
    {
        // Both functions run on the same pose, since neither may change it at a weight of zero or
        // less.
        HumanPose out = start;
        HumanPoseLerpMasked(out, input, weight, mask);
        HumanPoseAddMasked(out, input, weight, mask);
        ExpectNearX(out.m_RootX, start.m_RootX, 0.0f, "weight 0");
        EXPECT_EQ(out.m_DoFArray[0], start.m_DoFArray[0]);
    }
    // Past 1 the selected goal is copied exactly, not renormalised.
    HumanPose copied = start;
    // A weight above 1 acts as 1: the result is the input itself, not a value extrapolated past
    // it.
    HumanPoseLerpMasked(copied, input, 1.5f, mask);
    ExpectNearX(copied.m_GoalArray[1].m_X, input.m_GoalArray[1].m_X, 0.0f, "copied goal");
    ExpectNearX(copied.m_GoalArray[0].m_X, start.m_GoalArray[0].m_X, 0.0f, "unselected goal");
    EXPECT_EQ(copied.m_DoFArray[1], start.m_DoFArray[1]);
    EXPECT_EQ(copied.m_LeftHandPose.m_DoFArray[5], input.m_LeftHandPose.m_DoFArray[5]);

    HumanPose half = start;
    HumanPoseLerpMasked(half, input, 0.25f, mask);
    // In numbers: 0.75 * -0.005 + 0.25 * 0.01 = -0.00125.
    EXPECT_NEAR(half.m_DoFArray[0], 0.75f * start.m_DoFArray[0] + 0.25f * input.m_DoFArray[0], 1e-7f);
    EXPECT_NEAR(half.m_RootX.t.x, 0.75f * start.m_RootX.t.x + 0.25f * input.m_RootX.t.x, 1e-6f);
    EXPECT_EQ(half.m_RightHandPose.m_DoFArray[5], start.m_RightHandPose.m_DoFArray[5]);

    HumanPose added = start;
    HumanPoseAddMasked(added, input, 0.5f, mask);
    EXPECT_NEAR(added.m_DoFArray[0], start.m_DoFArray[0] + 0.5f * input.m_DoFArray[0], 1e-7f);
    EXPECT_EQ(added.m_DoFArray[1], start.m_DoFArray[1]);
    // The root moves by half the input's translation in the start's frame.
    const float4 moved = QuaternionRotate(start.m_RootX.q, input.m_RootX.t);
    EXPECT_NEAR(added.m_RootX.t.y, start.m_RootX.t.y + 0.5f * moved.y, 1e-5f);
}

TEST(HumanPose, AbsentBonesFoldTheirMusclesOntoNeighbours)
{
    struct Case
    {
        std::initializer_list<int> missing;
        int from, to;
        // The part of the absent bone's value that is added to the target muscle. For the left
        // shoulder, muscle 34 holds 0.35 and muscle 36 holds 0.37, so 36 becomes 0.37 + 0.15 *
        // 0.35 = 0.4225 and 34 becomes 0.
        float share;
    };
    // The arrays behind the brace lists live as long as this table does; a Case copied out to live
    // longer would be left with a dangling list.
    const Case cases[] = {
        {{kNeck}, 6, 9, 1.0f},
        {{kNeck}, 8, 11, 1.0f},
        {{kChest}, 3, 0, 1.0f},
        {{kChest, kNeck}, 7, 10, 1.0f},
        {{kLeftShoulder}, 34, 36, 0.15f},
        {{kLeftShoulder}, 35, 37, 0.28125f},
        {{kRightShoulder}, 44, 46, 0.28125f},
    };
    for (const Case& c : cases)
    {
        HumanoidRig rig({}, false, c.missing);
        HumanPose pose = MakePose(1.0f);
        const HumanPose before = pose;
        HumanPoseFoldMissingDoF(rig.human, pose);
        EXPECT_EQ(pose.m_DoFArray[c.from], 0.0f) << c.from;
        EXPECT_NEAR(pose.m_DoFArray[c.to], before.m_DoFArray[c.to] + c.share * before.m_DoFArray[c.from], 1e-6f)
            << c.from << " onto " << c.to;
    }
    HumanoidRig full;
    HumanPose pose = MakePose(1.0f);
    HumanPoseFoldMissingDoF(full.human, pose);
    // With the default rig nothing is folded, so the muscles must come back exactly equal.
    for (int k = 0; k < kBodyDoFCount; ++k)
        EXPECT_EQ(pose.m_DoFArray[k], MakePose(1.0f).m_DoFArray[k]);
}

TEST(HumanPose, MuscleValuesBecomeTheBonesLocalRotations)
{
    HumanoidRig rig;
    HumanPose pose;
    // Values cycle from -0.15 to 0.15 in steps of 0.05, so neighbouring muscles differ and a
    // mix-up of axes is noticed.
    for (int k = 0; k < kBodyDoFCount; ++k)
        pose.m_DoFArray[k] = 0.05f * float(k % 7) - 0.15f;
    HumanApplyDoF(rig.human, pose, rig.local);
    for (int bone = kLeftUpperLeg; bone <= kRightToes; ++bone)
    {
        float values[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // A negative index means that the bone has no muscle on this axis, and the value read
            // back there must be 0.
            const int muscle = MuscleFromBone(bone, axis);
            values[axis] = muscle < 0 ? 0.0f : pose.m_DoFArray[muscle];
        }
        // Checks by a round trip: the rotation written by HumanApplyDoF is turned back into values
        // and compared with the muscles that went in.
        const float4 got = SkeletonGetDoF(rig.skeleton, rig.local, rig.Node(bone));
        EXPECT_NEAR(got.x, values[0], 1e-4f) << GetBodyBoneName(bone);
        EXPECT_NEAR(got.y, values[1], 1e-4f) << GetBodyBoneName(bone);
        EXPECT_NEAR(got.z, values[2], 1e-4f) << GetBodyBoneName(bone);
    }
    // The hips carry no muscles.
    EXPECT_EQ(rig.local.m_X[rig.Node(kHips)].q.w, 1.0f);
}

TEST(HumanPose, FingerValuesTurnTheirPhalanges)
{
    // Finger nodes without axes take the values as half-angle tangents.
    HumanoidRig rig;
    Rig::Hand hand;
    const uint32_t first = rig.Node(kLeftToes); // any three nodes without children to spare
    // Slots run in threes per finger from the thumb on: 3 and 4 are the first two bones of the
    // index finger, 14 the last bone of the little finger.
    hand.m_HandBoneIndex[3] = int32_t(first);   // index proximal
    hand.m_HandBoneIndex[4] = int32_t(rig.Node(kRightToes));
    hand.m_HandBoneIndex[14] = int32_t(rig.Node(kHead)); // little distal
    HandPose handPose;
    for (int i = 0; i < kHandDoFCount; ++i)
        handPose.m_DoFArray[i] = 0.01f * float(i + 1);
    // The rig's nodes have axes: use a copy of the skeleton without them.
    Rig::Skeleton bare = rig.skeleton;
    bare.m_AxesArray.count = 0;
    // Room for 64 nodes; a rig with more would write past the end of the array in the loop below.
    Rig::Node nodes[64];
    for (uint32_t i = 0; i < bare.m_Count; ++i)
        nodes[i] = Rig::Node{rig.skeleton.m_Node[i].m_ParentId, -1};
    // The copy now refers to this local array, so the array has to outlive each use of the copy.
    bare.m_Node.Set(nodes);
    // The copy keeps the node order and parents, so the rig's own local pose can be written
    // through it.
    HandApplyDoF(hand, bare, handPose, rig.local);
    struct Case
    {
        uint32_t node;
        // Each finger has four values in the order first stretch, spread, second stretch, third
        // stretch. The index finger starts at 4, so its first bone gets y = 0.06 from value 5 and
        // z = 0.05 from value 4; the other two bones only stretch.
        float y, z;
    };
    const Case cases[] = {
        {first, handPose.m_DoFArray[5], handPose.m_DoFArray[4]}, // spread, 1 stretched
        {rig.Node(kRightToes), 0.0f, handPose.m_DoFArray[6]},    // 2 stretched
        {rig.Node(kHead), 0.0f, handPose.m_DoFArray[19]},        // little 3 stretched
    };
    for (const Case& c : cases)
    {
        const float4 got = SkeletonGetDoF(bare, rig.local, c.node);
        EXPECT_NEAR(got.x, 0.0f, 1e-6f);
        EXPECT_NEAR(got.y, c.y, 1e-5f);
        EXPECT_NEAR(got.z, c.z, 1e-5f);
    }
    // HumanApplyDoF turns the fingers only of a hand the avatar has: the root node (no axes, no
    // body bone) stands in for a thumb.
    Rig::Hand rootHand;
    rootHand.m_HandBoneIndex[0] = 0;
    rig.human.m_LeftHand.Set(&rootHand);
    HumanPose pose;
    pose.m_LeftHandPose = handPose;
    for (bool has : {false, true})
    {
        // Put back to identity before each pass, so that with the hand switched off a rotation
        // from earlier cannot be taken for a result.
        rig.local.m_X[0].q = float4{0, 0, 0, 1};
        rig.human.m_HasLeftHand = has;
        HumanApplyDoF(rig.human, pose, rig.local);
        EXPECT_NEAR(QuaternionToHalfTan(rig.local.m_X[0].q).z, has ? handPose.m_DoFArray[0] : 0.0f, 1e-5f) << has;
    }
}
