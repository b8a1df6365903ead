/*
 * Stores a surface's friction and bounciness, passing values from the setters and from
 * CheckConsistency through one clamp.
 */
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
constexpr float kDefaultFriction = 0.4f;
constexpr float kMaximumSurfaceValue = 100000.0f;

float ClampSurfaceValue(float value)
{
    // Written as a negation so that NaN, which fails every ordering comparison, gives 0 like a
    // negative value. With value <= 0 it would reach the next line, fail that test too and come
    // back as 100000.
    if (!(value > 0))
        return 0;
    return value < kMaximumSurfaceValue ? value : kMaximumSurfaceValue;
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Friction(kDefaultFriction), m_Bounciness(0)
{
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    // Repeats the constructor's starting values, so a changed default has to be changed in both
    // places.
    m_Friction = kDefaultFriction;
    m_Bounciness = 0;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Friction = ClampSurfaceValue(m_Friction);
    m_Bounciness = ClampSurfaceValue(m_Bounciness);
}

void PhysicsMaterial2D::SetFriction(float value) { m_Friction = ClampSurfaceValue(value); }

void PhysicsMaterial2D::SetBounciness(float value) { m_Bounciness = ClampSurfaceValue(value); }

template<class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", kMetaStoredHint);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaStoredHint);
}

IMPLEMENT_REGISTER_CLASS(PhysicsMaterial2D)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
