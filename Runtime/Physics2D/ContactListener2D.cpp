/*
 * Turns Box2D's contact callbacks into one record per collider pair and, after the step, into
 * messages. BeginContact starts or continues a record and counts its contacts, PreSolve fills in
 * the geometry, and EndContact counts down and marks the end. SendContactMessages then advances
 * the states and copies what is due into a queue before any handler runs, so handlers can change
 * the records without disturbing that walk. Whatever removes a collider or body has to deal with
 * both the map and the queue.
 */
#include "Runtime/Physics2D/ContactListener2D.h"
#include <box2d/box2d.h>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ContactEvents.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/EffectorContacts.h"
#include "Runtime/Physics2D/IgnoredPairs2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace Physics2D
{
namespace
{
Collider2D* ColliderOf(const b2Fixture* fixture)
{
    // Box2D gives user data through non-const accessors only.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

bool IsLive(const Collider2D& collider) { return collider.IsActive() && collider.GetEnabled(); }

// The velocity of a body's point p.
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& p)
{
    // The centre's velocity plus the part due to spin: with v = (0, 0), w = 2 and p one unit to
    // the right of c, the point moves at (0, 2).
    const b2Vec2 c = body.GetWorldCenter();
    const b2Vec2 v = body.GetLinearVelocity();
    const float w = body.GetAngularVelocity();
    return b2Vec2(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x));
}

const MessageIdentifier& MessageFor(const ContactRecord2D& record)
{
    if (record.isTrigger)
        return record.state == kContactStateEnter  ? kTriggerEnter2D
               : record.state == kContactStateExit ? kTriggerExit2D
                                                   : kTriggerStay2D;
    return record.state == kContactStateEnter  ? kCollisionEnter2D
           : record.state == kContactStateExit ? kCollisionExit2D
                                               : kCollisionStay2D;
}

// A side's receivers: its body, and its collider unless that sits on the body's game object.
void SideReceivers(Rigidbody2D* body, Collider2D* collider, Kavri::Component* (&receivers)[2])
{
    receivers[0] = body;
    // When both sit on one game object the collider's slot is null and is skipped in sending.
    // Without a body the first slot is null instead, and the collider is the side's only receiver.
    receivers[1] = body != nullptr && body->GetGameObjectPtr() == collider->GetGameObjectPtr() ? nullptr : collider;
}

bool Invalidated(const ContactRecord2D& copy)
{
    return copy.state == kContactStateNone || copy.state == kContactStateRecreate;
}
} // namespace

// IDs 7 and 3 give the key (3, 7) in either order, so a pair finds its record whichever fixture
// Box2D names first.
ContactListener2D::PairKey ContactListener2D::KeyOf(const Collider2D& a, const Collider2D& b)
{
    const int idA = a.GetInstanceID(), idB = b.GetInstanceID();
    return idA < idB ? PairKey(idA, idB) : PairKey(idB, idA);
}

ContactRecord2D* ContactListener2D::Find(const b2Contact& contact)
{
    const Collider2D* a = ColliderOf(contact.GetFixtureA());
    const Collider2D* b = ColliderOf(contact.GetFixtureB());
    if (a == nullptr || b == nullptr)
        return nullptr;
    auto it = m_Records.find(KeyOf(*a, *b));
    return it != m_Records.end() ? &it->second : nullptr;
}

void ContactListener2D::BeginContact(b2Contact* contact)
{
    // Runs ahead of the null test below, so the effectors also hear of contacts that get no
    // record.
    EffectorBeginContact(*contact);
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    // Fixtures made outside the colliders (tests, tools) have no record.
    if (a == nullptr || b == nullptr)
        return;
    const bool enabled = contact->IsEnabled();
    // An existing record is left as it was, so its state tells how to go on: Enter or Stay means
    // one more contact of a touching pair, Recreate a pair that continues after a rebuild, and
    // anything else starts afresh as Enter.
    auto [it, inserted] = m_Records.try_emplace(KeyOf(*a, *b));
    ContactRecord2D& record = it->second;
    bool continuing = false;
    if (!inserted)
    {
        record.enabled = enabled;
        if (record.state == kContactStateEnter || record.state == kContactStateStay)
        {
            // Another fixture pair of the same two colliders.
            ++record.touchingCount;
            return;
        }
        continuing = record.state == kContactStateRecreate;
    }
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.touchingCount = 1;
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0, 0);
    record.flipped = false;
    record.isTrigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    record.enabled = enabled;
    record.state = continuing ? kContactStateStay : kContactStateEnter;
    // A continued pair keeps its flag, so if it was announced before the rebuild, its later end
    // still produces an Exit.
    if (!continuing)
        record.reported = false;
}

