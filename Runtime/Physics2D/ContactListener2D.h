#pragma once
// The world's contact listener: while Box2D steps it only keeps one record per pair of touching
// colliders (ContactRecord2D.h) and tracks whether the pair started touching, keeps touching or
// stopped; after the step SendContactMessages tells the game objects ("OnCollisionEnter2D",
// "OnCollisionStay2D", "OnCollisionExit2D" with the record, "OnTriggerEnter2D",
// "OnTriggerStay2D", "OnTriggerExit2D" with the other collider).
//
// Invariants:
// - No message is sent and no component is touched from inside a Box2D callback.
// - No record names a collider after its fixtures were destroyed for good, nor a rigid body after
//   its Box2D body went: colliders and bodies drop their records (and invalidate the copies
//   still queued in a dispatch) when they go. Messages are sent with immediate destruction
//   switched off, so every receiver of a dispatch outlives it.
// Main thread only.
#include <box2d/b2_world_callbacks.h>
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Physics2D/ContactRecord2D.h"

namespace Physics2D
{
class ContactListener2D final : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // The messages of the last step; changeStopsCallbacks: a copy invalidated by a handler is
    // not delivered to its remaining receivers.
    void SendContactMessages(bool changeStopsCallbacks);

    // Sets the state of the collider's live records (those not already dead); the copies of it
    // still queued are invalidated.
    void SetContactState(const Collider2D& collider, ContactState2D state);
    void RemoveColliderContacts(const Collider2D& collider);
    void RemoveRigidbodyContacts(const Rigidbody2D& rigidbody);
    // Whether the pair has a record whose contact is enabled; a pair that stopped touching in the
    // last step counts until the next dispatch.
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    bool IsTouchingLayers(const Collider2D& collider, int layerMask) const;

    int GetRecordCount() const { return static_cast<int>(m_Records.size()); }
    // Forgets every record (the world they came from is gone).
    void Clear();

private:
    // The instance IDs of the two colliders, the lower first: records are walked in that order,
    // so messages go out in the same order in every run.
    using PairKey = std::pair<int, int>;
    static PairKey KeyOf(const Collider2D& a, const Collider2D& b);
    ContactRecord2D* Find(const b2Contact& contact);
    // The copies still queued that name the collider or body are not delivered as they were.
    template<class Party> void InvalidateQueued(const Party* party);

    std::map<PairKey, ContactRecord2D> m_Records;
    // Copies delivered by the dispatch under way; empty outside it.
    std::vector<ContactRecord2D> m_PendingMessages;
};

// The listener of the module's world (ContactEvents.h gives colliders and bodies their part).
ContactListener2D& GetContactListener2D();
} // namespace Physics2D
