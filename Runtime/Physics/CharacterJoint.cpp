/*
 * Builds a joint that holds two bodies together at a point and limits their twist and swing. The
 * setters clean and store their values and write them to the kit joint if there is one, so they
 * work before and after creation; Create makes the joint and then replays the stored values
 * through the same setters. The kit keeps one record for the twist pair and one for the swing
 * pair, so each write reads the record, changes its own part and puts it back. Loaded values
 * bypass the setters and are bounded in CheckConsistency.
 */
#include "Runtime/Physics/CharacterJoint.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/PhysicsMath.h"

namespace
{
using PhysicsKit::D6Axis;
using PhysicsKit::D6Motion;

// An angular limit's contact distance in the kit (radians): the given one when positive, else
// a share of the span; at least 0.2.
float AngularContactDistance(float givenDegrees, float span)
{
    // 30 degrees gives about 0.52. Without a positive value, NaN included, the share is at most
    // 0.1, so the floor decides and the result is 0.2.
    float contact = givenDegrees > 0 ? JointRadians(givenDegrees) : std::min(0.49f * span, 0.1f);
    return std::max(contact, 0.2f);
}

// NaN is taken as 0 (no clamp catches it).
float Finite(float value) { return std::isnan(value) ? 0.0f : value; }
} // namespace

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_SwingAxis(0, 1, 0) {}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_TwistLimitSpring = m_SwingLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = SoftJointLimit();
    m_LowTwistLimit.limit = -20;
    m_HighTwistLimit = SoftJointLimit();
    m_HighTwistLimit.limit = 70;
    m_Swing1Limit = m_Swing2Limit = SoftJointLimit();
    m_Swing1Limit.limit = m_Swing2Limit.limit = 40;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180;
}

// Only the angles trade places: low 50 and high 20 become 20 and 50, while each limit keeps its
// own bounciness and contact distance. Infinite angles are caught by the clamp, NaN by Finite.
void CharacterJoint::ClampTwistLimits()
{
    m_LowTwistLimit.limit = std::clamp(Finite(m_LowTwistLimit.limit), -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(Finite(m_HighTwistLimit.limit), -180.0f, 180.0f);
    if (m_LowTwistLimit.limit > m_HighTwistLimit.limit)
        std::swap(m_LowTwistLimit.limit, m_HighTwistLimit.limit);
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    ClampTwistLimits();
    m_Swing1Limit.limit = std::clamp(Finite(m_Swing1Limit.limit), 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(Finite(m_Swing2Limit.limit), 0.0f, 180.0f);
}

void CharacterJoint::GetWorldAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = m_Axis;
    // Written as a negated comparison so that a NaN axis also takes the x axis, as a near-zero one
    // does.
    if (!(SqrMagnitude(axis) >= 1e-5f))
        axis = Vector3f(1, 0, 0);
    normal = m_SwingAxis;
    // Done in local space, before both directions are turned into world space.
    OrthoNormalize(&axis, &normal);
    const Transform* own = GetGameObject().QueryComponent<Transform>();
    anchor = own->TransformPoint(m_Anchor);
    axis = own->TransformDirection(axis);
    normal = own->TransformDirection(normal);
}

void CharacterJoint::Create()
{
    if (!CreateKitJoint(static_cast<int>(PhysicsKit::JointType::kD6)))
        return;
    PhysicsKit::Joint& kit = *m_KitJoint;
    // The locked linear axes keep the anchors together; only the three angular axes may move,
    // within limits.
    for (D6Axis axis : {D6Axis::kX, D6Axis::kY, D6Axis::kZ})
        kit.setMotion(axis, D6Motion::kLocked);
    for (D6Axis axis : {D6Axis::kTwist, D6Axis::kSwing1, D6Axis::kSwing2})
        kit.setMotion(axis, D6Motion::kLimited);
    kit.setProjectionLinearTolerance(m_ProjectionDistance);
    kit.setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    kit.setConstraintFlag(PhysicsKit::kConstraintProjectToActor0, m_EnableProjection);
    kit.setConstraintFlag(PhysicsKit::kConstraintProjectToActor1, m_EnableProjection);
    // The springs come after the limits. SetTwistLimitSpring recomputes the shared contact
    // distance from the low limit, so that one remains after creation, while the restitution
    // remains that of the high limit, set last.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(false);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    SetupAxes(kJointFrameRotations);
}

// The kit's twist limit is one record: it receives the stored pair (clamped and ordered, within
// 177 degrees either way), so a limit that crossed the other never reaches the kit reversed; the
// restitution is the bounciness of the limit set last.
void CharacterJoint::WriteTwistLimit(bool low, const SoftJointLimit& limit)
{
    if (m_KitJoint == nullptr)
        return;
    // Starting from the kit's record keeps the stiffness and damping that SetTwistLimitSpring
    // wrote.
    PhysicsKit::JointAngularLimitPair twist = m_KitJoint->getTwistLimit();
    twist.restitution = std::clamp(Finite(limit.bounciness), 0.0f, 1.0f);
    twist.lower = JointRadians(std::max(m_LowTwistLimit.limit, -177.0f));
    twist.upper = JointRadians(std::min(m_HighTwistLimit.limit, 177.0f));
    const SoftJointLimit& stored = low ? m_LowTwistLimit : m_HighTwistLimit;
    twist.contactDistance = AngularContactDistance(stored.contactDistance, twist.upper - twist.lower);
    // Set back to limited first, as an earlier call with equal limits may have locked the axis. An
    // equal pair, such as 0 and 0, has no span and is locked below.
    m_KitJoint->setMotion(D6Axis::kTwist, D6Motion::kLimited);
    m_KitJoint->setTwistLimit(twist);
    if (twist.upper == twist.lower)
        m_KitJoint->setMotion(D6Axis::kTwist, D6Motion::kLocked);
}

// The new value may end up as the high limit: setting low to 50 while high is 20 stores low 20 and
// high 50. The bounciness passed on is still that of the given limit.
void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    ClampTwistLimits();
    WriteTwistLimit(true, limit);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    ClampTwistLimits();
    WriteTwistLimit(false, limit);
}

