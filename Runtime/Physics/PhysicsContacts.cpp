/*
 * Records the kit's contact, trigger and joint-break reports and later sends them as messages to
 * the game objects involved. The callbacks of PhysicsEventRecorder only append to lists;
 * DeliverCollisionMessages then works through trigger events, trigger stays, contacts and joint
 * breaks in that order. Everything goes through the one s_EventRecorder, which has no lock, so
 * recording and delivery must not overlap. Trigger stays outlive a delivery, because the filter
 * asks the kit only for the start and end of a trigger touch; the other lists are emptied as they
 * are delivered.
 */
#include "Runtime/Physics/PhysicsContacts.h"
#include <map>
#include <utility>
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
struct TriggerEvent
{
    // Compared as a whole value, not as a mask, when the event is processed.
    uint32_t status;
    Collider* trigger;
    Collider* other;
};

// A trigger pair that is still touching. Both colliders null marks an entry that
// ForgetTriggerStaysOf has ended and that the next walk removes.
struct TriggerStay
{
    // Set when the touch is found and cleared by the first walk over the stays, which sends
    // nothing for the pair.
    bool justEntered;
    Collider* trigger;
    Collider* other;
};

using TriggerStayKey = std::pair<const PhysicsKit::Shape*, const PhysicsKit::Shape*>;

// A missing or non-dynamic actor counts as being at rest, so a pair with static geometry still
// gets a usable velocity difference. The type test must come before the cast to RigidDynamic.
Vector3f ActorVelocity(const PhysicsKit::RigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PhysicsKit::ActorType::kRigidDynamic)
        return Vector3f(0, 0, 0);
    return FromKit(static_cast<const PhysicsKit::RigidDynamic*>(actor)->getLinearVelocity());
}

class PhysicsEventRecorder : public PhysicsKit::SimulationEventCallback
{
public:
    void onContact(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs,
                   uint32_t count) override
    {
        // Both actors are dereferenced for every pair below, so one missing actor drops the whole
        // report. A missing shape further down drops only its own pair.
        if (header.actors[0] == nullptr || header.actors[1] == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            const PhysicsKit::ContactPair& pair = pairs[i];
            if (pair.shapes[0] == nullptr || pair.shapes[1] == nullptr)
                continue;
            // The reference holds only until the next emplace_back, which may move the records, so
            // each pair takes a fresh one.
            Collision& record = contacts.emplace_back();
            record.events = pair.events;
            record.bodies[0] = static_cast<Rigidbody*>(header.actors[0]->userData);
            record.bodies[1] = static_cast<Rigidbody*>(header.actors[1]->userData);
            record.colliders[0] = static_cast<Collider*>(pair.shapes[0]->userData);
            record.colliders[1] = static_cast<Collider*>(pair.shapes[1]->userData);
            // A touch found in this step reads the velocities at impact (the solver has already
            // stopped the bodies); a touch that persists or ends reads them as they are now.
            if ((pair.events & PhysicsKit::kPairNotifyTouchFound) != 0)
                record.relativeVelocity =
                    FromKit(header.linearVelocitiesBeforeStep[0]) - FromKit(header.linearVelocitiesBeforeStep[1]);
            else
                record.relativeVelocity = ActorVelocity(header.actors[0]) - ActorVelocity(header.actors[1]);
            // Keeps the copy inside the fixed contacts array: a pair with 20 points stores the
            // first 16 and drops 4.
            uint32_t points = std::min<uint32_t>(pair.contactCount, kMaxCollisionContacts);
            for (uint32_t p = 0; p < points; ++p)
                record.contacts[p] = {record.colliders[0], record.colliders[1], FromKit(pair.points[p].position),
                                      FromKit(pair.points[p].normal)};
            record.contactCount = static_cast<int>(points);
        }
    }

    void onTrigger(const PhysicsKit::TriggerPair* pairs, uint32_t count) override
    {
        // A shape without a collider is stored as a null pointer here and skipped in
        // ProcessTriggerEvents.
        for (uint32_t i = 0; i < count; ++i)
            triggerEvents.push_back({pairs[i].status, static_cast<Collider*>(pairs[i].triggerShape->userData),
                                     static_cast<Collider*>(pairs[i].otherShape->userData)});
    }

    // Joint components are kept by instance ID: one may be destroyed before the messages go out.
    void onConstraintBreak(PhysicsKit::Joint* const* joints, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            if (auto* joint = static_cast<Joint*>(joints[i]->userData))
                jointBreaks.push_back(joint->GetInstanceID());
    }

