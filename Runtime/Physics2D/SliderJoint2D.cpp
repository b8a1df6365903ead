/*
 * Keeps the settings of a sliding joint and mirrors them into a live b2PrismaticJoint. Values are
 * clamped on the way in, by the setters or by CheckConsistency for loaded data, and Create builds
 * the joint from what is stored. Motor and limit setters also update a live joint in place, while
 * a new axis angle needs the joint rebuilt. ReleaseJoint and Create share the cached reference
 * angle, which lets a rebuilt joint keep its rest angle. The state queries read the live joint and
 * give 0 without one.
 */
#include "Runtime/Physics2D/SliderJoint2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/HingeJoint2D.h"

namespace
{
// The speed keeps its sign, since a negative one drives the other way along the axis; the maximum
// force is a magnitude and stops at 0.
JointMotor2D ClampedSliderMotor(const JointMotor2D& motor)
{
    JointMotor2D clamped;
    clamped.m_MotorSpeed = ClampJointValue(motor.m_MotorSpeed, -kJointValueLimit, kJointValueLimit);
    clamped.m_MaximumMotorForce = ClampJointValue(motor.m_MaximumMotorForce, 0, kJointValueLimit);
    return clamped;
}

JointTranslationLimits2D ClampedTranslationLimits(const JointTranslationLimits2D& limits)
{
    JointTranslationLimits2D clamped;
    clamped.m_LowerTranslation = ClampJointValue(limits.m_LowerTranslation, -kJointValueLimit, kJointValueLimit);
    clamped.m_UpperTranslation = ClampJointValue(limits.m_UpperTranslation, -kJointValueLimit, kJointValueLimit);
    // Follows both clamps, so the raised value is in range as well: lower 5 with upper 2 becomes 5
    // and 5, which leaves no room to slide.
    clamped.m_UpperTranslation = std::max(clamped.m_UpperTranslation, clamped.m_LowerTranslation);
    return clamped;
}
} // namespace

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Angle(0), m_UseMotor(false), m_UseLimits(false), m_ReferenceAngleCached(false),
      m_CachedReferenceAngle(0)
{
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
    m_UseMotor = m_UseLimits = false;
}

// Transfer writes the fields without clamping them, so this is where loaded values are brought
// into range.
void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampJointValue(m_Angle, -kJointValueLimit, kJointValueLimit);
    m_Motor = ClampedSliderMotor(m_Motor);
    m_TranslationLimits = ClampedTranslationLimits(m_TranslationLimits);
}

void SliderJoint2D::Create()
{
    if (!CanCreate())
        return;
    const b2Body* bodyA = GetBody();
    const b2Body* bodyB = GetConnectedBody();
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    b2PrismaticJointDef definition;
    definition.localAnchorA = ScaledAnchor();
    definition.localAnchorB = ScaledConnectedAnchor();
    const float angle = JointDegreesToRadians(m_Angle);
    // The axis is a unit vector in body A's frame: 0 degrees gives (1, 0) and 90 gives (0, 1).
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    // If the bodies have turned against each other since the joint was first made, measuring again
    // would take that turn as the new rest angle; the cached one prevents it.
    definition.referenceAngle =
        m_ReferenceAngleCached ? m_CachedReferenceAngle : Physics2D::MeasureReferenceAngle(*bodyA, *bodyB);
    definition.enableLimit = m_UseLimits;
    // Orders the pair even if reversed limits arrive here unclamped: 5 and 2 would give a range of
    // 2 to 5, not the 5 to 5 of the clamping helper.
    definition.lowerTranslation =
        std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.upperTranslation =
        std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = JointDegreesToRadians(m_Motor.m_MotorSpeed);
    FinalizeCreateJoint(definition);
}

