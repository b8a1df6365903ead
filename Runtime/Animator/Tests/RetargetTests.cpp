// Retargeting muscle poses onto human skeletons of other proportions: the body placed on the
// pose's root, every limb segment turned the same way whatever its length, the goals scaled
// and carried into the avatar's space, two poses mixed, and the limbs' twist shared.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animator/Human/HumanBody.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Human/Retarget.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

using namespace HumanTrait;

namespace RetargetTest
{
struct V3
{
    double x, y, z;
};
V3 ToV3(const float4& v) { return {v.x, v.y, v.z}; }
V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(const V3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// A pose that bends knees, elbows, hips and shoulders and turns the column.
HumanPose WalkingPose()
{
    HumanPose pose;
    pose.m_RootX.t = {0.1f, 1.0f, 0.3f, 0};
    pose.m_RootX.q = {0, std::sin(0.2f), 0, std::cos(0.2f)};
    const struct
    {
        int muscle;
        float value;
    } values[] = {
        {0, 0.2f},   {2, -0.1f},  {3, 0.15f},  {9, -0.2f},  {18, 0.4f},  {19, 0.1f},  {21, -0.5f}, {23, 0.3f},
        {26, -0.3f}, {29, -0.2f}, {36, -0.6f}, {37, 0.3f},  {38, 0.2f},  {39, -0.4f}, {40, 0.3f},  {41, 0.2f},
        {45, -0.5f}, {46, -0.2f}, {48, -0.7f}, {49, -0.2f}, {50, -0.1f}, {34, 0.2f},  {43, -0.1f},
    };
    for (const auto& v : values)
        pose.m_DoFArray[v.muscle] = v.value;
    for (int g = 0; g < kGoalCount; ++g)
        pose.m_GoalArray[g].m_X.t = {0.1f * float(g), 0.2f, -0.1f, 0};
    return pose;
}

// Retargets the pose onto the rig and recomputes its global pose from the local one.
void Retarget(HumanoidRig& rig, const HumanPose& pose, HumanPose& out, const xform& avatarX = {})
{
    RetargetTo(rig.human, pose, nullptr, avatarX, out, rig.local, rig.global);
    rig.ComputeGlobal();
}

struct Segment
{
    int from, to;
};
const Segment kLegAndArmSegments[] = {
    {kLeftUpperLeg, kLeftLowerLeg},
    {kLeftLowerLeg, kLeftFoot},
    {kRightUpperLeg, kRightLowerLeg},
    {kRightLowerLeg, kRightFoot},
    {kLeftShoulder, kLeftUpperArm},
    {kLeftUpperArm, kLeftLowerArm},
    {kLeftLowerArm, kLeftHand},
    {kRightUpperArm, kRightLowerArm},
    {kRightLowerArm, kRightHand},
    {kSpine, kChest},
    {kChest, kNeck},
    {kNeck, kHead},
};
} // namespace RetargetTest

using namespace RetargetTest;

TEST(Retarget, TheBodyLandsOnThePoseRoot)
{
    const HumanPose pose = WalkingPose();
    for (const HumanoidProportions& proportions : {HumanoidProportions{}, HumanoidProportions{1.3f, 0.8f, 1.2f}})
    {
        HumanoidRig rig(proportions);
        HumanPose out;
        xform avatarX;
        avatarX.t = {1, 0, -2, 0};
        Retarget(rig, pose, out, avatarX);
        const float scale = rig.human.m_Scale;
        // The root is scaled to the avatar and carried into its space, and the body sits on it.
        EXPECT_NEAR(out.m_RootX.t.x, 1 + 0.1f * scale, 1e-6f);
        EXPECT_NEAR(out.m_RootX.t.y, scale, 1e-6f);
        const float4 centre = HumanComputeMassCenter(rig.human, rig.global);
        EXPECT_NEAR(centre.x, out.m_RootX.t.x, 1e-4f) << proportions.legs;
        EXPECT_NEAR(centre.y, out.m_RootX.t.y, 1e-4f) << proportions.legs;
        EXPECT_NEAR(centre.z, out.m_RootX.t.z, 1e-4f) << proportions.legs;
        const float4 body = HumanComputeBodyOrientation(rig.human, rig.global);
        const float4 q = out.m_RootX.q;
        EXPECT_NEAR(std::fabs(body.x * q.x + body.y * q.y + body.z * q.z + body.w * q.w), 1.0f, 1e-4f);
        EXPECT_EQ(rig.local.m_X[0].t.x, out.m_RootX.t.x);
    }
}

TEST(Retarget, LimbsTurnAlikeWhateverTheirProportions)
{
    const HumanPose pose = WalkingPose();
    HumanoidRig a;
    HumanoidRig b({1.3f, 0.8f, 1.2f});
    HumanPose outA, outB;
    Retarget(a, pose, outA);
    Retarget(b, pose, outB);
    // Every segment points the same way in both (relative to the hips); the end effectors of the
    // second rig are where the first rig's directions and the second rig's lengths put them.
    auto hipsDirection = [](const HumanoidRig& rig, const float4& d) {
        return ToV3(QuaternionRotate(QuaternionConjugate(rig.global.m_X[rig.Node(kHips)].q), d));
    };
    auto segment = [](const HumanoidRig& rig, int from, int to) {
        return rig.global.m_X[rig.Node(to)].t - rig.global.m_X[rig.Node(from)].t;
    };
    for (const Segment& s : kLegAndArmSegments)
    {
        const V3 da = hipsDirection(a, segment(a, s.from, s.to));
        const V3 db = hipsDirection(b, segment(b, s.from, s.to));
        const V3 difference = Sub(Scale(da, 1 / Length(da)), Scale(db, 1 / Length(db)));
        EXPECT_LT(Length(difference), 1e-4) << GetBodyBoneName(s.from) << " to " << GetBodyBoneName(s.to);
    }
    struct Chain
    {
        int bones[4];
    };
    const Chain chains[] = {
        {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot, -1}},
        {{kRightUpperLeg, kRightLowerLeg, kRightFoot, -1}},
        {{kLeftShoulder, kLeftUpperArm, kLeftLowerArm, kLeftHand}},
        {{kRightShoulder, kRightUpperArm, kRightLowerArm, kRightHand}},
    };
    for (const Chain& chain : chains)
    {
        V3 expected = ToV3(b.global.m_X[b.Node(chain.bones[0])].t);
        int last = chain.bones[0];
        for (int i = 1; i < 4 && chain.bones[i] >= 0; ++i)
        {
            const int bone = chain.bones[i];
            // The first rig's segment carried from its hips' frame into the second rig's.
            const float4 inHips =
                QuaternionRotate(QuaternionConjugate(a.global.m_X[a.Node(kHips)].q), segment(a, last, bone));
            const V3 direction = ToV3(QuaternionRotate(b.global.m_X[b.Node(kHips)].q, inHips));
            const double lengthB = Length(ToV3(b.ReferencePosition(bone) - b.ReferencePosition(last)));
            expected = Add(expected, Scale(direction, lengthB / Length(direction)));
            last = bone;
        }
        const V3 got = ToV3(b.global.m_X[b.Node(last)].t);
        EXPECT_LT(Length(Sub(got, expected)), 1e-4) << GetBodyBoneName(last);
    }
}

