/*
 * Keeps the suspension and motor settings of a wheel joint and carries them to a Box2D joint when
 * one exists. The setters store finite values whether or not a joint is live, and Create reads the
 * stored values when it builds one. Motor changes go straight to the live joint, while a
 * suspension change rebuilds it. Angles and speeds are held in degrees and become radians only on
 * the way to Box2D.
 */
#include "Runtime/Physics2D/WheelJoint2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
bool IsFiniteSuspension(const JointSuspension2D& s)
{
    return std::isfinite(s.m_DampingRatio) && std::isfinite(s.m_Frequency) && std::isfinite(s.m_Angle);
}

bool IsFiniteMotor(const JointMotor2D& m)
{
    return std::isfinite(m.m_MotorSpeed) && std::isfinite(m.m_MaximumMotorForce);
}

// angle / 360 * 2 * pi in double precision, rounded to single before the cosine and sine.
b2Vec2 SuspensionAxis(float degrees)
{
    // For 90 degrees, 0.25 * 2 * pi gives about 1.5708, so the axis comes out as roughly (0, 1).
    const float radians = float(double(degrees) / 360.0 * 2.0 * 3.1415927410125732);
    return b2Vec2(std::cos(radians), std::sin(radians));
}
} // namespace

WheelJoint2D::WheelJoint2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UseMotor(false) {}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_Motor = JointMotor2D();
    m_UseMotor = false;
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Suspension.m_DampingRatio = ClampJointValue(m_Suspension.m_DampingRatio, 0, 1);
    m_Suspension.m_Frequency = ClampJointValue(m_Suspension.m_Frequency, 0, kJointValueLimit);
    m_Suspension.m_Angle = ClampJointValue(m_Suspension.m_Angle, -kJointValueLimit, kJointValueLimit);
    m_Motor.m_MotorSpeed = ClampJointValue(m_Motor.m_MotorSpeed, -kJointValueLimit, kJointValueLimit);
    m_Motor.m_MaximumMotorForce = ClampJointValue(m_Motor.m_MaximumMotorForce, 0, kJointValueLimit);
}

void WheelJoint2D::Create()
{
    // A wheel turns on another body, never on the world.
    if (!CanCreate() || ResolveConnectedRigidbody() == nullptr)
        return;
    const b2Body* bodyA = GetBody();
    const b2Body* bodyB = GetConnectedBody();
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    b2WheelJointDef definition;
    definition.localAnchorA = ScaledAnchor();
    definition.localAnchorB = ScaledConnectedAnchor();
    definition.localAxisA = SuspensionAxis(m_Suspension.m_Angle);
    definition.enableMotor = m_UseMotor;
    // Handed to Box2D as a torque, although the field is named a force.
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = JointDegreesToRadians(m_Motor.m_MotorSpeed);
    // Box2D takes stiffness and damping, which depend on the bodies' masses at this moment. With
    // two bodies of mass 1 the effective mass is 0.5, so 2 Hz and a ratio of 0.5 give a stiffness
    // of about 79 and a damping of about 6.3.
    b2LinearStiffness(definition.stiffness, definition.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio,
                      bodyA, bodyB);
    FinalizeCreateJoint(definition);
}

void WheelJoint2D::SetSuspension(const JointSuspension2D& suspension)
{
    if (!IsFiniteSuspension(suspension))
    {
        ErrorStringObject("WheelJoint2D: the suspension's values must be finite; the suspension was not changed.",
                          GetInstanceID());
        return;
    }
    // Stored before the rebuild, because Create works out the axis, stiffness and damping from
    // this field.
    m_Suspension = suspension;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void WheelJoint2D::SetUseMotor(bool use)
{
    m_UseMotor = use;
    // A null joint stays null through the cast, so without a live joint only the stored flag
    // changes.
    if (auto* joint = static_cast<b2WheelJoint*>(m_Joint))
        joint->EnableMotor(use);
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    if (!IsFiniteMotor(motor))
    {
        ErrorStringObject("WheelJoint2D: the motor's values must be finite; the motor was not changed.",
                          GetInstanceID());
        return;
    }
    m_Motor = motor;
    m_UseMotor = true;
    if (auto* joint = static_cast<b2WheelJoint*>(m_Joint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(JointDegreesToRadians(m_Motor.m_MotorSpeed));
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

float WheelJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? static_cast<const b2WheelJoint*>(m_Joint)->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::GetJointSpeed() const
{
    if (m_Joint == nullptr)
        return 0;
    // With body A turning at 1 radian a second and body B at 3, the difference of 2 reads as about
    // 114.6 degrees a second.
    return (m_Joint->GetBodyB()->GetAngularVelocity() - m_Joint->GetBodyA()->GetAngularVelocity()) *
           kJointRadiansToDegrees;
}

float WheelJoint2D::GetMotorTorque(float timeStep) const
{
    const float inverse = InverseTimeStep(timeStep);
    if (m_Joint == nullptr || inverse == 0)
        return 0;
    // Box2D keeps the motor's impulse over a step and multiplies it by the inverse step: an
    // impulse of 0.1 at an inverse of 50 gives a torque of 5.
    return static_cast<const b2WheelJoint*>(m_Joint)->GetMotorTorque(inverse);
}

template<class TransferFunction> void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    // Pads after the single bool so that the motor's values start aligned; the order of these
    // calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}

IMPLEMENT_REGISTER_CLASS(WheelJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(WheelJoint2D)
