#pragma once
// SliderJoint2D (class 234): lets body B slide along an axis of body A at a fixed angle (degrees,
// counter-clockwise from body A's x axis; a Box2D prismatic joint), with an optional motor and
// optional translation limits. The motor speed is converted with the degree factor before it
// reaches Box2D's linear motor, and the joint speed is read back with its inverse. The rest angle
// is kept across re-creation as the hinge's is; a new axis angle measures it anew.
// Invariants: angle in [-1000000, 1000000], motor as the hinge's, each limit in [-1000000,
// 1000000] with the upper raised to the lower when it was below.
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class SliderJoint2D : public AnchoredJoint2D
{
    REGISTER_SEALED_CLASS(SliderJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE(SliderJoint2D)

public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void ReleaseJoint(bool resetState) override;

    float GetAngle() const { return m_Angle; }
    // Clamped; a live joint is made again with a new rest angle.
    void SetAngle(float degrees);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    void SetLimits(const JointTranslationLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float timeStep) const;

private:
    float m_Angle;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor;
    bool m_UseLimits;
    bool m_ReferenceAngleCached;
    float m_CachedReferenceAngle; // radians
};
