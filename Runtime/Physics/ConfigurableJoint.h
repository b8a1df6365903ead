#pragma once
// ConfigurableJoint (class 153): all six degrees of freedom of the kit's D6 joint. Each linear
// axis (X, Y, Z of the joint frame) and each angular one (twist about X, swings about Y and Z) is
// locked, limited or free, with soft limits, drives towards target poses and velocities,
// projection, axes given in world space and swapped bodies. The frame is built from m_Axis (X)
// and m_SecondaryAxis (Y). Angles are degrees here and radians in the kit.
#include <cstdint>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SoftJointLimit.h"

enum ConfigurableJointMotion
{
    kJointMotionLocked = 0,
    kJointMotionLimited = 1,
    kJointMotionFree = 2,
};

struct JointDrive
{
    int32_t mode = 0; // bit 1: the position spring acts; bit 2: the position damper acts
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = kJointUnbreakable;
    DECLARE_SERIALIZE_NO_PPTR(JointDrive)
};

class ConfigurableJoint : public Joint
{
    REGISTER_SEALED_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(ConfigurableJoint)

public:
    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void GetWorldAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;

    void SetSecondaryAxis(const Vector3f& axis);
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    // Axis 0-2 linear X, Y, Z; 3-5 angular X, Y, Z. Values outside 0-2 are refused with an error.
    void SetMotion(int axis, int motion);
    int GetMotion(int axis) const;
    void SetLinearLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    void SetAngularYLimit(const SoftJointLimit& limit);
    void SetAngularZLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetLinearLimitSpring() const { return m_LinearLimitSpring; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetAngularXLimitSpring() const { return m_AngularXLimitSpring; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& GetAngularYZLimitSpring() const { return m_AngularYZLimitSpring; }
    // Drive 0-2 X, Y, Z; 3 angular X; 4 angular YZ; 5 slerp.
    void SetDrive(int index, const JointDrive& drive);
    const JointDrive& GetDrive(int index) const;
    void SetRotationDriveMode(int mode);
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    void SetProjectionMode(int mode);
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionDistance(float distance);
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionAngle(float degrees);
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    void SetTargetPosition(const Vector3f& position);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetConfiguredInWorldSpace(bool value);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetSwapBodies(bool value);
    bool GetSwapBodies() const { return m_SwapBodies; }

private:
    void ApplyKitSettings();
    void ClampLimits();

    int m_Motion[6];
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_Drives[6];
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 180;
    int m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    Vector3f m_SecondaryAxis;
};
