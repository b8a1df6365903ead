// Humanoid IK on a retargeted skeleton: limbs reaching position goals (and stretching past
// their length), rotation goals with the twist moved up, hints, the look-at of the head and
// eyes with its clamp, and the closed-form pieces (triangle angles, clamped rotations, the
// fast power) against their definitions.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanIK.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Human/Retarget.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

using namespace HumanTrait;

namespace HumanIKTest
{
constexpr float kPi = 3.14159265f;

float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float AngleBetween(const float4& a, const float4& b)
{
    const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
    return float(std::acos(std::max(-1.0, std::min(1.0, dot / (la * lb)))));
}

// A rig standing in a relaxed pose (knees and elbows bent), retargeted to the origin.
struct Standing
{
    HumanoidRig rig;
    HumanPose pose;
    explicit Standing(const HumanoidProportions& proportions = {}, bool eyes = false) : rig(proportions, eyes)
    {
        HumanPose muscles;
        muscles.m_RootX.t = {0, 1, 0, 0};
        muscles.m_DoFArray[21] = -0.3f; // knees
        muscles.m_DoFArray[29] = -0.3f;
        muscles.m_DoFArray[18] = 0.2f; // upper legs forward
        muscles.m_DoFArray[26] = 0.2f;
        muscles.m_DoFArray[36] = -0.4f; // arms down
        muscles.m_DoFArray[45] = -0.4f;
        muscles.m_DoFArray[39] = 0.4f; // elbows
        muscles.m_DoFArray[48] = 0.4f;
        RetargetTo(rig.human, muscles, nullptr, xform{}, pose, rig.local, rig.global);
        rig.ComputeGlobal();
    }
    float4 Position(int bone) const { return rig.global.m_X[rig.Node(bone)].t; }
    void Solve()
    {
        HumanIKSolve(rig.human, pose, rig.local, rig.global, rig.scratch);
        rig.ComputeGlobal();
    }
    // The head's position, or the eyes' midpoint when it has eyes.
    float4 LookOrigin() const
    {
        if (rig.human.m_HumanBoneIndex[kLeftEye] < 0)
            return Position(kHead);
        return (Position(kLeftEye) + Position(kRightEye)) * 0.5f;
    }
    // The face's forward direction (-Y of the head's axes frame).
    float4 Face() const
    {
        const Rig::Axes& axes = *HumanBoneAxes(rig.human, kHead);
        return QuaternionRotate(NormalizeFast(QuaternionMul(rig.global.m_X[rig.Node(kHead)].q, axes.m_PostQ)),
                                float4{0, -1, 0, 0});
    }
};

struct LimbCase
{
    int goal, end, top;
    float4 offset; // from the end bone's current position
};
const LimbCase kReachable[] = {
    {0, kLeftFoot, kLeftUpperLeg, {0.05f, 0.25f, 0.2f, 0}},
    {1, kRightFoot, kRightUpperLeg, {0.1f, 0.1f, -0.15f, 0}},
    {2, kLeftHand, kLeftUpperArm, {0.1f, 0.3f, 0.25f, 0}},
    {3, kRightHand, kRightUpperArm, {-0.15f, 0.2f, 0.2f, 0}},
};
} // namespace HumanIKTest

using namespace HumanIKTest;

