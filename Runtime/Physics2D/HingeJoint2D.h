#pragma once
// HingeJoint2D (class 233): lets body B turn about the anchor relative to body A (a Box2D
// revolute joint), with an optional motor (speed in degrees a second, the most torque it may use)
// and optional angle limits (degrees, either order). The rest angle (the angle between the bodies
// when the joint was first made) is kept across re-creation for edits, disabling and enabling;
// a reset, destruction or new connected body measures it anew.
// Invariants: motor speed in [-1000000, 1000000], motor torque in [0, 1000000], each limit in
// [-1000000, 1000000].
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class HingeJoint2D : public AnchoredJoint2D
{
    REGISTER_SEALED_CLASS(HingeJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE(HingeJoint2D)

public:
    HingeJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void ReleaseJoint(bool resetState) override;

    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Clamped; switches the motor on.
    void SetMotor(const JointMotor2D& motor);
    const JointAngleLimits2D& GetLimits() const { return m_AngleLimits; }
    // Clamped and kept in the order given; switches the limits on.
    void SetLimits(const JointAngleLimits2D& limits);

    // Read-backs of the live joint (0 without one): 0 inactive, 1 at the lower limit, 2 at the
    // upper, 3 limits equal; angles in degrees, speeds in degrees a second.
    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointAngle() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    JointMotor2D m_Motor;
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor;
    bool m_UseLimits;
    bool m_ReferenceAngleCached;
    float m_CachedReferenceAngle; // radians
};

class b2Body;
namespace Physics2D
{
// The angle of body B less that of body A, formed in double precision.
float MeasureReferenceAngle(const b2Body& bodyA, const b2Body& bodyB);
// Limit state (0 to 3, as GetLimitState) of a value against enabled limits, equal within tolerance.
int LimitStateOf(bool enabled, float value, float lower, float upper, float tolerance);
} // namespace Physics2D