TEST(Retarget, TheReferencePostureMusclesRebuildThePosture)
{
    // The muscle values read from the reference posture's local rotations, retargeted onto a
    // rig of other proportions, turn every segment the way the reference posture does.
    HumanoidRig a;
    HumanPose pose;
    for (int bone = kLeftUpperLeg; bone < kBodyBoneCount; ++bone)
    {
        if (a.human.m_HumanBoneIndex[bone] < 0)
            continue;
        const float4 values = SkeletonGetDoF(a.skeleton, a.local, a.Node(bone));
        const float v[3] = {values.x, values.y, values.z};
        for (int axis = 0; axis < 3; ++axis)
            if (MuscleFromBone(bone, axis) >= 0)
                pose.m_DoFArray[MuscleFromBone(bone, axis)] = v[axis];
    }
    pose.m_RootX.t = {0, 1, 0, 0};
    HumanoidRig b({0.7f, 1.2f, 0.9f});
    HumanPose out;
    Retarget(b, pose, out);
    for (const Segment& s : kLegAndArmSegments)
    {
        const V3 got = ToV3(b.global.m_X[b.Node(s.to)].t - b.global.m_X[b.Node(s.from)].t);
        const V3 reference = ToV3(b.ReferencePosition(s.to) - b.ReferencePosition(s.from));
        EXPECT_LT(Length(Sub(Scale(got, 1 / Length(got)), Scale(reference, 1 / Length(reference)))), 2e-3)
            << GetBodyBoneName(s.from);
    }
    // Zero muscles are not the reference posture: the adjusted bones (the knees) move.
    HumanPose zero;
    zero.m_RootX.t = {0, 1, 0, 0};
    Retarget(b, zero, out);
    const float4 knee = SkeletonGetDoF(b.skeleton, b.local, b.Node(kLeftLowerLeg));
    EXPECT_NEAR(knee.z, 0.0f, 1e-4f);
    EXPECT_NE(SkeletonGetDoF(b.skeleton, a.local, a.Node(kLeftLowerLeg)).z, 0.0f);
}