void ContactListener2D::EndContact(b2Contact* contact)
{
    EffectorEndContact(*contact);
    ContactRecord2D* record = Find(*contact);
    // Only the pair's last contact ends it: with two fixture pairs touching, the first call lowers
    // the count from 2 to 1 and returns, and the second reaches 0 and goes on.
    if (record == nullptr || --record->touchingCount > 0)
        return;
    // Tested before the Recreate case, so a pair whose collider was switched off around a rebuild
    // ends silently instead of getting an Exit at the next dispatch.
    if (!IsLive(*record->colliderA) || !IsLive(*record->colliderB))
    {
        record->state = kContactStateNone;
        return;
    }
    // Destroying the old fixtures ends their contacts and leads here. Recreate has to survive
    // that, or the pair would end before the new fixtures had a chance to touch.
    if (record->state == kContactStateNone || record->state == kContactStateRecreate)
        return;
    if (record->reported)
        record->state = kContactStateExit;
    else
        // Started and stopped between two dispatches: nobody ever hears of it.
        m_Records.erase(KeyOf(*record->colliderA, *record->colliderB));
}

// Box2D does not call this for sensors, so trigger records keep the zero point count and velocity
// set by BeginContact. When a pair has several contacts, the one solved last overwrites the
// geometry of the others.
void ContactListener2D::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/)
{
    // Effectors may disable the contact or change its friction and bounce first.
    EffectorPreSolve(*contact);
    ContactRecord2D* record = Find(*contact);
    if (record == nullptr)
        return;
    record->enabled = contact->IsEnabled();
    if (record->state != kContactStateEnter && record->state != kContactStateStay &&
        record->state != kContactStateRecreate)
        return;
    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    const b2Body& bodyA = *fixtureA->GetBody();
    const b2Body& bodyB = *fixtureB->GetBody();
    b2WorldManifold manifold;
    manifold.Initialize(contact->GetManifold(), bodyA.GetTransform(), fixtureA->GetShape()->m_radius,
                        bodyB.GetTransform(), fixtureB->GetShape()->m_radius);
    // Normal and velocity are kept from the record's side A towards its side B, whichever order
    // this contact has.
    const float orientation = ColliderOf(fixtureA) == record->colliderA ? 1.0f : -1.0f;
    record->pointCount = contact->GetManifold()->pointCount;
    record->normal = Vector2f(manifold.normal.x, manifold.normal.y) * orientation;
    // Both slots are copied whatever the count, so readers have to go by pointCount: with one
    // point, the second slot means nothing.
    for (int i = 0; i < 2; ++i)
        record->points[i] = Vector2f(manifold.points[i].x, manifold.points[i].y);
    // If the contact lists the record's side B first, moving at (3, 0) against a still side A,
    // this gives (-3, 0), and the orientation of -1 turns it into (3, 0), again B minus A.
    const b2Vec2 relative = PointVelocity(bodyB, manifold.points[0]) - PointVelocity(bodyA, manifold.points[0]);
    record->relativeVelocity = Vector2f(relative.x, relative.y) * orientation;
}

// Works in two passes: the first settles the records and queues copies without calling a handler,
// the second delivers the copies. A lasting pair of awake bodies gives Enter in its first
// dispatch, Stay in the following ones and Exit in the one after it parts.
void ContactListener2D::SendContactMessages(bool changeStopsCallbacks)
{
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        ContactRecord2D& record = it->second;
        if (record.state == kContactStateRecreate)
            record.state = kContactStateExit; // did not touch again after the rebuild
        if (record.state == kContactStateExit || record.state == kContactStateNone)
        {
            if (record.state == kContactStateExit)
                m_PendingMessages.push_back(record);
            // An Exit lives on only as its queued copy, so IsTouching already finds no record for
            // the pair when the handlers run.
            it = m_Records.erase(it);
            continue;
        }
        record.reported = true;
        // Two sleeping bodies get no Stay, though a new pair's Enter still goes out. A side
        // without a body does not count as asleep, so a body sleeping on a ground collider keeps
        // receiving Stay.
        const bool bothAsleep = record.rigidbodyA != nullptr && record.rigidbodyB != nullptr &&
                                record.rigidbodyA->IsSleeping() && record.rigidbodyB->IsSleeping();
        if (record.state == kContactStateEnter || !bothAsleep)
        {
            // The copy has to be taken before the state changes: it must still say Enter when the
            // record moves on to Stay.
            m_PendingMessages.push_back(record);
            record.state = kContactStateStay;
        }
        ++it;
    }

    // By index: a handler may invalidate queued copies (never add or remove them).
    for (size_t i = 0; i < m_PendingMessages.size(); ++i)
    {
        // Message and receivers are chosen before the first handler runs. A copy invalidated
        // halfway has state None, which MessageFor would turn into a Stay message.
        const MessageIdentifier& message = MessageFor(m_PendingMessages[i]);
        Kavri::Component* receivers[2][2];
        SideReceivers(m_PendingMessages[i].rigidbodyA, m_PendingMessages[i].colliderA, receivers[0]);
        SideReceivers(m_PendingMessages[i].rigidbodyB, m_PendingMessages[i].colliderB, receivers[1]);
        for (int send = 0; send < 4; ++send)
        {
            ContactRecord2D& copy = m_PendingMessages[i];
            const int side = send / 2;
            MessageData data;
            if (copy.isTrigger)
                data.SetObject(side == 0 ? copy.colliderB : copy.colliderA, ClassID(Collider2D));
            else
            {
                // One copy serves both sides, so the flag is set again before each send. For side
                // A it is true, and OtherCollider then gives colliderB.
                copy.flipped = side == 0;
                data.type = kCollision2DMessageParameter;
                // The receiver gets a pointer into the queue, valid only until the queue is
                // cleared after the loop.
                data.data = reinterpret_cast<intptr_t>(&copy);
            }
            if (Kavri::Component* receiver = receivers[side][send % 2])
                receiver->SendMessageAny(message, data);
            // Without changeStopsCallbacks the remaining receivers still get the message after a
            // handler has invalidated the pair.
            if (send < 3 && changeStopsCallbacks && Invalidated(m_PendingMessages[i]))
                break;
        }
    }
    m_PendingMessages.clear();
    m_PendingMessages.shrink_to_fit();
}

