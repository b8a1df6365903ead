#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
constexpr float kDefaultMass = 1.0f;
constexpr float kDefaultAngularDrag = 0.05f;
constexpr float kLimit = 1000000.0f;

// NaN becomes the lower limit.
float Clamped(float value, float lowest, float highest)
{
    if (!(value >= lowest))
        return lowest;
    return value < highest ? value : highest;
}

uint8_t ModeOrDefault(int mode, int highest, uint8_t fallback)
{
    return mode >= 0 && mode <= highest ? static_cast<uint8_t>(mode) : fallback;
}
} // namespace

Rigidbody2D::Rigidbody2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mass(kDefaultMass), m_LinearDrag(0), m_AngularDrag(kDefaultAngularDrag), m_GravityScale(1),
      m_FixedAngle(false), m_IsKinematic(false), m_Interpolate(kNoInterpolation), m_SleepingMode(kStartAwake),
      m_CollisionDetection(kDiscrete)
{
}

void Rigidbody2D::Reset()
{
    Super::Reset();
    m_Mass = kDefaultMass;
    m_LinearDrag = 0;
    m_AngularDrag = kDefaultAngularDrag;
    m_GravityScale = 1;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kNoInterpolation;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = kDiscrete;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    SetMass(m_Mass);
    SetDrag(m_LinearDrag);
    SetAngularDrag(m_AngularDrag);
    SetGravityScale(m_GravityScale);
    SetInterpolation(m_Interpolate);
    SetSleepingMode(m_SleepingMode);
    SetCollisionDetection(m_CollisionDetection);
}

void Rigidbody2D::SetMass(float mass) { m_Mass = Clamped(mass, 0.0001f, kLimit); }
void Rigidbody2D::SetDrag(float drag) { m_LinearDrag = Clamped(drag, 0, kLimit); }
void Rigidbody2D::SetAngularDrag(float drag) { m_AngularDrag = Clamped(drag, 0, kLimit); }
void Rigidbody2D::SetGravityScale(float scale) { m_GravityScale = Clamped(scale, -kLimit, kLimit); }
void Rigidbody2D::SetInterpolation(int mode) { m_Interpolate = ModeOrDefault(mode, kExtrapolate, kNoInterpolation); }
void Rigidbody2D::SetSleepingMode(int mode) { m_SleepingMode = ModeOrDefault(mode, kStartAsleep, kStartAwake); }
void Rigidbody2D::SetCollisionDetection(int mode)
{
    m_CollisionDetection = ModeOrDefault(mode, kContinuous, kDiscrete);
}

template<class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(Rigidbody2D)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
