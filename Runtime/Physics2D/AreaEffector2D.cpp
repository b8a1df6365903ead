/*
 * Applies one shared force per step to the dynamic bodies in the effector's contact list, and drag
 * to every contact's body. The settings pass through clamping setters, which CheckConsistency runs
 * again on the stored values. FixedUpdate then uses them without further checks.
 */
#include "Runtime/Physics2D/AreaEffector2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/EffectorContacts.h"

namespace
{
// Directions are clamped just short of a full turn and not wrapped: 720 becomes 359.9999, not 0.
constexpr float kLargestDirection = 359.9999f;
} // namespace

AreaEffector2D::AreaEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ForceDirection(0), m_ForceMagnitude(10), m_ForceVariation(0), m_Drag(0), m_AngularDrag(0),
      m_ForceTarget(kEffectorTargetRigidbody), m_Random(0)
{
}

// The random generator is left alone, so its sequence carries on after a reset.
void AreaEffector2D::Reset()
{
    Super::Reset();
    m_ForceDirection = 0;
    m_ForceMagnitude = 10;
    m_ForceVariation = 0;
    m_Drag = m_AngularDrag = 0;
    m_ForceTarget = kEffectorTargetRigidbody;
}

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    SetForceDirection(m_ForceDirection);
    SetForceMagnitude(m_ForceMagnitude);
    SetForceVariation(m_ForceVariation);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    // The target is an unsigned byte, so only the upper end needs a test; SetForceTarget makes
    // none, and FixedUpdate treats anything but the collider target as the rigidbody.
    if (m_ForceTarget > kEffectorTargetCollider)
        m_ForceTarget = kEffectorTargetRigidbody;
}

void AreaEffector2D::SetForceDirection(float degrees)
{
    m_ForceDirection = ClampEffectorValue(degrees, -kLargestDirection, kLargestDirection);
}
void AreaEffector2D::SetForceMagnitude(float magnitude)
{
    m_ForceMagnitude = ClampEffectorValue(magnitude, -kEffectorValueLimit, kEffectorValueLimit);
}
void AreaEffector2D::SetForceVariation(float variation)
{
    m_ForceVariation = ClampEffectorValue(variation, -kEffectorValueLimit, kEffectorValueLimit);
}
void AreaEffector2D::SetDrag(float drag) { m_Drag = ClampEffectorValue(drag, 0, kEffectorValueLimit); }
void AreaEffector2D::SetAngularDrag(float drag) { m_AngularDrag = ClampEffectorValue(drag, 0, kEffectorValueLimit); }

void AreaEffector2D::FixedUpdate(float deltaTime)
{
    // Drawn once before the loop, so all contacts get the same force in a step: magnitude 10,
    // variation 4 and a draw of 0.5 give 12.
    const float magnitude = m_Random.GetFloat() * m_ForceVariation + m_ForceMagnitude;
    const float angle = m_ForceDirection * kEffectorDegreesToRadians;
    // Direction 90 with magnitude 10 gives about (0, 10); a negative magnitude pushes the opposite
    // way.
    const b2Vec2 force(std::cos(angle) * magnitude, std::sin(angle) * magnitude);
    for (const EffectorContact2D& record : m_Contacts)
    {
        b2Body& body = *record.m_OtherBody;
        if (body.GetType() == b2_dynamicBody)
        {
            Physics2D::WakeEffectorBody(body);
            // A force at the shape's centre can also spin the body; one at the centre of mass
            // cannot.
            if (m_ForceTarget == kEffectorTargetCollider)
                body.ApplyForce(force, Physics2D::ShapeChildCentre(*record.m_OtherFixture, record.m_OtherChildIndex),
                                true);
            else
                body.ApplyForceToCenter(force, true);
        }
        Physics2D::ApplyEffectorDrag(body, m_Drag, m_AngularDrag, deltaTime);
    }
}

template<class TransferFunction> void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForceDirection, "m_ForceDirection");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    // The target is a single byte, so the stream is aligned again after it.
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(AreaEffector2D)
IMPLEMENT_OBJECT_SERIALIZE(AreaEffector2D)
