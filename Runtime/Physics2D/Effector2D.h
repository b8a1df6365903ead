#pragma once
// Effector2D (class 248, an abstract behaviour): acts on the 2D bodies touching the colliders of
// its own game object that are "used by effector". While the world steps the contact listener
// and filter hand it the contacts of those colliders (EffectorContacts.h): it keeps one record per
// touching contact (EffectorContact2D, seen from its own side), may enable or disable a contact
// and change its friction and bounce (OnBeginContact, OnPreSolve), and, before the next step,
// acts on the other side of each record (FixedUpdate, called by the manager while it has
// records). The collider mask says which layers it touches at all.
//
// Invariants:
// - While enabled on an active game object it is in the manager's effector list (below),
//   otherwise not.
// - A record enters at its contact's begin and leaves at its end (Box2D also ends the touching
//   contacts of fixtures, bodies and contacts it destroys); when the world goes every record is
//   forgotten. So no record outlives its Box2D contact.
// - Forces, impulses and drags are applied outside the step; inside it only records, contact
//   flags, friction and restitution change.
#include <vector>
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;

// One contact of a collider that uses the effector, seen from the effector's side ("self").
struct EffectorContact2D
{
    b2Body* m_Body = nullptr;
    Collider2D* m_Collider = nullptr;
    b2Fixture* m_Fixture = nullptr;
    int m_ChildIndex = 0;
    b2Body* m_OtherBody = nullptr;
    Collider2D* m_OtherCollider = nullptr;
    b2Fixture* m_OtherFixture = nullptr;
    int m_OtherChildIndex = 0;
    b2Contact* m_Contact = nullptr;
    // Self is the contact's fixture A, so the contact's normal points from self to the other.
    bool m_IsFixtureA = false;
};

class Effector2D : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(Effector2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Effector2D)

public:
    // Where a force acts or is measured from.
    enum EffectorSelection
    {
        kEffectorTargetRigidbody = 0, // the body: its centre of mass, or its origin for a source
        kEffectorTargetCollider = 1   // the centre of the box of the collider's shape in the contact
    };

    Effector2D(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void OnBeginContact(EffectorContact2D& /*contact*/) {}
    virtual void OnPreSolve(EffectorContact2D& /*contact*/) {}
    using Behaviour::FixedUpdate;
    // Acts on the records' bodies for a step of deltaTime seconds.
    virtual void FixedUpdate(float deltaTime) = 0;
    virtual bool RequiresContacts() const { return true; }
    virtual bool DisablesContacts() const { return false; }
    virtual bool GetRequiresCollider() const { return true; }
    virtual bool GetDesignedForTrigger() const = 0;
    virtual bool GetDesignedForNonTrigger() const = 0;
    // While enabled: Box2D asks the filter again about the effector's colliders' contacts, so new
    // settings apply from the next step. Must not run inside the step.
    virtual void RefilterColliders();

    int GetColliderMask() const { return static_cast<int>(m_ColliderMask.m_Bits); }
    void SetColliderMask(int mask);
    // Whether the layer's bit is set in the collider mask.
    bool AcceptsLayer(int layer) const;

    const std::vector<EffectorContact2D>& GetContacts() const { return m_Contacts; }
    void AddContact(const EffectorContact2D& contact) { m_Contacts.push_back(contact); }
    // Removes the first record of the contact, keeping the order of the rest.
    void RemoveContact(const b2Contact* contact);
    // The world went with its contacts.
    void ForgetContacts() { m_Contacts.clear(); }

protected:
    BitField m_ColliderMask;
    std::vector<EffectorContact2D> m_Contacts;
};

namespace Physics2D
{
// The manager's effectors in the order they joined (the newest last).
std::vector<Effector2D*>& GetEffectors();
void AddEffector(Effector2D& effector);
void RemoveEffector(Effector2D& effector);
// The manager's pass before each step: FixedUpdate of every listed effector with records.
void UpdateEffectors(float deltaTime);
// Before the world is destroyed: every effector forgets its records.
void ForgetEffectorContacts();
} // namespace Physics2D

// value kept within [lowest, highest]; NaN becomes lowest (the effectors' clamps).
inline float ClampEffectorValue(float value, float lowest, float highest)
{
    if (!(value >= lowest))
        return lowest;
    return value < highest ? value : highest;
}
constexpr float kEffectorValueLimit = 1000000.0f;
// Degrees to radians as the effectors convert.
constexpr float kEffectorDegreesToRadians = 0.017453292f;
