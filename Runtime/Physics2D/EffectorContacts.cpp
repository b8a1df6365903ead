/*
 * Routes Box2D's contact events to the effectors of the two colliders involved, and supplies wake,
 * drag and shape-centre helpers. Each fixture's user data leads to its collider, and the
 * collider's game object to its effector. Begin and pre-solve visit both sides of a contact, each
 * seen from its own side; the filter likewise asks both sides before a contact is allowed.
 */
#include "Runtime/Physics2D/EffectorContacts.h"
#include <algorithm>
#include <box2d/box2d.h>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"

namespace Physics2D
{
namespace
{
// The user data pointer is read back as a Collider2D, so a fixture reaching this code must carry a
// collider there or null.
Collider2D* ColliderOfFixture(const b2Fixture* fixture)
{
    return fixture != nullptr ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                              : nullptr;
}

// The record of one side of the contact: side 0 is fixture A's collider, side 1 fixture B's.
EffectorContact2D RecordOf(b2Contact& contact, int side)
{
    b2Fixture* self = side == 0 ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* other = side == 0 ? contact.GetFixtureB() : contact.GetFixtureA();
    EffectorContact2D record;
    record.m_Collider = ColliderOfFixture(self);
    record.m_OtherCollider = ColliderOfFixture(other);
    record.m_Body = self->GetBody();
    record.m_OtherBody = other->GetBody();
    record.m_Fixture = self;
    record.m_OtherFixture = other;
    record.m_ChildIndex = side == 0 ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.m_OtherChildIndex = side == 0 ? contact.GetChildIndexB() : contact.GetChildIndexA();
    record.m_Contact = &contact;
    record.m_IsFixtureA = side == 0;
    return record;
}

// The side's effector when its collider uses one, else null.
Effector2D* UsedEffectorOfSide(b2Contact& contact, int side)
{
    const Collider2D* collider = ColliderOfFixture(side == 0 ? contact.GetFixtureA() : contact.GetFixtureB());
    if (collider == nullptr || !collider->GetUsedByEffector())
        return nullptr;
    return EffectorOf(*collider);
}

// One direction of the filter: whether self's effector lets it touch other. A collider that uses
// no effector accepts everything here, but one that uses an effector and finds none refuses
// everything.
bool EffectorAcceptsContact(const Collider2D& self, const Collider2D& other)
{
    if (!self.GetUsedByEffector())
        return true;
    const Effector2D* effector = EffectorOf(self);
    if (effector == nullptr || effector->DisablesContacts() ||
        !effector->AcceptsLayer(static_cast<int>(other.GetGameObject().GetLayer())))
        return false;
    // A collider without a body is refused like a static one, since forces could not move it.
    const b2Body* otherBody = other.GetBody();
    return otherBody != nullptr && otherBody->GetType() != b2_staticBody;
}
} // namespace

Effector2D* EffectorOf(const Collider2D& collider)
{
    const Kavri::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Effector2D>() : nullptr;
}

void EffectorBeginContact(b2Contact& contact)
{
    for (int side = 0; side < 2; ++side)
    {
        Effector2D* effector = UsedEffectorOfSide(contact, side);
        if (effector == nullptr)
            continue;
        EffectorContact2D record = RecordOf(contact, side);
        // The list stores a copy, so changes that OnBeginContact makes to its record do not reach
        // the stored one.
        if (effector->RequiresContacts())
            effector->AddContact(record);
        effector->OnBeginContact(record);
    }
}

void EffectorPreSolve(b2Contact& contact)
{
    for (int side = 0; side < 2; ++side)
    {
        Effector2D* effector = UsedEffectorOfSide(contact, side);
        if (effector == nullptr)
            continue;
        EffectorContact2D record = RecordOf(contact, side);
        effector->OnPreSolve(record);
    }
}

void EffectorEndContact(b2Contact& contact)
{
    // Whether the collider still uses the effector is deliberately not asked: if that was switched
    // off while touching, the record must still leave, or it would point to a dead contact. When
    // both sides share one effector, the two calls remove its two records.
    for (const b2Fixture* fixture : {contact.GetFixtureA(), contact.GetFixtureB()})
        if (const Collider2D* collider = ColliderOfFixture(fixture))
            if (Effector2D* effector = EffectorOf(*collider))
                effector->RemoveContact(&contact);
}

bool EffectorsAllowContact(const Collider2D& a, const Collider2D& b)
{
    // Both directions must agree. If a's mask includes b's layer but b's effector excludes a's
    // layer, the contact is refused.
    return a.GetEnabled() && b.GetEnabled() && EffectorAcceptsContact(a, b) && EffectorAcceptsContact(b, a);
}

b2Vec2 ShapeChildCentre(const b2Fixture& fixture, int childIndex)
{
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, fixture.GetBody()->GetTransform(), childIndex);
    return box.GetCenter();
}

void WakeEffectorBody(b2Body& body)
{
    // Box2D resets the sleep time of a body it wakes; an awake one keeps its own (putting it to
    // sleep first would also stop it).
    body.SetAwake(true);
}

void ApplyEffectorDrag(b2Body& body, float drag, float angularDrag, float deltaTime)
{
    if (body.GetType() == b2_staticBody)
        return;
    if (drag > 0)
    {
        // Dividing by 1 + drag * time slows the body without ever reversing it, however large the
        // drag. Drag 2 over 0.02 s gives 1 / 1.04, so a speed of 10 becomes about 9.62.
        const float factor = float(1.0 / (double(drag) * deltaTime + 1.0));
        const b2Vec2 velocity = factor * body.GetLinearVelocity();
        if (velocity.LengthSquared() > 0)
            WakeEffectorBody(body);
        body.SetLinearVelocity(velocity);
    }
    if (angularDrag > 0)
    {
        // The same damping for spin: angular drag 5 over 0.02 s divides by 1.1, so 2.2 becomes 2.
        // A body with no spin is not woken.
        const float velocity = body.GetAngularVelocity() / (angularDrag * deltaTime + 1);
        if (velocity * velocity > 0)
            WakeEffectorBody(body);
        body.SetAngularVelocity(velocity);
    }
}
} // namespace Physics2D
