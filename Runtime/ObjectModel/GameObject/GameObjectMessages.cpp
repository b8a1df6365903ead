// The message members of GameObject and Component: registration into the message tables and
// delivery to the components of a game object.
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"

namespace Kavri
{
void GameObject::SendMessageAny(const MessageIdentifier& messageIdentifier, MessageData& messageData)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    const int messageID = messageIdentifier.messageID;
    if (handler == nullptr || messageID < 0)
        return;
    // The count is read again on every step: receivers may add or remove components.
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler->HasMessageCallback(messageID, classID))
            continue;
        Component* component = m_Component[i].second;
        if (component != nullptr)
            handler->HandleMessage(static_cast<Object*>(component), classID, messageID, messageData);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& messageIdentifier)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    const int messageID = messageIdentifier.messageID;
    if (handler == nullptr || messageID < 0)
        return false;
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = m_Component[i].second;
        if (component != nullptr &&
            handler->WillHandleMessage(static_cast<Object*>(component), m_Component[i].first, messageID))
            return true;
    }
    return false;
}

void GameObject::InitializeMessageIdentifiers() { CreateMessageHandlers(); }

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& messageIdentifier,
                                        MessageHandlerFunction handler, int parameterClassID)
{
    // Registrations before the numbering have no table to go to.
    if (ClassMessageTableRegistry* registrations = GetMessageRegistrationTables())
        registrations->RegisterMessageHandler(classID, messageIdentifier.messageID, handler, parameterClassID);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                            CanHandleMessageFunction canHandle)
{
    if (ClassMessageTableRegistry* registrations = GetMessageRegistrationTables())
        registrations->RegisterAllMessagesHandler(classID, handler, canHandle);
}

void GameObject::InitializeMessageHandlers() { BuildMessageHandlers(); }

void GameObject::CleanupMessageHandlers() { ::CleanupMessageHandlers(); }

MessageHandler& GameObject::GetMessageHandler()
{
    // Before the numbering (and after clean-up) an empty handler answers: it delivers nothing.
    static MessageHandler s_EmptyHandler;
    MessageHandler* handler = GetMessageHandlerPtr();
    return handler != nullptr ? *handler : s_EmptyHandler;
}

void Component::SendMessageAny(const MessageIdentifier& messageIdentifier, MessageData& messageData)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(messageIdentifier, messageData);
}

void Component::SendMessage(const MessageIdentifier& messageIdentifier)
{
    MessageData empty;
    SendMessageAny(messageIdentifier, empty);
}
} // namespace Kavri