// The cone holds both swing angles, so the other one is kept as it was read.
void CharacterJoint::WriteSwingLimit(bool first)
{
    if (m_KitJoint == nullptr)
        return;
    const SoftJointLimit& stored = first ? m_Swing1Limit : m_Swing2Limit;
    PhysicsKit::JointLimitCone cone = m_KitJoint->getSwingLimit();
    cone.restitution = std::clamp(Finite(stored.bounciness), 0.0f, 1.0f);
    // The kit gets 3 to 177 degrees: a stored 1 becomes 3. A stored 0 also writes 3, but the axis
    // is then locked below, so it does not swing.
    float angle = JointRadians(std::clamp(stored.limit, 3.0f, 177.0f));
    (first ? cone.yAngle : cone.zAngle) = angle;
    // The narrower of the two angles serves as the span.
    cone.contactDistance = AngularContactDistance(stored.contactDistance, std::min(cone.yAngle, cone.zAngle));
    D6Axis axis = first ? D6Axis::kSwing1 : D6Axis::kSwing2;
    m_KitJoint->setMotion(axis, D6Motion::kLimited);
    m_KitJoint->setSwingLimit(cone);
    if (stored.limit == 0)
        m_KitJoint->setMotion(axis, D6Motion::kLocked);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    // NaN is stored as 0, which makes WriteSwingLimit lock the axis.
    m_Swing1Limit.limit = std::clamp(Finite(limit.limit), 0.0f, 180.0f);
    WriteSwingLimit(true);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    m_Swing2Limit.limit = std::clamp(Finite(limit.limit), 0.0f, 180.0f);
    WriteSwingLimit(false);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    // Negative and NaN values become 0. The stored spring is updated even without a kit joint, and
    // Create applies it later.
    m_TwistLimitSpring.spring = std::max(Finite(spring.spring), 0.0f);
    m_TwistLimitSpring.damper = std::max(Finite(spring.damper), 0.0f);
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::JointAngularLimitPair twist = m_KitJoint->getTwistLimit();
    twist.stiffness = m_TwistLimitSpring.spring;
    twist.damping = m_TwistLimitSpring.damper;
    twist.contactDistance = AngularContactDistance(m_LowTwistLimit.contactDistance, twist.upper - twist.lower);
    m_KitJoint->setTwistLimit(twist);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring.spring = std::max(Finite(spring.spring), 0.0f);
    m_SwingLimitSpring.damper = std::max(Finite(spring.damper), 0.0f);
    if (m_KitJoint == nullptr)
        return;
    // Angles, restitution and contact distance stay as the limit setters left them.
    PhysicsKit::JointLimitCone cone = m_KitJoint->getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    m_KitJoint->setSwingLimit(cone);
}

void CharacterJoint::SetEnableProjection(bool value)
{
    m_EnableProjection = value;
    if (m_KitJoint == nullptr)
        return;
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintProjectToActor0, value);
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintProjectToActor1, value);
}

void CharacterJoint::SetProjectionDistance(float distance)
{
    // NaN becomes 0, and an overlarge distance stops at kJointUnbreakable.
    m_ProjectionDistance = std::clamp(Finite(distance), 0.0f, kJointUnbreakable);
    if (m_KitJoint != nullptr)
        m_KitJoint->setProjectionLinearTolerance(m_ProjectionDistance);
}

void CharacterJoint::SetProjectionAngle(float degrees)
{
    m_ProjectionAngle = std::clamp(Finite(degrees), 0.0f, 180.0f);
    if (m_KitJoint != nullptr)
        m_KitJoint->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
}

// The order of the calls is the stored order, so fields must not be moved. No bounds are applied
// while reading.
template<class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    if (transfer.IsOldVersion(1))
    {
        // Version 1 kept a spring inside every limit; the twist pair and the swing pair now share
        // one spring record each, which takes the stiffer spring and damper of the pair.
        OldSoftJointLimit low, high, swing1, swing2;
        // The names match the current fields but the record type is the old one, so these are read
        // into locals and split into limits and shared springs once the four are in.
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        m_TwistLimitSpring = SharedLimitSpring(low, high);
        m_LowTwistLimit = CurrentLimit(low);
        m_HighTwistLimit = CurrentLimit(high);
        m_SwingLimitSpring = SharedLimitSpring(swing1, swing2);
        m_Swing1Limit = CurrentLimit(swing1);
        m_Swing2Limit = CurrentLimit(swing2);
    }
    else
    {
        transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    // Pads after the bool, so the floats that follow start on an aligned position.
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    TransferTail(transfer);
}

IMPLEMENT_REGISTER_CLASS(CharacterJoint)
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)
