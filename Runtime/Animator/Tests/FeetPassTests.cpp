// The feet pass of a humanoid: the IK requests cleared, foot IK holding the feet on their goals
// (only goals some clip animates),
// stabilisation keeping a foot where it stood while the body drifts slowly and letting it follow
// a fast-moving root, the feet spacing spreading the goals without creeping from frame to frame,
// the movement limit's arithmetic, and the feet pivot of root motion (its place between the feet
// by their speeds, the displacement corrected so last frame's pivot stays).
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/FeetPass.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Tests/HumanoidRig.h"

namespace FeetPassTest
{
// An avatar whose skeleton is the rig's human skeleton (node i is node i of both).
struct FeetAvatar
{
    HumanoidRig rig;
    AvatarConstant avatar;
    std::vector<int32_t> identity;
    InstanceMemoryHeapAllocator heap{kMemAnimation};
    HumanEvaluation* evaluation = nullptr;
    Rig::SkeletonPose world;
    FeetAvatar()
    {
        for (uint32_t i = 0; i < rig.skeleton.m_Count; ++i)
            identity.push_back(int32_t(i));
        avatar.m_AvatarSkeleton.Set(&rig.skeleton);
        avatar.m_AvatarSkeletonPose.Set(&rig.rest);
        avatar.m_Human.Set(&rig.human);
        FillBlobArray(avatar.m_HumanSkeletonIndexArray, identity, rig.memory);
        FillBlobArray(avatar.m_HumanSkeletonReverseIndexArray, identity, rig.memory);
        FillBlobArray(world.m_X, std::vector<xform>(rig.skeleton.m_Count), rig.memory);
        evaluation = CreateHumanEvaluation(avatar, heap);
        evaluation->m_FootGoalsAnimated[0] = evaluation->m_FootGoalsAnimated[1] = true;
        // The body a little lower than standing, the feet a little apart below it: every goal
        // in reach of a bent leg.
        HumanPose& pose = *evaluation->m_EvaluatedPose;
        pose.m_RootX.t.y *= 0.92f;
        for (int side = 0; side < 2; ++side)
        {
            const float4 foot = rig.ReferencePosition(side == 0 ? HumanTrait::kLeftFoot : HumanTrait::kRightFoot);
            pose.m_GoalArray[side].m_X.t = float4{foot.x, 0.0f, 0.05f, 0.0f} * (1.0f / rig.human.m_Scale);
        }
    }
    ~FeetAvatar() { DestroyHumanEvaluation(evaluation, heap); }

