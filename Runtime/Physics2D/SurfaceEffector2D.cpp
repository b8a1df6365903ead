/*
 * Drives touching bodies along a surface by replacing their velocity in each FixedUpdate, using
 * the contact records in m_Contacts. The setters do the clamping, and CheckConsistency passes the
 * stored values back through them.
 */
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include <box2d/box2d.h>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/EffectorContacts.h"

SurfaceEffector2D::SurfaceEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Speed(1), m_SpeedVariation(0), m_Random(0)
{
}

void SurfaceEffector2D::Reset()
{
    Super::Reset();
    m_Speed = 1;
    m_SpeedVariation = 0;
}

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    SetSpeed(m_Speed);
    SetSpeedVariation(m_SpeedVariation);
}

void SurfaceEffector2D::SetSpeed(float speed)
{
    m_Speed = ClampEffectorValue(speed, -kEffectorValueLimit, kEffectorValueLimit);
}

void SurfaceEffector2D::SetSpeedVariation(float variation)
{
    m_SpeedVariation = ClampEffectorValue(variation, -kEffectorValueLimit, kEffectorValueLimit);
}

void SurfaceEffector2D::FixedUpdate(float /*deltaTime*/)
{
    for (const EffectorContact2D& record : m_Contacts)
    {
        b2WorldManifold manifold = {};
        record.m_Contact->GetWorldManifold(&manifold);
        // Box2D's normal runs from fixture A to B; flipping it by role keeps the drive direction
        // independent of which fixture came first.
        const b2Vec2 normal = record.m_IsFixtureA ? manifold.normal : -manifold.normal;
        // Drawn before the body type is checked, so contacts with non-dynamic bodies use up random
        // numbers as well.
        const float speed = m_Random.GetFloat() * m_SpeedVariation + m_Speed;
        b2Body& body = *record.m_OtherBody;
        if (body.GetType() != b2_dynamicBody)
            continue;
        const b2Vec2 target = speed * b2Vec2(normal.y, -normal.x);
        // Cancels the whole old velocity, including the part along the normal. With normal (0, 1),
        // speed 2, mass 3 and velocity (0, -1), the target is (2, 0) and the impulse (6, 3). For a
        // body with several contacts, the last one decides.
        const b2Vec2 impulse = body.GetMass() * (target - body.GetLinearVelocity());
        Physics2D::WakeEffectorBody(body);
        body.ApplyLinearImpulseToCenter(impulse, true);
    }
}

template<class TransferFunction> void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
}

IMPLEMENT_REGISTER_CLASS(SurfaceEffector2D)
IMPLEMENT_OBJECT_SERIALIZE(SurfaceEffector2D)