TEST(HumanIK, LimbsReachTheirPositionGoals)
{
    for (const LimbCase& c : kReachable)
    {
        for (const HumanoidProportions& proportions : {HumanoidProportions{}, HumanoidProportions{1.2f, 0.9f, 0.8f}})
        {
            Standing s(proportions);
            const float4 hips = s.rig.global.m_X[s.rig.Node(kHips)].t;
            // Along the end's direction turned by the offset, at 85 % of the chain's length.
            const float4 top = s.Position(c.top);
            const float4 middle = s.Position(HumanTrait::GetParentBone(c.end));
            const float chain = Distance(middle, top) + Distance(s.Position(c.end), middle);
            const float4 direction = s.Position(c.end) - top + c.offset;
            const float4 goal = top + direction * (0.85f * chain / Distance(direction, float4{}));
            s.pose.m_GoalArray[c.goal].m_X.t = goal;
            s.pose.m_GoalArray[c.goal].m_WeightT = 1.0f;
            ASSERT_TRUE(HumanIKIsActive(s.pose));
            s.Solve();
            EXPECT_LT(Distance(s.Position(c.end), goal), 1e-3f) << GetBodyBoneName(c.end);
            // The hips never move, nor the other limbs.
            EXPECT_EQ(s.rig.global.m_X[s.rig.Node(kHips)].t.y, hips.y);
        }
    }
    // At half weight the middle joint bends half-way: the end lands between start and goal.
    Standing s;
    const float4 start = s.Position(kLeftFoot);
    const float4 goal = start + float4{0, 0.3f, 0.2f, 0};
    s.pose.m_GoalArray[0].m_X.t = goal;
    s.pose.m_GoalArray[0].m_WeightT = 0.5f;
    s.Solve();
    const float4 reached = s.Position(kLeftFoot);
    EXPECT_GT(Distance(reached, start), 0.05f);
    EXPECT_GT(Distance(reached, goal), 0.05f);
}

TEST(HumanIK, LimbsStretchTowardGoalsOutOfReach)
{
    Standing s;
    const float4 top = s.Position(kRightUpperLeg);
    const float upper = Distance(s.Position(kRightLowerLeg), top);
    const float lower = Distance(s.Position(kRightFoot), s.Position(kRightLowerLeg));
    const float chain = upper + lower;
    struct Case
    {
        float reach; // of the chain length
        float stretch;
    };
    // Stretching starts at 95 % of the chain, 1 + 0.05·t² with t = (r - 0.95) / 0.1.
    const Case cases[] = {{0.9f, 1.0f}, {1.0f, 1.0125f}, {1.05f, 1.05f}, {1.5f, 1.05f}};
    for (const Case& c : cases)
    {
        Standing t;
        const float4 goal = top + float4{0, -chain * c.reach, 0, 0};
        const float4 middleBefore = t.rig.local.m_X[t.rig.Node(kRightLowerLeg)].t;
        LimbStretch(t.rig.human, kRightUpperLeg, kRightLowerLeg, kRightFoot, goal, 0.05f, t.rig.local, t.rig.global);
        EXPECT_NEAR(t.rig.local.m_X[t.rig.Node(kRightLowerLeg)].t.y, middleBefore.y * c.stretch, 1e-5f) << c.reach;
    }
    // Out of reach, the solved foot lies on the line toward the goal at the stretched length.
    const float4 far = top + float4{0.2f, -chain * 1.5f, 0.1f, 0};
    s.pose.m_GoalArray[1].m_X.t = far;
    s.pose.m_GoalArray[1].m_WeightT = 1.0f;
    s.Solve();
    const float4 foot = s.Position(kRightFoot);
    EXPECT_LT(AngleBetween(foot - top, far - top), 2e-3f);
    EXPECT_NEAR(Distance(foot, top), chain * 1.05f, 2e-3f);
}

TEST(HumanIK, RotationGoalsTurnTheEndBoneAndMoveItsTwistUp)
{
    for (int goal : {0, 3})
    {
        Standing s;
        const int end = goal == 0 ? kLeftFoot : kRightHand;
        const int middle = goal == 0 ? kLeftLowerLeg : kRightLowerArm;
        const Rig::Axes& axes = *HumanBoneAxes(s.rig.human, end);
        const float4 current = NormalizeFast(QuaternionMul(s.rig.global.m_X[s.rig.Node(end)].q, axes.m_PostQ));
        // The goal: the current axes rotation twisted by 40° about its main axis and bent a little.
        const float4 twist{std::sin(0.35f), 0, 0, std::cos(0.35f)};
        const float4 bend{0, 0, std::sin(0.1f), std::cos(0.1f)};
        const float4 wanted = NormalizeFast(QuaternionMul(current, QuaternionMul(twist, bend)));
        const float4 middleDirectionBefore = s.Position(end) - s.Position(middle);
        const float4 endPosition = s.Position(end);
        s.pose.m_GoalArray[goal].m_X.q = wanted;
        s.pose.m_GoalArray[goal].m_WeightR = 1.0f;
        s.Solve();
        const float4 got = NormalizeFast(QuaternionMul(s.rig.global.m_X[s.rig.Node(end)].q, axes.m_PostQ));
        EXPECT_NEAR(std::fabs(Dot4(got, wanted)), 1.0f, 1e-4f) << goal;
        // The middle bone took the twist but still points the same way; the end stays in place.
        EXPECT_LT(AngleBetween(s.Position(end) - s.Position(middle), middleDirectionBefore), 1e-3f);
        EXPECT_LT(Distance(s.Position(end), endPosition), 1e-4f);
        const float4 middleValues = SkeletonGetDoF(s.rig.skeleton, s.rig.local, s.rig.Node(middle));
        EXPECT_GT(std::fabs(middleValues.x), 0.05f) << "twist on the middle bone";
    }
    // A goal rotation equal to the current one (no twist) leaves the middle bone untouched.
    Standing s;
    const uint32_t forearm = s.rig.Node(kLeftLowerArm);
    const float4 before = s.rig.local.m_X[forearm].q;
    MoveTwistToParent(s.rig.human, s.rig.local, s.rig.scratch, kLeftLowerArm, kLeftHand, 180.0f);
    EXPECT_EQ(s.rig.local.m_X[forearm].q.x, before.x);
    EXPECT_EQ(s.rig.local.m_X[forearm].q.w, before.w);
}