void SliderJoint2D::ReleaseJoint(bool resetState)
{
    if (resetState)
        m_ReferenceAngleCached = false;
    else if (m_Joint != nullptr)
    {
        // Must be read while the joint still exists, before the base class releases it. With no
        // joint, an angle cached earlier stays valid.
        m_CachedReferenceAngle = static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
        m_ReferenceAngleCached = true;
    }
    Super::ReleaseJoint(resetState);
}

void SliderJoint2D::SetAngle(float degrees)
{
    m_Angle = ClampJointValue(degrees, -kJointValueLimit, kJointValueLimit);
    // Box2D has no setter for a prismatic joint's axis, so a live joint has to be replaced.
    if (m_Joint != nullptr)
        RecreateJoint(true);
}

void SliderJoint2D::SetUseMotor(bool use)
{
    // Stored even without a joint, so that a later Create picks it up.
    m_UseMotor = use;
    if (auto* joint = static_cast<b2PrismaticJoint*>(m_Joint))
        joint->EnableMotor(use);
}

void SliderJoint2D::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (auto* joint = static_cast<b2PrismaticJoint*>(m_Joint))
        joint->EnableLimit(use);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = ClampedSliderMotor(motor);
    // Giving a motor also switches it on, whatever SetUseMotor said before; SetLimits does the
    // same for limits.
    m_UseMotor = true;
    if (auto* joint = static_cast<b2PrismaticJoint*>(m_Joint))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(JointDegreesToRadians(m_Motor.m_MotorSpeed));
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = ClampedTranslationLimits(limits);
    m_UseLimits = true;
    if (auto* joint = static_cast<b2PrismaticJoint*>(m_Joint))
    {
        joint->EnableLimit(true);
        // Box2D asserts that lower does not exceed upper, which the clamping above has ensured.
        joint->SetLimits(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    }
}

int SliderJoint2D::GetLimitState() const
{
    const auto* joint = static_cast<const b2PrismaticJoint*>(m_Joint);
    if (joint == nullptr)
        return 0;
    // The tolerance is twice Box2D's linear slop, because the solver lets a joint rest slightly
    // off its limit.
    return Physics2D::LimitStateOf(joint->IsLimitEnabled(), joint->GetJointTranslation(), joint->GetLowerLimit(),
                                   joint->GetUpperLimit(), 2.0f * b2_linearSlop);
}

float SliderJoint2D::GetReferenceAngle() const
{
    return m_Joint != nullptr
               ? static_cast<const b2PrismaticJoint*>(m_Joint)->GetReferenceAngle() * kJointRadiansToDegrees
               : 0.0f;
}

float SliderJoint2D::GetJointTranslation() const
{
    return m_Joint != nullptr ? static_cast<const b2PrismaticJoint*>(m_Joint)->GetJointTranslation() : 0.0f;
}

float SliderJoint2D::GetJointSpeed() const
{
    return m_Joint != nullptr ? static_cast<const b2PrismaticJoint*>(m_Joint)->GetJointSpeed() * kJointRadiansToDegrees
                              : 0.0f;
}

float SliderJoint2D::GetMotorForce(float timeStep) const
{
    const float inverse = InverseTimeStep(timeStep);
    if (m_Joint == nullptr || inverse == 0)
        return 0;
    // Box2D multiplies the last step's impulse by the inverse step to get a force: an impulse of
    // 0.5 with an inverse of 50 reads as 25.
    return static_cast<const b2PrismaticJoint*>(m_Joint)->GetMotorForce(inverse);
}

template<class TransferFunction> void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version has to be set before the old-version test below; data of version 1 with an angle
    // of 0 loads as 90.
    transfer.SetVersion(2);
    transfer.Transfer(m_Angle, "m_Angle");
    // Older data measured the angle from the y axis.
    if (transfer.IsOldVersion(1))
        m_Angle += 90;
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    // Realigns the stream after a lone bool. These calls and the field order make up the stored
    // layout, so they must not be moved.
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}

IMPLEMENT_REGISTER_CLASS(SliderJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)
