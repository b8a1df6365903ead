/*
 * Each fixed step, pushes or pulls the bodies recorded in m_Contacts, a list kept by the base
 * class, along the line from a source point to a target point, then applies drag to them.
 * FixedUpdate asks SourcePoint for the one end and works out the other itself, and the force mode
 * decides how distance weakens the force. The float setters clamp what they store, and
 * CheckConsistency passes loaded values through those same setters, so the force loop can divide
 * by the scaled distance without checking its fields again.
 */
#include "Runtime/Physics2D/PointEffector2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EffectorContacts.h"

namespace
{
constexpr float kSmallestDistanceScale = 0.0001f;
constexpr float kShortestDirection = 1.1920929e-7f;

b2Vec2 SourcePoint(const EffectorContact2D& record, int source)
{
    // The comparison is with the collider choice only, so every other stored value falls through
    // to the body's origin.
    if (source == Effector2D::kEffectorTargetCollider)
        return Physics2D::ShapeChildCentre(*record.m_Fixture, record.m_ChildIndex);
    // Only a static body goes on to the collider's Transform. If the collider, its game object or
    // the Transform is missing, the body's origin serves after all.
    if (record.m_Body->GetType() != b2_staticBody)
        return record.m_Body->GetPosition();
    const Transform* transform = record.m_Collider != nullptr && record.m_Collider->GetGameObjectPtr() != nullptr
                                     ? record.m_Collider->GetGameObject().QueryComponent<Transform>()
                                     : nullptr;
    if (transform == nullptr)
        return record.m_Body->GetPosition();
    const Vector3f position = transform->GetPosition();
    return b2Vec2(position.x, position.y);
}
} // namespace

PointEffector2D::PointEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ForceMagnitude(-10), m_ForceVariation(0), m_DistanceScale(1), m_Drag(0), m_AngularDrag(0),
      m_ForceSource(kEffectorTargetRigidbody), m_ForceTarget(kEffectorTargetRigidbody),
      m_ForceMode(kPointForceConstant), m_Random(0)
{
}

void PointEffector2D::Reset()
{
    // m_Random is left alone, so a reset does not restart its sequence.
    Super::Reset();
    m_ForceMagnitude = -10;
    m_ForceVariation = 0;
    m_DistanceScale = 1;
    m_Drag = m_AngularDrag = 0;
    m_ForceSource = m_ForceTarget = kEffectorTargetRigidbody;
    m_ForceMode = kPointForceConstant;
}

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    SetForceMagnitude(m_ForceMagnitude);
    SetForceVariation(m_ForceVariation);
    SetDistanceScale(m_DistanceScale);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    // These fields are unsigned bytes, so only the upper end needs a check. An unknown source or
    // target falls back to the rigidbody, while an unknown mode becomes the highest one: a loaded
    // 7 turns into 2.
    if (m_ForceSource > kEffectorTargetCollider)
        m_ForceSource = kEffectorTargetRigidbody;
    if (m_ForceTarget > kEffectorTargetCollider)
        m_ForceTarget = kEffectorTargetRigidbody;
    if (m_ForceMode > kPointForceInverseSquared)
        m_ForceMode = kPointForceInverseSquared;
}

void PointEffector2D::SetForceMagnitude(float magnitude)
{
    m_ForceMagnitude = ClampEffectorValue(magnitude, -kEffectorValueLimit, kEffectorValueLimit);
}
void PointEffector2D::SetForceVariation(float variation)
{
    m_ForceVariation = ClampEffectorValue(variation, -kEffectorValueLimit, kEffectorValueLimit);
}
void PointEffector2D::SetDistanceScale(float scale)
{
    m_DistanceScale = ClampEffectorValue(scale, kSmallestDistanceScale, kEffectorValueLimit);
}
void PointEffector2D::SetDrag(float drag) { m_Drag = ClampEffectorValue(drag, 0, kEffectorValueLimit); }
void PointEffector2D::SetAngularDrag(float drag) { m_AngularDrag = ClampEffectorValue(drag, 0, kEffectorValueLimit); }

void PointEffector2D::FixedUpdate(float deltaTime)
{
    // Drawn once before the loop, so all contacts of one step share the same magnitude.
    const float magnitude = m_Random.GetFloat() * m_ForceVariation + m_ForceMagnitude;
    for (const EffectorContact2D& record : m_Contacts)
    {
        b2Body& body = *record.m_OtherBody;
        const b2Vec2 source = SourcePoint(record, m_ForceSource);
        const b2Vec2 target = m_ForceTarget == kEffectorTargetCollider
                                  ? Physics2D::ShapeChildCentre(*record.m_OtherFixture, record.m_OtherChildIndex)
                                  : body.GetWorldCenter();
        b2Vec2 direction = target - source;
        float length = direction.Length();
        // Normalising points that coincide would divide by zero. The direction then stays the tiny
        // raw difference, so exactly equal points get no force.
        if (length < kShortestDirection)
            length = 0;
        else
            direction *= 1.0f / length;
        float scaled = m_DistanceScale * length;
        // Caps the falloff at full magnitude and keeps the divisions below away from zero; the
        // negated test also turns NaN into 1. With magnitude -10 and scale 1, a distance of 2
        // gives -5 in linear and -2.5 in squared mode, while a distance of 0.5 gives -10 in both.
        if (!(scaled > 1))
            scaled = 1;
        float strength = magnitude;
        if (m_ForceMode == kPointForceInverseLinear)
            strength = magnitude / scaled;
        else if (m_ForceMode == kPointForceInverseSquared)
            strength = magnitude / (scaled * scaled);
        // Forces move only dynamic bodies, but the drag call below is made for every contact. The
        // force acts at the target point, so a shape centre away from the centre of mass also
        // turns the body.
        if (body.GetType() == b2_dynamicBody)
        {
            Physics2D::WakeEffectorBody(body);
            body.ApplyForce(strength * direction, target, true);
        }
        Physics2D::ApplyEffectorDrag(body, m_Drag, m_AngularDrag, deltaTime);
    }
}

template<class TransferFunction> void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(PointEffector2D)
IMPLEMENT_OBJECT_SERIALIZE(PointEffector2D)