TEST(HumanIK, HintsTurnBentLimbsAndIgnoreStraightOnes)
{
    Standing s;
    const float4 top = s.Position(kLeftUpperLeg);
    const float4 end = s.Position(kLeftFoot);
    const float4 knee = s.Position(kLeftLowerLeg);
    // A hint out to the left side: the knee turns toward it about the hip-to-foot line.
    const float4 hint = knee + float4{-0.5f, 0, 0, 0};
    s.pose.m_GoalArray[0].m_HintT = hint;
    s.pose.m_GoalArray[0].m_HintWeightT = 1.0f;
    s.Solve();
    const float4 axis = end - top;
    auto offset = [&](const float4& p) {
        const float4 d = p - top;
        const float along = Dot4(d, axis) / Dot4(axis, axis);
        return d - axis * along;
    };
    EXPECT_LT(AngleBetween(offset(s.Position(kLeftLowerLeg)), offset(hint)), 0.02f);
    EXPECT_LT(Distance(s.Position(kLeftFoot), end), 1e-3f); // the foot stays on the line's end

    // The reference posture's legs are almost straight: the hint is ignored.
    HumanoidRig straight;
    const float4 before = straight.local.m_X[straight.Node(kRightUpperLeg)].q;
    LimbHint(straight.human, kRightUpperLeg, kRightLowerLeg, kRightFoot, float4{1, 0.5f, 0, 0}, 1.0f, straight.local,
             straight.global, 0.05f);
    EXPECT_EQ(straight.local.m_X[straight.Node(kRightUpperLeg)].q.w, before.w);
}

