/*
 * Applies the stored forces and torque to the body on the same game object in each fixed step. The
 * body is looked up anew every time, so no pointer to it is kept between steps. Non-finite values
 * are replaced in CheckConsistency, while FixedUpdate tests nothing but the body's presence.
 */
#include "Runtime/Physics2D/ConstantForce2D.h"
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr double kDegreesToRadians = 0.01745329238474369;

// One bad component discards the whole vector: (NaN, 5) becomes (0, 0), not (0, 5).
Vector2f FiniteOrZero(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0, 0); }
} // namespace

ConstantForce2D::ConstantForce2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Force(0, 0), m_RelativeForce(0, 0), m_Torque(0)
{
}

void ConstantForce2D::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = Vector2f(0, 0);
    m_Torque = 0;
}

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Force = FiniteOrZero(m_Force);
    m_RelativeForce = FiniteOrZero(m_RelativeForce);
    if (!std::isfinite(m_Torque))
        m_Torque = 0;
}

void ConstantForce2D::FixedUpdate()
{
    Rigidbody2D* body =
        GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentExactType<Rigidbody2D>() : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force);
    body->AddRelativeForce(m_RelativeForce);
    // The product is formed in double and narrowed once at the end: 90 reaches the body as about
    // 1.5708.
    body->AddTorque(float(m_Torque * kDegreesToRadians));
}

template<class TransferFunction> void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
}

IMPLEMENT_REGISTER_CLASS(ConstantForce2D)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce2D)
