#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

static MessageHandler* s_MessageHandler = nullptr;
static ClassMessageTableRegistry* s_Registrations = nullptr;

MessageHandler* GetMessageHandlerPtr() { return s_MessageHandler; }

ClassMessageTableRegistry* GetMessageRegistrationTables() { return s_Registrations; }

// The highest class ID derived from the class (the class itself included), or -1 when the
// class is not registered.
static int HighestDerivedClassID(int baseClassID)
{
    std::vector<int> derived;
    Object::FindAllDerivedClasses(baseClassID, derived, false);
    return derived.empty() ? -1 : derived.back();
}

static bool IsRegisteredClass(int classID) { return Object::ClassIDToRTTI(classID) != nullptr; }

void CreateMessageHandlers()
{
    CleanupMessageHandlers();
    s_MessageHandler = KAVRI_NEW(MessageHandler, kMemNewDelete)();
    // Most registrations come from component classes; sizing for all of them at once keeps the
    // vector from growing with every class.
    s_Registrations =
        KAVRI_NEW(ClassMessageTableRegistry, kMemNewDelete)(HighestDerivedClassID(ClassID(Component)) + 1);
    s_MessageHandler->InitializeMessageIdentifiers(MessageIdentifier::GetRegisteredMessages());
}

void BuildMessageHandlers()
{
    if (s_MessageHandler == nullptr || s_Registrations == nullptr)
        return;
    // The registrations stay as they were made: a later build (classes or handlers registered
    // since) resolves all of them again, so it never loses a handler registered before an earlier
    // build, and a class's own registration still wins over one it inherited.
    const int classCount = HighestDerivedClassID(ClassID(Object)) + 1;
    ClassMessageTableRegistry resolved(*s_Registrations);
    resolved.ResolveInheritance(classCount, &IsRegisteredClass, &Object::GetSuperClassID);
    s_MessageHandler->Initialize(resolved.GetTables());
}

void CleanupMessageHandlers()
{
    KAVRI_DELETE(s_MessageHandler, kMemNewDelete);
    s_MessageHandler = nullptr;
    KAVRI_DELETE(s_Registrations, kMemNewDelete);
    s_Registrations = nullptr;
}

bool CheckMessageDataType(int messageID, MessageData& data)
{
    const MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr || messageID < 0 || messageID >= handler->GetMessageCount())
        return false;
    return handler->MessageIDToParameter(messageID) == data.type;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = s_MessageHandler;
    if (handler == nullptr)
        return;
    handler->HandleMessage(&object, object.GetClassID(), message.messageID, data);
}

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data)
{
    // Collect first: receivers may create, destroy or deactivate game objects.
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
    dynamic_array<int> activeIDs(kMemTempAlloc);
    activeIDs.reserve(gameObjects.size());
    for (Object* object : gameObjects)
    {
        if (static_cast<Kavri::GameObject*>(object)->IsActive())
            activeIDs.push_back(object->GetInstanceID());
    }
    std::sort(activeIDs.begin(), activeIDs.end());

    for (int instanceID : activeIDs)
    {
        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::IDToPointer(instanceID));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}
