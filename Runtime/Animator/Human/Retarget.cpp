/*
 * Turns muscle values into a skeleton pose whose body sits on the pose's root, and redistributes
 * limb twist afterwards. RetargetTo works in a fixed order: root and goals are scaled and moved,
 * muscles become local rotations, and the resulting globals give the mass centre and orientation
 * from which the hips are placed. TwistSolve is a separate pass over local rotations, using a
 * second pose as working space. Both write into poses supplied by the caller and keep no state
 * between calls.
 */
#include "Runtime/Animator/Human/Retarget.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanBody.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Skeleton/SkeletonChains.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

using namespace HumanTrait;

namespace
{
// The goal's translation scaled to the avatar and the goal carried into the avatar's space.
xform GoalToAvatar(const xform& goal, float scale, const xform& avatarX)
{
    // Only the goal's own translation is scaled, before the composition, so the offset in avatarX
    // is taken as already being in avatar size.
    xform scaled = goal;
    scaled.t = scaled.t * scale;
    return XformMul(avatarX, scaled);
}
} // namespace

void RetargetTo(const Rig::Human& human, const HumanPose& first, const HumanPose* last, const xform& avatarX,
                HumanPose& out, Rig::SkeletonPose& local, Rig::SkeletonPose& global)
{
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    // This overwrites out's animated parts at once, so last must not be the same record as out:
    // its values would be lost before they are read below.
    HumanPoseCopy(out, first, false);

    out.m_RootX.t = out.m_RootX.t * human.m_Scale;
    out.m_RootX = XformMul(avatarX, out.m_RootX);

    const HumanPose& goals = last != nullptr ? *last : first;
    for (int g = 0; g < kGoalCount; ++g)
    {
        xform x = GoalToAvatar(goals.m_GoalArray[g].m_X, human.m_Scale, avatarX);
        if (g < 2)
        {
            // A foot goal is where the sole is; the solver wants the ankle, the foot's length
            // above it along the goal's own X axis.
            const float length = HumanGetFootLength(human, g == 0);
            x.t = x.t + QuaternionRotate(x.q, float4{-length * x.s.x, 0.0f, 0.0f, 0.0f});
        }
        out.m_GoalArray[g].m_X = x;
    }

    // Starting from the default pose gives nodes that no muscle drives a defined transform.
    // Folding must come before the muscles are applied, or the values of absent bones would have
    // no effect.
    SkeletonPoseCopy(*human.m_SkeletonPose, local);
    HumanPoseFoldMissingDoF(human, out);
    HumanApplyDoF(human, out, local);
    SkeletonPoseComputeGlobal(skeleton, local, global);

    // Place the hips so that the body (mass centre and orientation) sits at the root node.
    const xform body{HumanComputeMassCenter(human, global), HumanComputeBodyOrientation(human, global),
                     float4{1, 1, 1, 1}};
    const uint32_t hips = uint32_t(human.m_HumanBoneIndex[kHips]);
    // The hips are re-expressed relative to the body frame, so placing the root node also places
    // the mass centre. The product leaves scale out, hence the next line restores it.
    local.m_X[hips] = XformInvMulNoScale(global.m_X[hips], body);
    local.m_X[hips].s = global.m_X[hips].s;

    // Only muscle and finger values are taken from last, which keeps the root and goals already
    // converted in out. The hips placed from first also survive, since applying muscles does not
    // write them. The copied values are raw, so they need folding again.
    if (last != nullptr)
    {
        HumanPoseCopy(out, *last, true);
        HumanPoseFoldMissingDoF(human, out);
        HumanApplyDoF(human, out, local);
    }
    local.m_X[0] = out.m_RootX;
}

void TwistSolvePair(const Rig::Human& human, Rig::SkeletonPose& local, Rig::SkeletonPose& scratch, int boneA, int boneB,
                    float factor)
{
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    const int32_t a = human.m_HumanBoneIndex[boneA];
    const int32_t b = human.m_HumanBoneIndex[boneB];
    if (a < 0 || b < 0)
        return;
    const int32_t p = skeleton.m_Node[uint32_t(a)].m_ParentId;
    // An identity rotation at a's parent makes the chain's results relative to that parent, so the
    // bones further up need not be evaluated.
    if (p >= 0)
        scratch.m_X[uint32_t(p)].q = float4{0, 0, 0, 1};
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, b, a);
    // Both rotations are copied before a changes: ra serves as the reference for the alignment,
    // and rb is the orientation b must end with.
    const float4 ra = local.m_X[uint32_t(a)].q;
    const float4 rb = scratch.m_X[uint32_t(b)].q;

    const Rig::Axes* axes = SkeletonNodeAxes(&skeleton, a);
    if (axes != nullptr)
    {
        float4 v = QuaternionToAxes(ra, *axes);
        // Only the roll is scaled; the y and z swing stay. With a factor of 0.5 a roll value of
        // 0.8 becomes 0.4, and b takes up the difference.
        v.x *= factor;
        local.m_X[uint32_t(a)].q = AxesToQuaternion(v, *axes);
    }
    SkeletonAlignMainAxis(skeleton, ra, local.m_X[uint32_t(a)].q, a);

    // The chain is rebuilt with the new rotation of a, which also overwrites b's entry. Putting rb
    // back afterwards and solving b's local rotation from it moves the removed twist into b.
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, scratch, b, a);
    scratch.m_X[uint32_t(b)].q = rb;
    SkeletonPoseComputeLocalRotationChain(skeleton, scratch, local, b, b);
}

void TwistSolve(const Rig::Human& human, Rig::SkeletonPose& local, Rig::SkeletonPose& scratch)
{
    struct Pair
    {
        int a, b;
        float Rig::Human::*factor;
    };
    // The order matters: a forearm shares its own twist with the hand before it receives any from
    // the upper arm. The other way round, part of the upper arm's twist would travel on to the
    // hand.
    static const Pair kPairs[] = {
        {kLeftLowerArm, kLeftHand, &Rig::Human::m_ForeArmTwist},
        {kLeftUpperArm, kLeftLowerArm, &Rig::Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Rig::Human::m_ForeArmTwist},
        {kRightUpperArm, kRightLowerArm, &Rig::Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Rig::Human::m_LegTwist},
        {kLeftUpperLeg, kLeftLowerLeg, &Rig::Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Rig::Human::m_LegTwist},
        {kRightUpperLeg, kRightLowerLeg, &Rig::Human::m_UpperLegTwist},
    };
    for (const Pair& pair : kPairs)
        TwistSolvePair(human, local, scratch, pair.a, pair.b, human.*pair.factor);
}
