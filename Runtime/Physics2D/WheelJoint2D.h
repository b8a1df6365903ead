#pragma once
// WheelJoint2D (class 235): a wheel (body B) on a spring suspension along an axis of body A (the
// suspension's angle, degrees; 90 is up), free to turn, with an optional motor turning it; a
// Box2D wheel joint, whose spring stiffness and damping are worked out from the suspension's
// frequency and damping ratio and the bodies' masses. It needs a connected body: without one no
// Box2D joint is made and the read-backs are 0.
// Invariants after loading: the suspension's damping ratio in [0, 1], frequency in [0, 1000000],
// angle and motor speed in [-1000000, 1000000], motor torque in [0, 1000000]. Its setters store
// finite values unchanged and refuse values that are not finite, with a message.
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class WheelJoint2D : public AnchoredJoint2D
{
    REGISTER_SEALED_CLASS(WheelJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE(WheelJoint2D)

public:
    WheelJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    // A live joint is made again.
    void SetSuspension(const JointSuspension2D& suspension);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Switches the motor on.
    void SetMotor(const JointMotor2D& motor);

    float GetJointTranslation() const;
    // The wheel's turning speed relative to body A, degrees a second.
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor;
};
