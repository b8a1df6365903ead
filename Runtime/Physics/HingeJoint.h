#pragma once
// HingeJoint (class 59): lets its body turn about one axis through the anchor, relative to the
// connected body or the world, with an optional limit and either a motor or a spring towards a
// target angle. The kit joint is revolute while the spring is off and a D6 joint driven about
// its twist axis while it is on. Angles are degrees here and radians in the kit.
#include <cstdint>
#include "Runtime/Physics/Joint.h"

struct JointMotor
{
    float targetVelocity = 0; // degrees per second
    float force = 0;
    int32_t freeSpin = 0;
    DECLARE_SERIALIZE_NO_PPTR(JointMotor)
};

struct JointLimits
{
    float min = 0;
    float minBounce = 0;
    float reserved0 = 0;
    float max = 0;
    float maxBounce = 0;
    float reserved1 = 0;
    float contactDistance = 0;
    DECLARE_SERIALIZE_NO_PPTR(JointLimits)
};

class HingeJoint : public Joint
{
    REGISTER_SEALED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(HingeJoint)

public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode);
    void Create() override;
    void CheckConsistency() override;

    void SetUseLimits(bool value);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseMotor(bool value);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseSpring(bool value);
    bool GetUseSpring() const { return m_UseSpring; }
    void SetLimits(const JointLimits& limits);
    const JointLimits& GetLimits() const { return m_Limits; }
    void SetMotor(const JointMotor& motor);
    const JointMotor& GetMotor() const { return m_Motor; }
    void SetSpring(const JointSpring& spring);
    const JointSpring& GetSpring() const { return m_Spring; }
    // The relative turn of the two bodies about the axis, and its rate (degrees, 0 without a
    // kit joint).
    float GetAngle() const;
    float GetVelocity() const;

private:
    bool KitIsD6() const;
    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};
