#pragma once
// Message tables. Every component class registers a native handler per message it understands
// (and the script component class a catch-all handler that forwards messages to scripts by
// name). Once every class has registered, a MessageHandler holds a bit matrix of (message ID,
// class ID), so delivering a message to a game object costs one bit test per component.
//
// States: unnumbered (before InitializeMessageIdentifiers), collecting registrations (the
// ClassMessageTableRegistry), built (MessageHandler::Initialize). Only the built state allows
// sending; registrations made after the build have no effect on dispatch.
//
// Main thread only; the built tables are read without locks.
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_bitset.h"
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifier.h"

class Object;

// A native handler: (receiver, message ID, argument block). The receiver is the component (or
// object) the message is delivered to; handlers cast it to their class.
typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
// The predicate registered with a catch-all handler: whether this receiver handles the message.
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID, MessageData& data);

// The handlers of one class, indexed by message ID.
struct ClassMessageTable
{
    typedef std::vector<MessageHandlerFunction, stl_allocator<MessageHandlerFunction, kMemBaseObjectId>> HandlerVector;
    typedef std::vector<int, stl_allocator<int, kMemBaseObjectId>> ParameterVector;

    HandlerVector handlers;                              // null where the class has none
    ParameterVector parameterTypes;                      // the parameter kind given at registration (0 where none)
    MessageHandlerFunction generalHandler = nullptr;     // catch-all, or null
    CanHandleMessageFunction canHandleGeneral = nullptr; // registered with generalHandler

    MessageHandlerFunction GetHandler(int messageID) const
    {
        return static_cast<size_t>(messageID) < handlers.size() ? handlers[messageID] : nullptr;
    }
    int GetParameterType(int messageID) const
    {
        return static_cast<size_t>(messageID) < parameterTypes.size() ? parameterTypes[messageID] : 0;
    }
    // Every slot where this table has no handler takes the other's handler and parameter kind;
    // without a catch-all handler of its own it takes the other's with its predicate.
    void InheritFrom(const ClassMessageTable& ancestor);
};

typedef std::vector<ClassMessageTable, stl_allocator<ClassMessageTable, kMemBaseObjectId>> ClassMessageTables;

// The registrations collected during start-up, indexed by class ID.
class ClassMessageTableRegistry
{
public:
    // The vector grows to at least this many entries on the first registration (the highest
    // class ID derived from Component, plus 1), so that most registrations never grow it again.
    explicit ClassMessageTableRegistry(int minimumClassCount = 0) : m_MinimumClassCount(minimumClassCount) {}

    // Records a class's handler for a numbered message (a later registration of the same pair
    // replaces it); registrations of unnumbered messages or negative class IDs are ignored.
    void RegisterMessageHandler(int classID, int messageID, MessageHandlerFunction handler, int parameterClassID);
    // Records a class's catch-all handler and its predicate.
    void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle);

    // Sizes the vector to classCount entries, then merges into every registered class the
    // tables of its ancestors, from the direct base upwards, stopping before class 0: nearer
    // ancestors win over farther ones, and a class's own registrations win over all.
    typedef bool (*IsRegisteredClassFunction)(int classID);
    typedef int (*SuperClassFunction)(int classID);
    void ResolveInheritance(int classCount, IsRegisteredClassFunction isRegistered, SuperClassFunction superClass);

    const ClassMessageTables& GetTables() const { return m_Tables; }

private:
    ClassMessageTable& GetTableForRegistration(int classID);

    ClassMessageTables m_Tables;
    int m_MinimumClassCount;
};

class MessageHandler
{
public:
    MessageHandler();

    // Numbers the identifiers of the list: the distinct names of the identifiers without
    // kMessageUnnumbered get the IDs 0 .. n-1 in byte order of their names, and every
    // identifier of the list whose name was numbered (unnumbered ones included) receives that
    // ID; the others keep -1. Conflicting definitions of one name are logged as errors; the
    // first definition is kept.
    void InitializeMessageIdentifiers(const MessageIdentifier::RegisteredList& identifiers);

    // Builds the bit matrix from the merged class tables: a class accepts a message when it has
    // a handler for it, or a catch-all handler while the message has kMessageToScripts; a
    // registration whose parameter kind differs from the message's is logged and not accepted.
    void Initialize(const ClassMessageTables& classTables);

    // Whether objects of the class accept the message (false outside the tables).
    bool HasMessageCallback(int messageID, int classID) const
    {
        if (static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_NumMessages) ||
            static_cast<unsigned>(classID) >= static_cast<unsigned>(m_NumClasses))
            return false;
        return m_ClassHandlesBits.test(static_cast<size_t>(messageID) * m_NumClasses + classID);
    }
    bool HasMessageCallback(const MessageIdentifier& message, int classID) const
    {
        return HasMessageCallback(message.messageID, classID);
    }

    // Delivers to one receiver of the class when the class accepts the message: its own handler
    // when it has one, else its catch-all handler. Returns whether a handler ran.
    bool HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const;
    // Whether the receiver would handle the message: a handler of its own, or a catch-all handler
    // while the message has kMessageToScripts and the predicate agrees (with empty data).
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const;

    const ClassMessageTable* GetClassTable(int classID) const
    {
        return static_cast<unsigned>(classID) < m_ClassHandlerTables.size() ? &m_ClassHandlerTables[classID] : nullptr;
    }

    // Queries by message ID (the ID must be below GetMessageCount()).
    const char* MessageIDToName(int messageID) const { return m_IdentifiersByID[messageID].name; }
    int MessageIDToParameter(int messageID) const { return m_IdentifiersByID[messageID].parameterClassID; }
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const { return m_IdentifiersByID[messageID]; }
    // The ID of a numbered name, or -1.
    int MessageNameToID(const KavriStr& name) const;

    int GetMessageCount() const { return m_NumMessages; }
    int GetClassCount() const { return m_NumClasses; }

private:
    typedef std::vector<MessageIdentifier, stl_allocator<MessageIdentifier, kMemBaseObjectId>> IdentifierVector;
    typedef std::map<KavriStr, int, std::less<KavriStr>,
                     stl_allocator<std::pair<const KavriStr, int>, kMemBaseObjectId>>
        NameToIDMap;

    dynamic_bitset m_ClassHandlesBits;       // bit (message ID * m_NumClasses + class ID)
    ClassMessageTables m_ClassHandlerTables; // indexed by class ID
    int m_NumClasses;
    int m_NumMessages;
    IdentifierVector m_IdentifiersByID;
    NameToIDMap m_IDByMessageName;
};
