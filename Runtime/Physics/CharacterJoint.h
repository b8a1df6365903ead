#pragma once
// CharacterJoint (class 144): the ball-and-socket joint of ragdolls. Its body keeps its anchor on
// the connected body (or the world), may twist about the joint axis between a low and a high
// limit and swing away from it within two limits, one about the swing axis and one about the
// axis perpendicular to both; all three limits are soft with springs. The kit joint is a D6
// joint with the linear axes locked and the angular ones limited; optional projection pulls
// drifting bodies back. Angles are degrees here and radians in the kit.
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SoftJointLimit.h"

class CharacterJoint : public Joint
{
    REGISTER_SEALED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(CharacterJoint)

public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void GetWorldAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;

    void SetSwingAxis(const Vector3f& axis);
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    // Twist limits are kept within [-180, 180] with low <= high; the kit gets at most 177 either
    // way, and equal limits lock the twist.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    // Swing limits are kept within [0, 180]; the kit gets 3 to 177, and 0 locks that swing.
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    // Springs and dampers below 0 are stored as 0.
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    void SetEnableProjection(bool value);
    bool GetEnableProjection() const { return m_EnableProjection; }
    // Clamped to [0, largest float] and [0, 180] degrees.
    void SetProjectionDistance(float distance);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionAngle(float degrees);
    float GetProjectionAngle() const { return m_ProjectionAngle; }

private:
    void ClampTwistLimits();
    void WriteTwistLimit(bool low, const SoftJointLimit& limit);
    void WriteSwingLimit(bool first);

    Vector3f m_SwingAxis;
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    float m_ProjectionDistance = 0;
    float m_ProjectionAngle = 0;
};
