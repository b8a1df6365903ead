#pragma once
// What the contact listener and filter tell the effectors while Box2D steps, and the helpers the
// effectors' force passes share.

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;
class Effector2D;
struct b2Vec2;

namespace Physics2D
{
// From BeginContact, before the contact record is touched: each side whose collider is used by
// an effector gets a record in that effector and its OnBeginContact.
void EffectorBeginContact(b2Contact& contact);
// From PreSolve, before the record reads the contact's enabled flag: OnPreSolve of each side's
// effector (nothing stored).
void EffectorPreSolve(b2Contact& contact);
// From EndContact, first: the contact's record leaves both sides' effectors.
void EffectorEndContact(b2Contact& contact);
// From the filter when either collider is used by an effector: both enabled and each accepts
// the other (a collider used by an effector touches only non-static bodies on layers of its
// effector's mask, and nothing while its game object has no effector).
bool EffectorsAllowContact(const Collider2D& a, const Collider2D& b);

// The effector of the collider's game object, or null.
Effector2D* EffectorOf(const Collider2D& collider);

// The centre of the box of the fixture's shape child under its body's transform.
b2Vec2 ShapeChildCentre(const b2Fixture& fixture, int childIndex);
// Wakes a sleeping body (awake flag set, sleep time 0).
void WakeEffectorBody(b2Body& body);
// The linear and angular drags of the area and point effectors on a body that is not static.
void ApplyEffectorDrag(b2Body& body, float drag, float angularDrag, float deltaTime);
} // namespace Physics2D