    std::vector<Collision> contacts;
    std::vector<TriggerEvent> triggerEvents;
    // Keyed by the trigger's shape, then the other's. As a map it keeps iterators to the remaining
    // entries valid when one is erased during the walk.
    std::map<TriggerStayKey, TriggerStay> triggerStays;
    std::vector<int> jointBreaks;
};

PhysicsEventRecorder s_EventRecorder;

void SendToColliderOrBody(Collider& collider, Rigidbody* body, const MessageIdentifier& message, MessageData& data)
{
    if (body != nullptr)
        body->SendMessageAny(message, data);
    else
        collider.SendMessageAny(message, data);
}

// The trigger T's game object hears of O; O's body (or O) hears of T; and the further receivers
// when the bodies sit on other game objects than their colliders.
void SendTriggerMessage(const MessageIdentifier& message, Collider& trigger, Collider& other)
{
    // Example: O sits on a child object of its body B, and T has no body. T hears of O and B hears
    // of T; O's own object hears of T only if O is a trigger too.
    MessageData withOther;
    withOther.SetObject(&other, ClassID(Collider));
    trigger.SendMessageAny(message, withOther);
    MessageData withTrigger;
    withTrigger.SetObject(&trigger, ClassID(Collider));
    Rigidbody* otherBody = other.GetRigidbody();
    SendToColliderOrBody(other, otherBody, message, withTrigger);
    if (otherBody != nullptr && otherBody->GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        other.SendMessageAny(message, withTrigger);
    Rigidbody* triggerBody = trigger.GetRigidbody();
    // No trigger test is needed on this side, since this collider is already the pair's trigger.
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        triggerBody->SendMessageAny(message, withOther);
}

void SendCollisionToBothSides(const MessageIdentifier& message, Collision& record)
{
    // One record serves both receivers. Setting receiverSide before each send makes ThisCollider,
    // OtherCollider and the relative velocity answer from that receiver's point of view.
    MessageData data;
    data.SetRecord(&record, kCollisionMessageParameter);
    for (uint8_t side = 0; side < 2; ++side)
    {
        record.receiverSide = side;
        if (record.colliders[side] == nullptr)
            continue;
        SendToColliderOrBody(*record.colliders[side], record.bodies[side], message, data);
    }
}

// Immediate destruction is refused while messages go out, so every collider and body named in
// the records stays valid.
struct NoImmediateDestruction
{
    // The earlier setting is saved and put back, not simply switched off, so a guard inside
    // another leaves the outer one in force.
    NoImmediateDestruction() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~NoImmediateDestruction() { SetDisableImmediateDestruction(m_Previous); }
    bool m_Previous;
};
} // namespace

Vector3f Collision::ReceiverRelativeVelocity() const
{
    // The stored value is body 0's velocity minus body 1's. With body 0 moving at (5, 0, 0) and
    // body 1 at rest, side 1 gets (5, 0, 0) and side 0 gets (-5, 0, 0).
    return receiverSide == 1 ? relativeVelocity : -relativeVelocity;
}

PhysicsKit::SimulationEventCallback& GetPhysicsEventRecorder() { return s_EventRecorder; }

void PhysicsManager::ProcessTriggerEvents()
{
    std::vector<TriggerEvent>& events = s_EventRecorder.triggerEvents;
    for (const TriggerEvent& event : events)
    {
        // The shapes form the key of the stay, so a collider that has lost its shape since the
        // step gets no message for this event.
        if (event.trigger == nullptr || event.other == nullptr || event.trigger->GetShape() == nullptr ||
            event.other->GetShape() == nullptr)
            continue;
        TriggerStayKey key(event.trigger->GetShape(), event.other->GetShape());
        if (event.status == PhysicsKit::kPairNotifyTouchFound)
        {
            // Stored before the message goes out, so a handler that ends the touch through
            // ForgetTriggerStaysOf finds the entry to mark.
            s_EventRecorder.triggerStays[key] = {true, event.trigger, event.other};
            SendTriggerMessage(kEnterTrigger, *event.trigger, *event.other);
        }
        else if (event.status == PhysicsKit::kPairNotifyTouchLost)
        {
            // Erased before the exit message; as the stays are walked after all events, no stay
            // message can follow the exit in this delivery.
            s_EventRecorder.triggerStays.erase(key);
            SendTriggerMessage(kExitTrigger, *event.trigger, *event.other);
        }
    }
    events.clear();
}

