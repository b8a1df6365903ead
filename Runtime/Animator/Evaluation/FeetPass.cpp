/*
 * Settles a humanoid's feet once the layers are blended. AvatarFeetPass retargets the pose into
 * the IK pose, then moves each animated foot from its last place through LimitFootMovement, with
 * limits taken from the clips' foot speeds plus the root's speed. HumanFeetPivot works on the root
 * motion instead and steers its displacement by a point between the feet. Both carry state between
 * frames in AvatarMemory, and neither reads that state on the first evaluation.
 */
#include "Runtime/Animator/Evaluation/FeetPass.h"
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Human/Retarget.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
float FeetVectorLength(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The rotation's vector part with w made non-negative.
float4 FeetRotationVectorPart(const float4& q)
{
    return q.w < 0.0f ? float4{-q.x, -q.y, -q.z, 0.0f} : float4{q.x, q.y, q.z, 0.0f};
}

float FeetStabilizeLimit(float speed, float hold, float free)
{
    if (speed <= hold)
        return 0.0f;
    return speed > free ? speed * 2.0f : speed;
}

void ClearIKRequests(HumanPose& pose)
{
    // The weights go to zero but the goal transforms written by the retargeting stay, because the
    // feet loop starts from them.
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = float4{};
}
} // namespace

xform LimitFootMovement(const xform& from, const xform& to, float translationLimit, float rotationLimit,
                        float deltaTime)
{
    xform move = XformInvMulNoScale(to, from);
    const float maxTranslation = translationLimit * deltaTime;
    const float distance = FeetVectorLength(move.t);
    if (distance > maxTranslation)
        move.t = distance > 0.0f ? move.t * (maxTranslation / distance) : float4{};
    // A rotation's speed is its vector part's length: keep the axis, shorten that part.
    const float maxTurn = std::fmin(rotationLimit * deltaTime, 1.0f);
    // q and -q are the same rotation; a non-negative w measures the shorter way round.
    const float4 v = FeetRotationVectorPart(move.q);
    const float turn = FeetVectorLength(v);
    if (turn > maxTurn)
    {
        const float4 axis = v * (1.0f / turn);
        move.q = float4{axis.x * maxTurn, axis.y * maxTurn, axis.z * maxTurn, std::sqrt(1.0f - maxTurn * maxTurn)};
    }
    // Scales stay out of the product, since a scale in from would stretch the shortened step; the
    // result takes the scale of to.
    move.s = float4{1.0f, 1.0f, 1.0f, 1.0f};
    xform base = from;
    base.s = float4{1.0f, 1.0f, 1.0f, 1.0f};
    xform reached = XformMul(base, move);
    reached.s = to.s;
    return reached;
}

