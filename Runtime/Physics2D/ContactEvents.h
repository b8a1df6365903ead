#pragma once
// What colliders and rigid bodies tell the contact bookkeeping when they change, and what they
// ask it; defined by the contact listener (ContactListener2D.cpp), which holds the one set of
// records of the module's world, and by the contact filter for the world's filter. Colliders and
// bodies reach the records only through these, so they need not know the listener.
class b2ContactFilter;
class b2ContactListener;
class Collider2D;
class Rigidbody2D;

namespace Physics2D
{
// The collider's fixtures are about to be destroyed: its pairs continue if rebuilt (and touching
// again by the next dispatch), else they end without a message.
void ColliderFixturesDestroyed(const Collider2D& collider, bool rebuilt);
// The collider went inactive or away: its records and ignored pairs are dropped silently.
void ColliderRemoved(const Collider2D& collider);
// The rigid body's Box2D body went: the records naming it are dropped silently.
void RigidbodyRemoved(const Rigidbody2D& rigidbody);
bool AreTouching(const Collider2D& a, const Collider2D& b);
bool IsTouchingLayers(const Collider2D& collider, int layerMask);

// The module world's listener and filter; the world's destruction makes the listener (and the
// effectors) forget their records.
b2ContactListener& GetWorldContactListener();
b2ContactFilter& GetWorldContactFilter();
void ForgetWorldContacts();
} // namespace Physics2D