void PhysicsManager::ProcessTriggerStays()
{
    auto& stays = s_EventRecorder.triggerStays;
    for (auto it = stays.begin(); it != stays.end();)
    {
        TriggerStay& stay = it->second;
        // Events are processed just before this walk, so a new pair would otherwise get enter and
        // stay together. Enter in delivery 1 means the first stay comes in delivery 2.
        if (stay.justEntered)
        {
            stay.justEntered = false;
            ++it;
            continue;
        }
        // Drops marked entries and those whose collider now has a different shape. The key's shape
        // pointers are only compared, never dereferenced, as the shapes may be gone.
        if (stay.trigger == nullptr || stay.other == nullptr || stay.trigger->GetShape() != it->first.first ||
            stay.other->GetShape() != it->first.second)
        {
            it = stays.erase(it);
            continue;
        }
        // A message may end the stay (a collider switched off): step on before sending.
        Collider* trigger = stay.trigger;
        Collider* other = stay.other;
        ++it;
        SendTriggerMessage(kStayTrigger, *trigger, *other);
    }
}

void PhysicsManager::ProcessContacts()
{
    // Reports arrive only while a step's results are fetched, never during delivery: the list is
    // walked in place and emptied after, keeping its memory for the next step.
    std::vector<Collision>& records = s_EventRecorder.contacts;
    for (Collision& record : records)
    {
        // The flags are tested one by one, so a record can send several messages: events 12 (4 +
        // 8) gives enter, then stay.
        if ((record.events & PhysicsKit::kPairNotifyTouchFound) != 0)
            SendCollisionToBothSides(kEnterContact, record);
        if ((record.events & PhysicsKit::kPairNotifyTouchLost) != 0)
            SendCollisionToBothSides(kExitContact, record);
        if ((record.events & PhysicsKit::kPairNotifyTouchPersists) != 0)
            SendCollisionToBothSides(kStayContact, record);
    }
    records.clear();
}

// Each broken joint's active game object hears "OnJointBreak" with the joint's break force; the
// joints still there afterwards are given back for destruction once immediate destruction is allowed.
std::vector<int> SendJointBreaks()
{
    std::vector<int> breaks;
    // Swapping empties the shared list at once and leaves the handlers running against a local
    // copy.
    breaks.swap(s_EventRecorder.jointBreaks);
    for (int instanceID : breaks)
    {
        Joint* joint = PPtr<Joint>(instanceID);
        // A skipped joint stays in the returned list, so a broken joint on an inactive object is
        // still destroyed, just without a message.
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr || !joint->GetGameObject().IsActive())
            continue;
        MessageData data;
        data.SetFloat(joint->GetBreakForce());
        joint->SendMessageAny(kJointBreak, data);
    }
    return breaks;
}

void PhysicsManager::DeliverCollisionMessages()
{
    // Declared outside the block because the joints are destroyed only after the guard has
    // restored the earlier setting.
    std::vector<int> brokenJoints;
    {
        NoImmediateDestruction guard;
        ProcessTriggerEvents();
        ProcessTriggerStays();
        ProcessContacts();
        brokenJoints = SendJointBreaks();
    }
    // Looked up by ID again, so a joint that no longer exists is passed over.
    for (int instanceID : brokenJoints)
        if (Joint* joint = PPtr<Joint>(instanceID))
            DestroyObjectHighLevel(joint);
}

// Ends the collider's stays silently: no exit message is sent from here, and the marked entries go
// in the next ProcessTriggerStays.
void PhysicsManager::ForgetTriggerStaysOf(const Collider& collider)
{
    // The entries are only marked: this runs from message handlers too, while the stays are walked.
    for (auto& [key, stay] : s_EventRecorder.triggerStays)
    {
        if (stay.trigger == &collider || stay.other == &collider)
            stay.trigger = stay.other = nullptr;
    }
}

void PhysicsManager::ForgetTriggerStays() { s_EventRecorder.triggerStays.clear(); }

// Drops everything undelivered, without messages. It must not be called from a message handler,
// since it clears lists that delivery is walking.
void PhysicsManager::ForgetCollisionRecords()
{
    s_EventRecorder.contacts.clear();
    s_EventRecorder.triggerEvents.clear();
    s_EventRecorder.triggerStays.clear();
    s_EventRecorder.jointBreaks.clear();
}
