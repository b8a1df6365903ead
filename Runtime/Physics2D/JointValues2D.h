#pragma once
// The small value records of the 2D joints, stored in the joints' data and exchanged with scripts
// as plain records of floats: a motor (speed in degrees a second, the most force or torque it
// may use), angle limits (degrees), translation limits (world units) and a wheel's suspension
// (damping ratio, frequency in hertz, axis angle in degrees).
#include <cmath>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

struct JointMotor2D
{
    float m_MotorSpeed = 0;
    float m_MaximumMotorForce = 10000;
    DECLARE_SERIALIZE_NO_PPTR(JointMotor2D)
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0;
    float m_UpperAngle = 359;
    DECLARE_SERIALIZE_NO_PPTR(JointAngleLimits2D)
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0;
    float m_UpperTranslation = 0;
    DECLARE_SERIALIZE_NO_PPTR(JointTranslationLimits2D)
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    float m_Angle = 90;
    DECLARE_SERIALIZE_NO_PPTR(JointSuspension2D)
};

static_assert(sizeof(JointMotor2D) == 8 && sizeof(JointAngleLimits2D) == 8 && sizeof(JointTranslationLimits2D) == 8 &&
                  sizeof(JointSuspension2D) == 12,
              "the records cross to scripts by address");

template<class TransferFunction> void JointMotor2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
    transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
}

template<class TransferFunction> void JointAngleLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerAngle, "m_LowerAngle");
    transfer.Transfer(m_UpperAngle, "m_UpperAngle");
}

template<class TransferFunction> void JointTranslationLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
    transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
}

// The axis angle of older data's axis vector, in degrees; 90 (up) for an axis that is not finite.
inline float SuspensionAngleOfAxis(const Vector2f& axis)
{
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y))
        return 90;
    return float(std::atan2(double(axis.y), double(axis.x)) * 0.5 / 3.1415927410125732 * 360.0);
}

template<class TransferFunction> void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    if (transfer.IsOldVersion(1))
    {
        // Older data kept the axis as a vector.
        Vector2f axis(0, 0);
        transfer.Transfer(axis, "m_LocalAxis");
        m_Angle = SuspensionAngleOfAxis(axis);
        return;
    }
    transfer.Transfer(m_Angle, "m_Angle");
}