void AvatarFeetPass(const AvatarConstant& avatar, const FeetPassInput& input, AvatarMemory& memory,
                    HumanEvaluation& evaluation)
{
    // Cleared before the early returns, so a foot kept in an earlier frame is not reported again.
    evaluation.m_FeetKept[0] = evaluation.m_FeetKept[1] = false;
    const Rig::Human& human = *evaluation.m_Human;
    HumanPose& ik = *evaluation.m_IKPose;
    HumanPose* massCenter = evaluation.m_MassCenterPose;
    if (input.layerCount > 1 && !input.layersAffectMassCenter && massCenter != nullptr)
        RetargetTo(human, *massCenter, evaluation.m_EvaluatedPose, memory.m_AvatarX, ik, *evaluation.m_HumanLocal,
                   *evaluation.m_HumanSecond);
    else
    {
        if (massCenter != nullptr)
            HumanPoseCopy(*massCenter, *evaluation.m_EvaluatedPose, false);
        RetargetEvaluatedPose(avatar, memory, evaluation);
    }
    if (input.layerCount == 0)
        return;
    ClearIKRequests(ik);
    if (!input.ikOnFeet)
        return;

    // A NaN, zero or negative step becomes 0: the root's speeds read as 0 and the limits allow no
    // move, so a stabilised foot stays at its kept place.
    const float dt = std::isnan(input.deltaTime) || input.deltaTime <= 0.0f ? 0.0f : input.deltaTime;
    const float inverse = dt > 0.0f ? 1.0f / dt : 0.0f;
    const float rootTranslation = FeetVectorLength(input.rootDisplacement.t) * inverse;
    const float rootRotation = FeetVectorLength(FeetRotationVectorPart(input.rootDisplacement.q)) * inverse;
    const float spacing = human.m_FeetSpacing * human.m_Scale;
    for (int side = 0; side < 2; ++side)
    {
        if (!evaluation.m_FootGoalsAnimated[side])
            continue;
        HumanGoal& goal = ik.m_GoalArray[side];
        xform& kept = side == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
        goal.m_WeightT = 1.0f;
        goal.m_WeightR = 1.0f;
        if (input.stabilizeFeet && !memory.m_FirstEval)
        {
            // Speeds come in pairs per side, translation then rotation, so the right foot reads
            // entries 2 and 3.
            const float translationLimit = FeetStabilizeLimit(evaluation.m_FootSpeeds[2 * side] + rootTranslation,
                                                              kFootTranslationHold, kFootTranslationFree);
            const float rotationLimit = FeetStabilizeLimit(evaluation.m_FootSpeeds[2 * side + 1] + rootRotation,
                                                           kFootRotationHold, kFootRotationFree);
            goal.m_X = LimitFootMovement(kept, goal.m_X, translationLimit, rotationLimit, dt);
        }
        kept = goal.m_X;
        const float offset = side == 0 ? -spacing : spacing;
        goal.m_X.t = goal.m_X.t + QuaternionRotate(goal.m_X.q, float4{0.0f, 0.0f, offset, 0.0f});
        evaluation.m_FeetKept[side] = true;
    }
}

void HumanFeetPivot(MotionOutput& motion, const HumanPose& pose, float feetPivotActive, AvatarMemory& memory)
{
    const float dt = motion.m_DeltaTime;
    const float inverse = dt > 0.0f ? 1.0f / dt : 0.0f;
    xform displacement = MotionDisplacement(motion);
    const xform& left = pose.m_GoalArray[0].m_X;
    const xform& right = pose.m_GoalArray[1].m_X;
    // How far each foot goal moved since the clips' previous frame, the root's move included.
    const float leftSpeed = FeetVectorLength(XformMul(displacement, left).t - motion.m_PrevLeftFootX.t) * inverse;
    const float rightSpeed = FeetVectorLength(XformMul(displacement, right).t - motion.m_PrevRightFootX.t) * inverse;
    const float f = motion.m_PivotXZWeight * feetPivotActive;
    if (!memory.m_FirstEval && f != 0.0f)
    {
        const float4 previousLeft = motion.m_PrevLeftFootX.t;
        const float4 previousRight = motion.m_PrevRightFootX.t;
        // The first term is last frame's pivot, the second the same point rebuilt from the clips'
        // previous feet with last frame's weight. Their difference is the drift to undo; its
        // height is dropped below.
        const float4 drift = memory.m_Pivot - (previousLeft + (previousRight - previousLeft) * memory.m_PivotWeight);
        displacement.t = XformMulVec(displacement, float4{drift.x * f, 0.0f, drift.z * f, 0.0f});
        displacement.t.w = 0.0f;
        motion.m_Velocity = displacement.t * inverse;
    }
    const float sum = leftSpeed + rightSpeed;
    const float share = sum > 0.0f ? std::fmin(std::fmax(leftSpeed / sum, 0.0f), 1.0f) : 0.5f;
    // A lower weight draws the share toward the middle: speeds 1 and 3 give 0.25, which becomes
    // 0.375 at weight 0.5 and 0.5 at weight 0. This also runs on the first evaluation, so the next
    // frame has a pivot to compare with.
    memory.m_PivotWeight = (share - 0.5f) * motion.m_PivotXZWeight + 0.5f;
    memory.m_Pivot = left.t + (right.t - left.t) * memory.m_PivotWeight;
}