TEST(Retarget, GoalsAreScaledAndFootGoalsBecomeAnkles)
{
    HumanoidRig rig;
    rig.human.m_Scale = 2.0f;
    const float foot = HumanGetFootLength(rig.human, true);
    ASSERT_GT(foot, 0.05f);
    HumanPose first = WalkingPose();
    first.m_GoalArray[3].m_X.q = {0, 0, std::sin(0.3f), std::cos(0.3f)};
    first.m_LookAtWeight = {1, 1, 1, 1};
    first.m_GoalArray[2].m_WeightT = 0.5f;
    HumanPose last = first;
    for (int g = 0; g < kGoalCount; ++g)
        last.m_GoalArray[g].m_X.t = {-0.2f, 0.05f * float(g), 0.4f, 0};
    last.m_DoFArray[21] = 0.9f; // the left knee
    last.m_RootX.t = {5, 5, 5, 0};

    struct Case
    {
        const HumanPose* last;
    };
    for (const Case& c : {Case{nullptr}, Case{&last}})
    {
        HumanPose out;
        RetargetTo(rig.human, first, c.last, xform{}, out, rig.local, rig.global);
        const HumanPose& goals = c.last != nullptr ? last : first;
        // Foot goals with the identity rotation move by the foot's length along -X.
        EXPECT_NEAR(out.m_GoalArray[0].m_X.t.x, 2 * goals.m_GoalArray[0].m_X.t.x - foot, 1e-6f);
        EXPECT_NEAR(out.m_GoalArray[1].m_X.t.y, 2 * goals.m_GoalArray[1].m_X.t.y, 1e-6f);
        EXPECT_NEAR(out.m_GoalArray[2].m_X.t.z, 2 * goals.m_GoalArray[2].m_X.t.z, 1e-6f);
        EXPECT_EQ(out.m_GoalArray[3].m_X.q.z, goals.m_GoalArray[3].m_X.q.z);
        EXPECT_EQ(out.m_GoalArray[3].m_X.s.x, 1.0f);
        // The root always comes from the first pose; the muscles from the last when given.
        EXPECT_NEAR(out.m_RootX.t.y, 2.0f, 1e-6f);
        EXPECT_EQ(out.m_DoFArray[21], goals.m_DoFArray[21]);
        const float4 knee = SkeletonGetDoF(rig.skeleton, rig.local, rig.Node(kLeftLowerLeg));
        EXPECT_NEAR(knee.z, goals.m_DoFArray[21], 5e-4f);
        // Look-at and goal weights are the caller's.
        EXPECT_EQ(out.m_LookAtWeight.x, 0.0f);
        EXPECT_EQ(out.m_GoalArray[2].m_WeightT, 0.0f);
    }

    // A foot goal turned the way a foot's axes are in the posture (main axis down) moves up.
    HumanPose turned;
    turned.m_GoalArray[1].m_X.q = {0, 0, -std::sqrt(0.5f), std::sqrt(0.5f)};
    HumanPose out;
    rig.human.m_Scale = 1.0f;
    RetargetTo(rig.human, turned, nullptr, xform{}, out, rig.local, rig.global);
    EXPECT_NEAR(out.m_GoalArray[1].m_X.t.y, foot, 1e-5f);
}