    // One frame's feet pass, IK step and avatar pose; the world position of a foot bone.
    void Frame(AvatarMemory& memory, const FeetPassInput& input)
    {
        AvatarFeetPass(avatar, input, memory, *evaluation);
        AvatarIKStep(avatar, memory, *evaluation, true);
        HumanSkeletonPoseToAvatarPose(avatar, memory, *evaluation);
        SkeletonPoseComputeGlobal(rig.skeleton, *evaluation->m_AvatarPose, world);
    }
    float4 Foot(int side) const
    {
        return world.m_X[rig.Node(side == 0 ? HumanTrait::kLeftFoot : HumanTrait::kRightFoot)].t;
    }
};

float Distance(const float4& a, const float4& b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST(FeetPass, StabilisedFeetStayOnTheirGoalsWhileTheBodyDrifts)
{
    struct Case
    {
        const char* name;
        float rootSpeed; // along x, units per second
        bool stabilize;
        bool planted; // the foot stays where it stood in the first frame
    };
    const Case cases[] = {
        {"slow drift held", 0.08f, true, true},
        {"slow drift without stabilising", 0.08f, false, false},
        {"fast root followed", 0.6f, true, false},
    };
    constexpr float dt = 0.25f;
    for (const Case& c : cases)
    {
        FeetAvatar h;
        AvatarMemory memory;
        FeetPassInput input;
        input.layerCount = 1;
        input.ikOnFeet = true;
        input.stabilizeFeet = c.stabilize;
        input.deltaTime = dt;
        h.Frame(memory, input);
        memory.m_FirstEval = false;
        const float4 start = h.Foot(0);
        for (int frame = 1; frame <= 4; ++frame)
        {
            const std::string label = std::string(c.name) + " frame " + std::to_string(frame);
            input.rootDisplacement.t = float4{c.rootSpeed * dt, 0.0f, 0.0f, 0.0f};
            memory.m_AvatarX.t = memory.m_AvatarX.t + input.rootDisplacement.t;
            h.Frame(memory, input);
            const float4 expected = c.planted ? start : start + float4{c.rootSpeed * dt * float(frame), 0, 0, 0};
            EXPECT_LT(Distance(h.Foot(0), expected), 2e-3f) << label;
            EXPECT_LT(Distance(h.Foot(0), memory.m_LeftFootX.t), 2e-3f) << label;
        }
    }
}

TEST(FeetPass, RequestsAreClearedAndFeetSpacingSpreadsTheGoalsWithoutCreeping)
{
    FeetAvatar h;
    h.rig.human.m_FeetSpacing = 0.05f;
    AvatarMemory memory; // first evaluation: nothing to hold the feet to yet
    HumanPose& ik = *h.evaluation->m_IKPose;
    ik.m_GoalArray[2].m_WeightT = 1.0f;
    ik.m_LookAtWeight = float4{1, 1, 1, 1};
    FeetPassInput input;
    input.layerCount = 1;
    input.stabilizeFeet = true;
    input.deltaTime = 0.25f;
    AvatarFeetPass(h.avatar, input, memory, *h.evaluation);
    EXPECT_EQ(ik.m_GoalArray[2].m_WeightT, 0.0f);
    EXPECT_EQ(ik.m_LookAtWeight.x, 0.0f);
    EXPECT_EQ(ik.m_GoalArray[0].m_WeightT, 0.0f); // no foot IK asked for
    const float4 unspread = ik.m_GoalArray[0].m_X.t;

    // A foot whose goal no clip animates is left to the animation.
    input.ikOnFeet = true;
    h.evaluation->m_FootGoalsAnimated[1] = false;
    AvatarFeetPass(h.avatar, input, memory, *h.evaluation);
    EXPECT_EQ(ik.m_GoalArray[0].m_WeightT, 1.0f);
    EXPECT_EQ(ik.m_GoalArray[1].m_WeightT, 0.0f);
    EXPECT_EQ(ik.m_GoalArray[1].m_WeightR, 0.0f);
    h.evaluation->m_FootGoalsAnimated[1] = true;

    for (int frame = 0; frame < 3; ++frame)
    {
        h.Frame(memory, input);
        memory.m_FirstEval = false;
        for (int side = 0; side < 2; ++side)
        {
            const HumanGoal& goal = ik.m_GoalArray[side];
            const xform& kept = side == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
            const float offset = 0.05f * h.rig.human.m_Scale;
            const float4 spread = QuaternionRotate(kept.q, float4{0, 0, side == 0 ? -offset : offset, 0});
            EXPECT_LT(Distance(goal.m_X.t, kept.t + spread), 1e-5f) << side << " frame " << frame;
            EXPECT_LT(Distance(h.Foot(side), goal.m_X.t), 2e-3f) << side << " frame " << frame;
        }
        EXPECT_LT(Distance(memory.m_LeftFootX.t, unspread), 1e-5f) << "frame " << frame;
    }
}

TEST(FeetPass, MovementIsShortenedToItsLimits)
{
    xform from;
    from.t = float4{1, 0, 0, 0};
    xform to;
    to.t = float4{1, 0, 2, 0};
    const float angle = 0.8f;
    to.q = float4{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
    struct Case
    {
        float translationLimit, rotationLimit;
        float distance, vectorPart; // of the movement reached
    };
    const Case cases[] = {
        {100.0f, 100.0f, 2.0f, std::sin(angle / 2)}, // inside the limits: all of it
        {0.0f, 0.0f, 0.0f, 0.0f},                    // held
        {1.0f, 0.4f, 0.5f, 0.2f},                    // per 0.5 s: 0.5 of 2 units, a vector part of 0.2 of 0.39
    };
    for (const Case& c : cases)
    {
        const xform reached = LimitFootMovement(from, to, c.translationLimit, c.rotationLimit, 0.5f);
        EXPECT_NEAR(Distance(reached.t, from.t), c.distance, 1e-5f) << c.translationLimit;
        EXPECT_NEAR(reached.t.x, 1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(reached.q.y), c.vectorPart, 1e-3f) << c.rotationLimit;
        EXPECT_NEAR(reached.q.x * reached.q.x + reached.q.y * reached.q.y + reached.q.z * reached.q.z +
                        reached.q.w * reached.q.w,
                    1.0f, 1e-4f);
    }
}
TEST(FeetPass, ThePivotLeansTowardTheSlowerFootAndHoldsTheBodyOverIt)
{
    struct Case
    {
        float leftSpeed, rightSpeed, pivotXZWeight;
        float pivotWeight;
    };
    const Case cases[] = {
        {1.0f, 3.0f, 1.0f, 0.25f},                            // a quarter of the way from the left foot
        {0.0f, 0.0f, 1.0f, 0.5f},                             // both still: half-way
        {2.0f, 0.0f, 1.0f, 1.0f},                             // only the left foot moves: on the right foot
        {1.0f, 3.0f, 0.5f, 0.375f}, {1.0f, 3.0f, 0.0f, 0.5f}, // no pivot weight: half-way
    };
    HumanPose pose;
    pose.m_GoalArray[0].m_X.t = float4{-0.1f, 0.0f, 0.4f, 0.0f};
    pose.m_GoalArray[1].m_X.t = float4{0.1f, 0.0f, 0.4f, 0.0f};
    for (const Case& c : cases)
    {
        MotionOutput motion;
        motion.m_DeltaTime = 0.5f;
        motion.m_PivotXZWeight = c.pivotXZWeight;
        // Each foot's goal this far (speed times the frame) from where its clip had it before.
        motion.m_PrevLeftFootX.t = pose.m_GoalArray[0].m_X.t - float4{0, 0, c.leftSpeed * 0.5f, 0};
        motion.m_PrevRightFootX.t = pose.m_GoalArray[1].m_X.t - float4{0, 0, c.rightSpeed * 0.5f, 0};
        AvatarMemory memory; // the first evaluation: no correction
        HumanFeetPivot(motion, pose, 1.0f, memory);
        EXPECT_NEAR(memory.m_PivotWeight, c.pivotWeight, 1e-6f) << c.leftSpeed << " " << c.rightSpeed;
        EXPECT_NEAR(memory.m_Pivot.x, -0.1f + 0.2f * c.pivotWeight, 1e-6f);
        EXPECT_EQ(motion.m_Velocity.x, 0.0f);
    }

    // Later frames move the root so that last frame's pivot, measured from where the clips had
    // the feet, stays: by the pivot weight times feetPivotActive.
    for (const float active : {1.0f, 0.5f, 0.0f})
    {
        MotionOutput motion;
        motion.m_DeltaTime = 0.5f;
        motion.m_PivotXZWeight = 1.0f;
        motion.m_Velocity = float4{0.0f, 0.0f, 1.0f, 0.0f};
        AvatarMemory memory;
        memory.m_FirstEval = false;
        memory.m_Pivot = float4{0.3f, 0.7f, 0.2f, 0.0f};
        memory.m_PivotWeight = 0.5f; // last frame's feet (both at the origin here) put it at 0
        HumanFeetPivot(motion, pose, active, memory);
        EXPECT_NEAR(motion.m_Velocity.x, 0.3f * active / 0.5f, 1e-5f) << active;
        EXPECT_NEAR(motion.m_Velocity.y, 0.0f, 1e-6f) << active;
        EXPECT_NEAR(motion.m_Velocity.z, 1.0f + 0.2f * active / 0.5f, 1e-5f) << active;
    }
}
} // namespace FeetPassTest