TEST(HumanIK, TheHeadLooksAtTheTargetWithinItsClamp)
{
    struct Case
    {
        float4 target;
        float clamp;
        float maxResidualDegrees;
    };
    const Case cases[] = {
        {{0.8f, 1.8f, 1.0f, 0}, 0.0f, 3.0f},
        {{-0.5f, 1.2f, 1.0f, 0}, 0.0f, 3.0f},
        {{0.0f, 2.2f, 0.5f, 0}, 0.0f, 3.0f},
    };
    for (bool eyes : {false, true})
        for (const Case& c : cases)
        {
            Standing s({}, eyes);
            const float before = AngleBetween(s.Face(), c.target - s.LookOrigin());
            s.pose.m_LookAtPosition = c.target;
            s.pose.m_LookAtWeight = {c.clamp, 0.0f, 1.0f, 0.0f};
            s.Solve();
            const float after = AngleBetween(s.Face(), c.target - s.LookOrigin());
            EXPECT_LT(after * 180 / kPi, c.maxResidualDegrees) << eyes << " " << c.target.x;
            EXPECT_LT(after, before);
            // The body does not turn with a body weight of 0; the hips never do.
            EXPECT_EQ(s.rig.local.m_X[s.rig.Node(kSpine)].q.w,
                      Standing({}, eyes).rig.local.m_X[s.rig.Node(kSpine)].q.w);
        }

    // With a clamp, the head turns only part of the way toward a target behind and to the side.
    Standing free;
    Standing clamped;
    const float4 target = free.Position(kHead) + float4{1.0f, 0.0f, -0.3f, 0};
    for (Standing* s : {&free, &clamped})
    {
        s->pose.m_LookAtPosition = target;
        s->pose.m_LookAtWeight = {s == &free ? 0.0f : 0.7f, 0.0f, 1.0f, 0.0f};
        s->Solve();
    }
    const float freeAngle = AngleBetween(free.Face(), target - free.Position(kHead));
    const float clampedAngle = AngleBetween(clamped.Face(), target - clamped.Position(kHead));
    EXPECT_GT(clampedAngle, freeAngle + 0.2f);

    // A body weight turns the spine and chest; an eye weight the eyes.
    Standing body({}, true);
    body.pose.m_LookAtPosition = body.Position(kHead) + float4{1, 0, 1, 0};
    body.pose.m_LookAtWeight = {0, 1, 0, 1};
    const float4 spine = body.rig.local.m_X[body.rig.Node(kSpine)].q;
    const float4 eye = body.rig.local.m_X[body.rig.Node(kLeftEye)].q;
    body.Solve();
    EXPECT_LT(std::fabs(Dot4(body.rig.local.m_X[body.rig.Node(kSpine)].q, spine)), 0.9999f);
    EXPECT_LT(std::fabs(Dot4(body.rig.local.m_X[body.rig.Node(kLeftEye)].q, eye)), 0.9999f);
}

TEST(HumanIK, ClosedFormPiecesMatchTheirDefinitions)
{
    struct Triangle
    {
        float a, b, c, angle;
    };
    const Triangle triangles[] = {
        {3, 4, 5, kPi / 2}, {1, 1, 1, kPi / 3}, {1, 1, 3, kPi}, // too long: straight
        {2, 1, 0.5f, 0},                                        // nearer than |a - b|: folded
        {0, 1, 1, kPi},                                         // zero side: NaN read as -1
    };
    for (const Triangle& t : triangles)
        EXPECT_NEAR(TriangleAngle(t.a, t.b, t.c), t.angle, 2e-3f) << t.a << " " << t.b << " " << t.c;

    // A clamp to 0 keeps (w·x, w·y, w·z, 1) of the normalised rotation: the forward ray turns part
    // of the way, lengthened.
    struct Clamp
    {
        float degrees, turnedDegrees, length;
    };
    for (const Clamp& c : {Clamp{90, 63.4f, 1.118f}, Clamp{60, 54.2f, 1.0f}, Clamp{170, 10, 1.0f}})
    {
        const float half = c.degrees * kPi / 360;
        const float4 q{0, std::sin(half), 0, std::cos(half)};
        const float4 clamped = ClampRotationAngle(q, 0.0f);
        const float4 forward{0, 0, 1, 0};
        const float4 turned = QuaternionRotate(clamped, forward);
        EXPECT_NEAR(AngleBetween(turned, forward) * 180 / kPi, c.turnedDegrees, 0.2f) << c.degrees;
        if (c.degrees == 90)
            EXPECT_NEAR(Distance(turned, float4{}), c.length, 2e-3f);
    }
    // Within the limit the rotation is returned as it is.
    const float4 small{0, std::sin(0.1f), 0, std::cos(0.1f)};
    EXPECT_EQ(ClampRotationAngle(small, 1.0f).y, small.y);

    for (float x : {0.0f, 0.1f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(IKFastPow4(x), std::pow(x, 4.0f), 4e-3f) << x;

    HumanPose idle;
    EXPECT_FALSE(HumanIKIsActive(idle));
    for (int field = 0; field < 4; ++field)
    {
        HumanPose pose;
        if (field == 0)
            pose.m_LookAtWeight.w = 0.1f;
        else if (field == 1)
            pose.m_GoalArray[3].m_WeightR = 0.1f;
        else if (field == 2)
            pose.m_GoalArray[1].m_HintWeightT = 0.1f;
        else
            pose.m_GoalArray[0].m_WeightT = -1.0f;
        EXPECT_EQ(HumanIKIsActive(pose), field != 3) << field;
    }
}
