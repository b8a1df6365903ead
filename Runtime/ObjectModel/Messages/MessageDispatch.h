#pragma once
// The engine's message tables and the sends that do not go through a game object.
//
// Start-up order: classes are registered; GameObject::InitializeMessageIdentifiers numbers the
// messages and opens the registration tables; the classes' initialisation callbacks register
// their handlers (GameObject::RegisterMessageHandler / RegisterAllMessagesHandler); after the
// post-initialisation callbacks GameObject::InitializeMessageHandlers builds the tables.
// Sending before that delivers nothing.
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageHandler.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifier.h"

class Object;

// The engine's handler: null before the messages are numbered and after clean-up. Numbered but
// not yet built, it delivers nothing.
MessageHandler* GetMessageHandlerPtr();
// The registrations being collected: non-null from the numbering to the clean-up, emptied by
// the build (later registrations have no effect on dispatch).
ClassMessageTableRegistry* GetMessageRegistrationTables();
// Creates the handler and the registration tables and numbers the registered identifiers
// (GameObject::InitializeMessageIdentifiers). Calling it again starts over.
void CreateMessageHandlers();
// Merges the registrations along the class hierarchy and builds the handler's tables
// (GameObject::InitializeMessageHandlers). The registrations are kept: building again after more
// registrations (a module's classes, a handler added later) builds from all of them.
void BuildMessageHandlers();
// Destroys the handler and the registration tables (GameObject::CleanupMessageHandlers, which
// GameObject::CleanupClass calls).
void CleanupMessageHandlers();

// Whether the data's type equals the parameter kind of the numbered message.
bool CheckMessageDataType(int messageID, MessageData& data);

// Delivers a message to one object according to the class in its own packed word (user lists,
// meshes). Nothing happens for an unnumbered message or before the tables are built.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

// Application-wide messages ("OnApplicationPause", "OnApplicationQuit", "OnLevelWasLoaded"):
// every game object active in the hierarchy, in ascending instance-ID order; objects destroyed
// or deactivated by earlier receivers are skipped.
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data);