TEST(Retarget, TwistIsSharedDownTheLimb)
{
    HumanoidRig rig;
    HumanPose pose = WalkingPose();
    pose.m_DoFArray[38] = 0.8f; // left arm twist
    pose.m_DoFArray[40] = 0.6f; // left forearm twist
    HumanPose out;
    RetargetTo(rig.human, pose, nullptr, xform{}, out, rig.local, rig.global);
    const uint32_t upper = rig.Node(kLeftUpperArm);
    const uint32_t lower = rig.Node(kLeftLowerArm);
    const uint32_t shoulder = rig.Node(kLeftShoulder);
    auto relativeToShoulder = [&](uint32_t node) {
        rig.ComputeGlobal();
        return QuaternionMul(QuaternionConjugate(rig.global.m_X[shoulder].q), rig.global.m_X[node].q);
    };
    const xform beforeUpper = rig.local.m_X[upper];
    const float4 lowerBefore = relativeToShoulder(lower);
    const Rig::Axes& axes = *HumanBoneAxes(rig.human, kLeftUpperArm);
    const float twistBefore = QuaternionToAxes(beforeUpper.q, axes).x;
    ASSERT_GT(std::fabs(twistBefore), 0.1f);

    struct Case
    {
        float factor;
        float twistShare;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.0f, 0.0f}, Case{0.5f, 0.5f}})
    {
        rig.local.m_X[upper] = beforeUpper;
        HumanApplyDoF(rig.human, out, rig.local);
        TwistSolvePair(rig.human, rig.local, rig.scratch, kLeftUpperArm, kLeftLowerArm, c.factor);
        const float4 values = QuaternionToAxes(rig.local.m_X[upper].q, axes);
        EXPECT_NEAR(values.x, twistBefore * c.twistShare, 2e-3f) << c.factor;
        // The lower arm keeps its orientation under the shoulder.
        const float4 lowerAfter = relativeToShoulder(lower);
        const float dot = lowerAfter.x * lowerBefore.x + lowerAfter.y * lowerBefore.y + lowerAfter.z * lowerBefore.z +
                          lowerAfter.w * lowerBefore.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << c.factor;
    }

    // The whole solve keeps every hand and foot where the muscles put it.
    HumanApplyDoF(rig.human, out, rig.local);
    rig.ComputeGlobal();
    const float4 handBefore = rig.global.m_X[rig.Node(kRightHand)].t;
    const float4 footBefore = rig.global.m_X[rig.Node(kLeftFoot)].q;
    TwistSolve(rig.human, rig.local, rig.scratch);
    rig.ComputeGlobal();
    EXPECT_NEAR(rig.global.m_X[rig.Node(kRightHand)].t.x, handBefore.x, 1e-4f);
    EXPECT_NEAR(rig.global.m_X[rig.Node(kRightHand)].t.z, handBefore.z, 1e-4f);
    EXPECT_NEAR(std::fabs(rig.global.m_X[rig.Node(kLeftFoot)].q.w), std::fabs(footBefore.w), 1e-4f);
}
