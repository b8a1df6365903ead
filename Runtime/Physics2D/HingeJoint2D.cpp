/*
 * Drives a Box2D revolute joint from settings kept in degrees, converting to radians on the way in
 * and back to degrees for the angle and speed readings. Create builds the joint from the stored
 * settings, and the setters update both the fields and any live joint. The reference angle, the
 * relative rotation that counts as zero, is carried over when a joint is rebuilt without resetting
 * its state. Without a live joint the readings are 0.
 */
#include "Runtime/Physics2D/HingeJoint2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace Physics2D
{
// The angle of B relative to A. With A at 0.5 and B at 2 radians it is 1.5, and a joint created
// with it reads angle 0 in that pose.
float MeasureReferenceAngle(const b2Body& bodyA, const b2Body& bodyB)
{
    return float(double(bodyB.GetAngle()) - double(bodyA.GetAngle()));
}

// Returns 0 for no limit reached, 1 for the lower, 2 for the upper and 3 when the two practically
// coincide. That case is tested first, as otherwise a value resting on both would report 1. With
// limits 0 and 0.5 and a small tolerance, 0.5 gives 2 and 0.2 gives 0.
int LimitStateOf(bool enabled, float value, float lower, float upper, float tolerance)
{
    if (!enabled)
        return 0;
    if (std::fabs(upper - lower) < tolerance)
        return 3;
    if (value <= lower)
        return 1;
    return value >= upper ? 2 : 0;
}
} // namespace Physics2D

namespace
{
JointMotor2D ClampedHingeMotor(const JointMotor2D& motor)
{
    JointMotor2D clamped;
    clamped.m_MotorSpeed = ClampJointValue(motor.m_MotorSpeed, -kJointValueLimit, kJointValueLimit);
    // The speed may be negative, which turns the motor the other way, but the force is a maximum
    // and so starts at 0.
    clamped.m_MaximumMotorForce = ClampJointValue(motor.m_MaximumMotorForce, 0, kJointValueLimit);
    return clamped;
}
} // namespace

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_UseMotor(false), m_UseLimits(false), m_ReferenceAngleCached(false),
      m_CachedReferenceAngle(0)
{
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
    m_UseMotor = m_UseLimits = false;
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = ClampedHingeMotor(m_Motor);
    // Each angle is clamped by itself and their order is left alone; a swapped pair is sorted when
    // it goes to Box2D.
    m_AngleLimits.m_LowerAngle = ClampJointValue(m_AngleLimits.m_LowerAngle, -kJointValueLimit, kJointValueLimit);
    m_AngleLimits.m_UpperAngle = ClampJointValue(m_AngleLimits.m_UpperAngle, -kJointValueLimit, kJointValueLimit);
}

void HingeJoint2D::Create()
{
    if (!CanCreate())
        return;
    const b2Body* bodyA = GetBody();
    const b2Body* bodyB = GetConnectedBody();
    // Both bodies are needed because their current angles may be measured below.
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    b2RevoluteJointDef definition;
    definition.localAnchorA = ScaledAnchor();
    definition.localAnchorB = ScaledConnectedAnchor();
    // A cached angle keeps zero where it was before the rebuild. Measuring again would make the
    // current pose the new zero and shift the limits with it.
    definition.referenceAngle =
        m_ReferenceAngleCached ? m_CachedReferenceAngle : Physics2D::MeasureReferenceAngle(*bodyA, *bodyB);
    const float lower = JointDegreesToRadians(m_AngleLimits.m_LowerAngle);
    const float upper = JointDegreesToRadians(m_AngleLimits.m_UpperAngle);
    definition.enableLimit = m_UseLimits;
    // Box2D expects lower <= upper. Limits entered as 90 and -45 degrees become about -0.785 and
    // 1.571 radians.
    definition.lowerAngle = std::min(lower, upper);
    definition.upperAngle = std::max(lower, upper);
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = JointDegreesToRadians(m_Motor.m_MotorSpeed);
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(definition);
}

void HingeJoint2D::ReleaseJoint(bool resetState)
{
    if (resetState)
        m_ReferenceAngleCached = false;
    else if (m_Joint != nullptr)
    {
        // Read before the base class releases the joint, while m_Joint can still be used. With
        // resetState the cache is dropped instead, so the next Create measures the bodies afresh.
        m_CachedReferenceAngle = static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle();
        m_ReferenceAngleCached = true;
    }
    Super::ReleaseJoint(resetState);
}

void HingeJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    if (auto* joint = static_cast<b2RevoluteJoint*>(m_Joint))
        joint->EnableMotor(use);
}

void HingeJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (auto* joint = static_cast<b2RevoluteJoint*>(m_Joint))
        joint->EnableLimit(use);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampedHingeMotor(motor);
    // Assigning a motor also switches it on; SetUseMotor(false) must follow if it is to stay off.
    m_UseMotor = true;
    if (auto* joint = static_cast<b2RevoluteJoint*>(m_Joint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(JointDegreesToRadians(m_Motor.m_MotorSpeed));
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits.m_LowerAngle = ClampJointValue(limits.m_LowerAngle, -kJointValueLimit, kJointValueLimit);
    m_AngleLimits.m_UpperAngle = ClampJointValue(limits.m_UpperAngle, -kJointValueLimit, kJointValueLimit);
    // Assigning limits switches them on too, in the field as well as in the live joint, so a later
    // rebuild agrees.
    m_UseLimits = true;
    if (auto* joint = static_cast<b2RevoluteJoint*>(m_Joint))
    {
        joint->EnableLimit(true);
        const float lower = JointDegreesToRadians(m_AngleLimits.m_LowerAngle);
        const float upper = JointDegreesToRadians(m_AngleLimits.m_UpperAngle);
        joint->SetLimits(std::min(lower, upper), std::max(lower, upper));
    }
}

int HingeJoint2D::GetLimitState() const
{
    const auto* joint = static_cast<const b2RevoluteJoint*>(m_Joint);
    if (joint == nullptr)
        return 0;
    // The tolerance is in radians, like the angles: twice Box2D's angular slop is about 0.07, so
    // limits less than about 4 degrees apart count as equal.
    return Physics2D::LimitStateOf(joint->IsLimitEnabled(), joint->GetJointAngle(), joint->GetLowerLimit(),
                                   joint->GetUpperLimit(), 2.0f * b2_angularSlop);
}

float HingeJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr
               ? static_cast<const b2RevoluteJoint*>(m_Joint)->GetReferenceAngle() * kJointRadiansToDegrees
               : 0.0f;
}

float HingeJoint2D::GetJointAngle() const
{
    return m_Joint != nullptr ? static_cast<const b2RevoluteJoint*>(m_Joint)->GetJointAngle() * kJointRadiansToDegrees
                              : 0.0f;
}

float HingeJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? static_cast<const b2RevoluteJoint*>(m_Joint)->GetJointSpeed() * kJointRadiansToDegrees
                              : 0.0f;
}

float HingeJoint2D::GetMotorTorque(float timeStep) const
{
    const float inverse = InverseTimeStep(timeStep);
    // Box2D multiplies the motor's impulse by the inverse step to get a torque: impulse 0.1 at 50
    // steps per second gives 5. A zero inverse carries no such rate, so 0 is returned.
    if (m_Joint == nullptr || inverse == 0)
        return 0;
    return static_cast<const b2RevoluteJoint*>(m_Joint)->GetMotorTorque(inverse);
}

template<class TransferFunction> void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    // Each flag is padded before the structure after it, so these Align calls and the field order
    // are part of the stored layout.
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}

IMPLEMENT_REGISTER_CLASS(HingeJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)