void ContactListener2D::SetContactState(const Collider2D& collider, ContactState2D state)
{
    // Dead records are passed over because a Recreate laid over None would become an Exit at the
    // next dispatch, for a pair that has to end silently.
    for (auto& [key, record] : m_Records)
        if (record.Names(&collider) && record.state != kContactStateNone)
            record.state = state;
    InvalidateQueued(&collider);
}

void ContactListener2D::RemoveColliderContacts(const Collider2D& collider)
{
    std::erase_if(m_Records, [&](const auto& entry) { return entry.second.Names(&collider); });
    InvalidateQueued(&collider);
}

void ContactListener2D::RemoveRigidbodyContacts(const Rigidbody2D& rigidbody)
{
    std::erase_if(m_Records, [&](const auto& entry) { return entry.second.Names(&rigidbody); });
    InvalidateQueued(&rigidbody);
}

template<class Party> void ContactListener2D::InvalidateQueued(const Party* party)
{
    // Copies are marked and not erased, since a dispatch under way may hold an index and a pointer
    // into this vector. Outside a dispatch the queue is empty and nothing happens.
    for (ContactRecord2D& copy : m_PendingMessages)
        if (copy.Names(party))
            copy.state = kContactStateNone;
}

bool ContactListener2D::IsTouching(const Collider2D& a, const Collider2D& b) const
{
    if (&a == &b)
        return false;
    auto it = m_Records.find(KeyOf(a, b));
    // The state plays no part, so a pair waiting for a rebuild still counts as touching if its
    // last contact was enabled.
    return it != m_Records.end() && it->second.enabled;
}

bool ContactListener2D::IsTouchingLayers(const Collider2D& collider, int layerMask) const
{
    for (const auto& [key, record] : m_Records)
    {
        if (!record.enabled || !record.Names(&collider))
            continue;
        const Collider2D* other = record.colliderA == &collider ? record.colliderB : record.colliderA;
        // The mask of 31 keeps the shift within the width of an int; layer 3 tests the bit with
        // value 8.
        if ((layerMask & (1 << (other->GetGameObject().GetLayer() & 31))) != 0)
            return true;
    }
    return false;
}

void ContactListener2D::Clear()
{
    m_Records.clear();
    m_PendingMessages.clear();
}

ContactListener2D& GetContactListener2D()
{
    static ContactListener2D s_Listener;
    return s_Listener;
}

b2ContactListener& GetWorldContactListener() { return GetContactListener2D(); }

void ForgetWorldContacts()
{
    GetContactListener2D().Clear();
    // The effectors' records name the world's contacts too.
    ForgetEffectorContacts();
}

void ColliderFixturesDestroyed(const Collider2D& collider, bool rebuilt)
{
    GetContactListener2D().SetContactState(collider, rebuilt ? kContactStateRecreate : kContactStateNone);
}

void ColliderRemoved(const Collider2D& collider)
{
    GetContactListener2D().RemoveColliderContacts(collider);
    // Ignored pairs are looked up by instance ID and kept apart from the records, so they need a
    // removal of their own.
    GetIgnoredPairs2D().RemoveAllOf(collider.GetInstanceID());
}

void RigidbodyRemoved(const Rigidbody2D& rigidbody) { GetContactListener2D().RemoveRigidbodyContacts(rigidbody); }

bool AreTouching(const Collider2D& a, const Collider2D& b) { return GetContactListener2D().IsTouching(a, b); }

bool IsTouchingLayers(const Collider2D& collider, int layerMask)
{
    return GetContactListener2D().IsTouchingLayers(collider, layerMask);
}
} // namespace Physics2D
