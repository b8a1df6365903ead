/*
 * Registers handlers per class and message, builds the dispatch tables, sends messages and
 * compares the recorded deliveries with the expected ones. Registration comes first and Build
 * second, because a registration has no effect until the tables are built after it. A send to a
 * game object visits its components in list order and calls the handler of each component's class,
 * own or inherited. Handlers are plain functions, so what they record and what they should do
 * during a delivery is kept in variables at namespace scope, which the fixture or the tests reset.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"

using Kavri::Component;
using Kavri::GameObject;

namespace
{
// One handler call as it was received. The last field names the handler that ran, so a test can
// tell an inherited handler from a replacement.
struct Delivery
{
    int receiverID;
    int messageID;
    int dataType;
    intptr_t data;
    const char* via;

    bool operator==(const Delivery& other) const
    {
        // The handler name is compared by its text, since equal literals need not share an
        // address.
        return receiverID == other.receiverID && messageID == other.messageID && dataType == other.dataType &&
               data == other.data && std::string(via) == other.via;
    }
};
// Lets a failed comparison print readable values in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Delivery& d)
{
    return out << "{" << d.receiverID << ", " << d.messageID << ", " << d.dataType << ", " << d.data << ", " << d.via
               << "}";
}

std::vector<Delivery> s_Deliveries;

// Sending takes the data by reference, so a message without a payload still needs a named, empty
// object.
void SendEmpty(GameObject& gameObject, const MessageIdentifier& message)
{
    MessageData empty;
    gameObject.SendMessageAny(message, empty);
}
// Runs inside NativeHandler after the delivery is recorded, so a test can change the game object
// in the middle of a send. Null means no action.
void (*s_DuringDelivery)(Object* receiver) = nullptr;

void NativeHandler(Object* receiver, int messageID, MessageData& data)
{
    s_Deliveries.push_back({receiver->GetInstanceID(), messageID, data.type, data.data, "native"});
    if (s_DuringDelivery != nullptr)
        s_DuringDelivery(receiver);
}
void OtherNativeHandler(Object* receiver, int messageID, MessageData& data)
{
    s_Deliveries.push_back({receiver->GetInstanceID(), messageID, data.type, data.data, "other"});
}
void ScriptCatchAll(Object* receiver, int messageID, MessageData& data)
{
    s_Deliveries.push_back({receiver->GetInstanceID(), messageID, data.type, data.data, "scripts"});
}
bool s_ScriptsWant = true;
// The filter registered along with the catch-all handler. It ignores the message, so one flag
// decides the answer for all of them.
bool ScriptsWant(Object*, int, MessageData&) { return s_ScriptsWant; }

class GameObjectMessagesTest : public ::testing::Test
{
protected:
    GameObjectMessagesTest()
    {
        // These variables outlive a test, so leftovers from an earlier one are cleared here.
        s_Deliveries.clear();
        s_DuringDelivery = nullptr;
        s_ScriptsWant = true;
    }

    ~GameObjectMessagesTest() override
    {
        // Goes by ID because a test may have destroyed an object already. This body runs before
        // the members are destroyed, so the message tables still exist while the objects go.
        for (int id : m_GameObjectIDs)
            DestroyGameObject(id);
        for (Component* component : m_Detached)
            DestroySingleObject(component);
    }

    // An active game object with components of the classes, in that order.
    GameObject& MakeGameObject(std::initializer_list<int> componentClasses, bool active = true)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(ClassID(GameObject)));
        // Sets the flag directly and before any component is added, without calling Activate.
        gameObject->SetActiveBitInternal(active);
        for (int classID : componentClasses)
            AddComponent(*gameObject, classID);
        m_GameObjectIDs.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    static Component& AddComponent(GameObject& gameObject, int classID)
    {
        Component* component = static_cast<Component*>(Object::Produce(classID));
        GameObject::AddComponentInternal(gameObject, *component);
        return *component;
    }

    static void DestroyGameObject(int instanceID)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(instanceID));
        // A stale ID resolves to null, which makes destroying an object a second time harmless.
        if (gameObject == nullptr)
            return;
        while (gameObject->GetComponentCount() > 0)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(0);
            // Detached before it is destroyed, so the list never holds a dead pointer. The next
            // component moves to index 0, which is why the loop keeps reading that index until the
            // count is 0.
            GameObject::RemoveComponentFromGameObjectInternal(*component);
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }

    // For tests in which only the order of receivers matters and the payload does not.
    static std::vector<int> ReceiverIDs()
    {
        std::vector<int> ids;
        for (const Delivery& delivery : s_Deliveries)
            ids.push_back(delivery.receiverID);
        return ids;
    }

    MessageTests::ScopedMessageTables m_Tables;
    std::vector<int> m_GameObjectIDs;
    // Components that no game object owns at the end of a test. Nothing else would destroy them,
    // so tests hand them over here.
    std::vector<Component*> m_Detached;
};
} // namespace

TEST_F(GameObjectMessagesTest, SendReachesOnlyTheComponentsWhoseClassHandlesItInComponentOrder)
{
    GameObject::RegisterMessageHandler(ClassID(Transform), kTransformChanged, &NativeHandler, kIntMessageParameter);
    // MeshRenderer inherits the handler of its base class Renderer.
    GameObject::RegisterMessageHandler(ClassID(Renderer), kTransformChanged, &NativeHandler, kIntMessageParameter);
    // A different message, so the mesh filter is passed over when the transform change is sent.
    GameObject::RegisterMessageHandler(ClassID(MeshFilter), kDidModifyMesh, &NativeHandler, 0);
    m_Tables.Build();

    GameObject& gameObject =
        MakeGameObject({ClassID(Transform), ClassID(MeshFilter), ClassID(MeshRenderer), ClassID(BoxCollider)});
    MessageData data;
    data.SetInt(0x21);
    gameObject.SendMessageAny(kTransformChanged, data);

    // Indices 0 and 2 receive it: the mesh filter handles another message and the box collider
    // none. The payload 0x21 arrives unchanged along with its type.
    const std::vector<Delivery> expected = {
        {gameObject.GetComponentPtrAtIndex(0)->GetInstanceID(), kTransformChanged.messageID, kIntMessageParameter, 0x21,
         "native"},
        {gameObject.GetComponentPtrAtIndex(2)->GetInstanceID(), kTransformChanged.messageID, kIntMessageParameter, 0x21,
         "native"},
    };
    EXPECT_EQ(expected, s_Deliveries);
    EXPECT_TRUE(gameObject.WillHandleMessage(kTransformChanged));
    EXPECT_TRUE(gameObject.WillHandleMessage(kDidModifyMesh));
    EXPECT_FALSE(gameObject.WillHandleMessage(kLayerChanged));
}

TEST_F(GameObjectMessagesTest, ASubclassRegistrationReplacesTheInheritedHandler)
{
    GameObject::RegisterMessageHandler(ClassID(Collider), kTransformChanged, &NativeHandler, kIntMessageParameter);
    GameObject::RegisterMessageHandler(ClassID(BoxCollider), kTransformChanged, &OtherNativeHandler,
                                       kIntMessageParameter);
    m_Tables.Build();

    // The sphere collider shows what is inherited from Collider, the box collider what its own
    // registration puts in its place.
    GameObject& gameObject = MakeGameObject({ClassID(SphereCollider), ClassID(BoxCollider)});
    MessageData data;
    data.SetInt(1);
    gameObject.SendMessageAny(kTransformChanged, data);
    ASSERT_EQ(2u, s_Deliveries.size());
    EXPECT_STREQ("native", s_Deliveries[0].via);
    EXPECT_STREQ("other", s_Deliveries[1].via);
}

TEST_F(GameObjectMessagesTest, BuildingAgainAfterALaterRegistrationKeepsTheEarlierHandlers)
{
    GameObject::RegisterMessageHandler(ClassID(Collider), kTransformChanged, &NativeHandler, kIntMessageParameter);
    m_Tables.Build();
    // A later registration, built again: the collider's handler (and its inheritance) stays, the
    // subclass's own registration wins over the inherited one.
    GameObject::RegisterMessageHandler(ClassID(BoxCollider), kTransformChanged, &OtherNativeHandler,
                                       kIntMessageParameter);
    // Transform had no handler in the first build, so its delivery below shows that the second
    // build picked up new classes too.
    GameObject::RegisterMessageHandler(ClassID(Transform), kTransformChanged, &NativeHandler, kIntMessageParameter);
    m_Tables.Build();

    GameObject& gameObject = MakeGameObject({ClassID(Transform), ClassID(SphereCollider), ClassID(BoxCollider)});
    MessageData data;
    data.SetInt(1);
    gameObject.SendMessageAny(kTransformChanged, data);
    ASSERT_EQ(3u, s_Deliveries.size());
    EXPECT_STREQ("native", s_Deliveries[0].via);
    EXPECT_STREQ("native", s_Deliveries[1].via) << "inherited from the first build's registration";
    EXPECT_STREQ("other", s_Deliveries[2].via);
}

TEST_F(GameObjectMessagesTest, ScriptComponentsReceiveOnlyMessagesForScriptsThroughTheirCatchAllHandler)
{
    GameObject::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &ScriptCatchAll, &ScriptsWant);
    m_Tables.Build();

    GameObject& gameObject = MakeGameObject({ClassID(Transform), ClassID(MonoBehaviour)});
    const int scriptID = gameObject.GetComponentPtrAtIndex(1)->GetInstanceID();
    Component* collider = static_cast<Component*>(Object::Produce(ClassID(BoxCollider)));
    // The collider is only the payload and sits on no game object, so the fixture has to destroy
    // it.
    m_Detached.push_back(collider);

    MessageData trigger;
    // The type passed along is Collider, the class the message is about, although the object is a
    // BoxCollider. The receiver sees both unchanged.
    trigger.SetObject(collider, ClassID(Collider));
    gameObject.SendMessageAny(kEnterTrigger, trigger);
    MessageData change;
    change.SetInt(1);
    gameObject.SendMessageAny(kTransformChanged, change);

    // Two messages were sent but one arrives: a transform change is not meant for scripts, so the
    // catch-all handler is not called for it.
    const std::vector<Delivery> expected = {
        {scriptID, kEnterTrigger.messageID, ClassID(Collider), reinterpret_cast<intptr_t>(collider), "scripts"}};
    EXPECT_EQ(expected, s_Deliveries);

    EXPECT_TRUE(gameObject.WillHandleMessage(kEnterTrigger));
    // Refused although the filter would say yes, so the kind of message counts before the filter
    // does.
    EXPECT_FALSE(gameObject.WillHandleMessage(kTransformChanged));
    s_ScriptsWant = false;
    // For a message meant for scripts the filter decides, and it is asked again on each query.
    EXPECT_FALSE(gameObject.WillHandleMessage(kEnterTrigger));
}

TEST_F(GameObjectMessagesTest, AComponentSendsToEveryComponentOfItsGameObjectItselfIncluded)
{
    // Every component class inherits the handler registered for Component.
    GameObject::RegisterMessageHandler(ClassID(Component), kDidAddComponent, &NativeHandler, ClassID(Component));
    m_Tables.Build();

    GameObject& gameObject = MakeGameObject({ClassID(Transform), ClassID(MeshFilter)});
    Component& added = AddComponent(gameObject, ClassID(MeshRenderer));
    MessageData data;
    data.SetObject(&added, ClassID(Component));
    // Sent through the last component, yet delivery starts at index 0 and ends with the sender.
    added.SendMessageAny(kDidAddComponent, data);

    EXPECT_EQ((std::vector<int>{gameObject.GetComponentPtrAtIndex(0)->GetInstanceID(),
                                gameObject.GetComponentPtrAtIndex(1)->GetInstanceID(), added.GetInstanceID()}),
              ReceiverIDs());
    // The data of an object message is the object's address, here the new component for all three
    // receivers.
    for (const Delivery& delivery : s_Deliveries)
        EXPECT_EQ(reinterpret_cast<intptr_t>(&added), delivery.data);
}

namespace
{
// Where the hook puts what it removes. A test points it at the fixture's list, since a plain
// function cannot reach the fixture.
std::vector<Component*>* s_RemovedDuringSend = nullptr;
void RemoveLastComponent(Object* receiver)
{
    // The cast requires that the receiver is a component that is attached to a game object.
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    Component* last = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
    GameObject::RemoveComponentFromGameObjectInternal(*last);
    // The component is only detached, not destroyed, so it still needs someone to clean it up.
    s_RemovedDuringSend->push_back(last);
    // Without this the second receiver would remove the last component too, which by then is
    // itself.
    s_DuringDelivery = nullptr; // once
}
} // namespace

TEST_F(GameObjectMessagesTest, ComponentsRemovedByAReceiverAreNotVisited)
{
    GameObject::RegisterMessageHandler(ClassID(Component), kLayerChanged, &NativeHandler, 0);
    m_Tables.Build();

    GameObject& gameObject = MakeGameObject({ClassID(Transform), ClassID(MeshFilter), ClassID(MeshRenderer)});
    const int firstID = gameObject.GetComponentPtrAtIndex(0)->GetInstanceID();
    const int secondID = gameObject.GetComponentPtrAtIndex(1)->GetInstanceID();
    s_RemovedDuringSend = &m_Detached;
    s_DuringDelivery = &RemoveLastComponent; // the first receiver removes the last component
    SendEmpty(gameObject, kLayerChanged);
    s_DuringDelivery = nullptr;

    // The first of three receivers removes the third. The second is still visited, and the loop
    // has to notice the shorter list and stop there.
    EXPECT_EQ((std::vector<int>{firstID, secondID}), ReceiverIDs());
    EXPECT_EQ(1u, m_Detached.size());
}

// Goes through the cases in which a send must quietly do nothing, one after another on the same
// game object.
TEST_F(GameObjectMessagesTest, NothingIsDeliveredWithoutBuiltTablesANumberOrAGameObject)
{
    GameObject::RegisterMessageHandler(ClassID(Transform), kLayerChanged, &NativeHandler, 0);
    GameObject& gameObject = MakeGameObject({ClassID(Transform)});
    Component& transform = *gameObject.GetComponentPtrAtIndex(0);

    SendEmpty(gameObject, kLayerChanged); // numbered, not yet built
    EXPECT_TRUE(s_Deliveries.empty());

    m_Tables.Build();
    GameObject::RegisterMessageHandler(ClassID(MeshFilter), kLayerChanged, &NativeHandler, 0); // too late
    // The mesh filter has a registered handler, but the tables were built before that
    // registration, so the transform alone receives the message.
    AddComponent(gameObject, ClassID(MeshFilter));
    SendEmpty(gameObject, kLayerChanged);
    EXPECT_EQ((std::vector<int>{transform.GetInstanceID()}), ReceiverIDs());

    s_Deliveries.clear();
    SendEmpty(gameObject, kDestroyedComponentNotification); // takes no part in the numbering
    Component* detached = static_cast<Component*>(Object::Produce(ClassID(Transform)));
    m_Detached.push_back(detached);
    // A component sends through its game object. This one has none, so nobody is reached, not even
    // the component itself.
    detached->SendMessage(kLayerChanged);
    EXPECT_TRUE(s_Deliveries.empty());

    // After the cleanup the object answers as if no handler had been registered, both when sending
    // and when asked.
    CleanupMessageHandlers();
    SendEmpty(gameObject, kLayerChanged);
    EXPECT_TRUE(s_Deliveries.empty());
    EXPECT_FALSE(gameObject.WillHandleMessage(kLayerChanged));
}

TEST_F(GameObjectMessagesTest, SendingToOneObjectUsesItsOwnClass)
{
    GameObject::RegisterMessageHandler(ClassID(Renderer), kBecameVisible, &NativeHandler, 0);
    m_Tables.Build();

    GameObject& gameObject = MakeGameObject({ClassID(Transform), ClassID(MeshRenderer), ClassID(SkinnedMeshRenderer)});
    MessageData data;
    // Three direct sends and one delivery: the skinned renderer inherits Renderer's handler, and
    // Transform has none. The send to the game object is not passed on to its components, or the
    // two renderers would appear as well.
    SendMessageToObject(*gameObject.GetComponentPtrAtIndex(2), kBecameVisible, data);
    SendMessageToObject(*gameObject.GetComponentPtrAtIndex(0), kBecameVisible, data);
    SendMessageToObject(gameObject, kBecameVisible, data);
    EXPECT_EQ((std::vector<int>{gameObject.GetComponentPtrAtIndex(2)->GetInstanceID()}), ReceiverIDs());

    // The empty data fits a message without a parameter. Once it holds an int it no longer fits
    // that one, but does fit kLevelWasLoaded, and the number -1 fits nothing.
    EXPECT_TRUE(CheckMessageDataType(kBecameVisible.messageID, data));
    data.SetInt(1);
    EXPECT_FALSE(CheckMessageDataType(kBecameVisible.messageID, data));
    EXPECT_TRUE(CheckMessageDataType(kLevelWasLoaded.messageID, data));
    EXPECT_FALSE(CheckMessageDataType(-1, data));
}

namespace
{
// Instance IDs the handler should react to, which keeps other live game objects out of the record.
std::vector<int> s_OurGameObjects;
// ID of an object to destroy during the first recorded delivery, and below it one to deactivate. 0
// means nothing to do.
int s_ToDestroy = 0;
int s_ToDeactivate = 0;

void RecordLevelLoaded(Object* receiver, int, MessageData& data)
{
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    const int id = gameObject->GetInstanceID();
    if (std::find(s_OurGameObjects.begin(), s_OurGameObjects.end(), id) == s_OurGameObjects.end())
        return; // a game object of another test
    // Records the game object's ID, not the component's as the other handlers do, so ReceiverIDs
    // gives game objects here. The message number is not kept and stands as 0.
    s_Deliveries.push_back({id, 0, data.type, data.data, "level"});
    if (s_ToDeactivate != 0)
    {
        static_cast<GameObject*>(Object::IDToPointer(s_ToDeactivate))->SetSelfActive(false);
        // Reset so that later receivers do not repeat the change.
        s_ToDeactivate = 0;
    }
    if (s_ToDestroy != 0)
    {
        const int doomed = s_ToDestroy;
        // Cleared before the teardown starts, so a delivery during it would not begin the same
        // destruction again.
        s_ToDestroy = 0;
        GameObject* target = static_cast<GameObject*>(Object::IDToPointer(doomed));
        // Components are detached and destroyed before their game object, as in the fixture's own
        // cleanup.
        while (target->GetComponentCount() > 0)
        {
            Component* component = target->GetComponentPtrAtIndex(0);
            GameObject::RemoveComponentFromGameObjectInternal(*component);
            DestroySingleObject(component);
        }
        DestroySingleObject(target);
    }
}
} // namespace

TEST_F(GameObjectMessagesTest, ApplicationWideMessagesReachActiveGameObjectsInInstanceIDOrderSkippingOnesLostOnTheWay)
{
    GameObject::RegisterMessageHandler(ClassID(Transform), kLevelWasLoaded, &RecordLevelLoaded, kIntMessageParameter);
    m_Tables.Build();

    // Run-time IDs count down, so the last one made comes first.
    const int last = MakeGameObject({ClassID(Transform)}).GetInstanceID();
    const int destroyed = MakeGameObject({ClassID(Transform)}).GetInstanceID();
    const int deactivated = MakeGameObject({ClassID(Transform)}).GetInstanceID();
    // Inactive from the start, so it must be skipped without any help from the handler.
    const int inactive = MakeGameObject({ClassID(Transform)}, false).GetInstanceID();
    const int first = MakeGameObject({ClassID(Transform)}).GetInstanceID();
    s_OurGameObjects = {last, destroyed, deactivated, inactive, first};
    // Both victims come after the first receiver in ID order, so they are lost before their turn.
    s_ToDestroy = destroyed;
    s_ToDeactivate = deactivated;

    MessageData data;
    data.SetInt(3);
    SendMessageToEveryActiveGameObject(kLevelWasLoaded, data);

    // By ID the order is first, inactive, deactivated, destroyed, last. The first receiver
    // switches one object off and destroys another, and the inactive one never takes part, which
    // leaves first and last.
    EXPECT_EQ((std::vector<int>{first, last}), ReceiverIDs());
    // The fixture still has this ID in its list and passes over it because it no longer resolves.
    EXPECT_EQ(nullptr, Object::IDToPointer(destroyed));
    for (const Delivery& delivery : s_Deliveries)
        EXPECT_EQ(3, delivery.data);
    // With no IDs listed, the handler ignores whatever might reach it after this test.
    s_OurGameObjects.clear();
}
