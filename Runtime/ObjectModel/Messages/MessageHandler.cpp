/*
 * Numbers the messages, collects each class's handlers, merges them down the class hierarchy and
 * delivers messages through the result. InitializeMessageIdentifiers has to run first, because
 * registrations are indexed by the IDs it assigns. The registry then fills sparse per-class
 * tables, ResolveInheritance completes them from the ancestors, and Initialize condenses them into
 * a bit matrix plus a copy of the tables. HandleMessage and WillHandleMessage test the matrix
 * before they touch a table, so the matrix also serves as their range check.
 */
#include "Runtime/ObjectModel/Messages/MessageHandler.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"

// --- ClassMessageTable ---

void ClassMessageTable::InheritFrom(const ClassMessageTable& ancestor)
{
    // The two tables may end at different message IDs. With 3 slots here and 6 in the ancestor,
    // slots 3 to 5 are added as null and the loop can fill them.
    const size_t count = std::max(handlers.size(), ancestor.handlers.size());
    handlers.resize(count, nullptr);
    parameterTypes.resize(count, 0);
    for (size_t i = 0; i < ancestor.handlers.size(); ++i)
    {
        // Handler and kind move as a pair: Initialize checks the kind against the message, so a
        // kind left over from another handler would give the wrong verdict.
        if (handlers[i] == nullptr)
        {
            handlers[i] = ancestor.handlers[i];
            parameterTypes[i] = ancestor.GetParameterType(static_cast<int>(i));
        }
    }
    // The predicate travels with its handler. A class that has its own catch-all but no predicate
    // keeps the null, which WillHandleMessage reads as accepting.
    if (generalHandler == nullptr)
    {
        generalHandler = ancestor.generalHandler;
        canHandleGeneral = ancestor.canHandleGeneral;
    }
}

// --- ClassMessageTableRegistry ---

ClassMessageTable& ClassMessageTableRegistry::GetTableForRegistration(int classID)
{
    // With a minimum of 200, registering class 5 makes 200 entries, and class 250 later grows them
    // to 251. Growth can move the tables, so the returned reference is good only until the next
    // call.
    const size_t needed = static_cast<size_t>(std::max(classID + 1, m_MinimumClassCount));
    if (m_Tables.size() < needed)
        m_Tables.resize(needed);
    return m_Tables[classID];
}

void ClassMessageTableRegistry::RegisterMessageHandler(int classID, int messageID, MessageHandlerFunction handler,
                                                       int parameterClassID)
{
    if (classID < 0 || messageID < 0)
        return;
    ClassMessageTable& table = GetTableForRegistration(classID);
    // Both vectors are resized together here, so checking one size is enough. ID 7 on an empty
    // table gives eight slots, with 0 to 6 empty.
    if (table.handlers.size() <= static_cast<size_t>(messageID))
    {
        table.handlers.resize(messageID + 1, nullptr);
        table.parameterTypes.resize(messageID + 1, 0);
    }
    table.handlers[messageID] = handler;
    table.parameterTypes[messageID] = parameterClassID;
}

void ClassMessageTableRegistry::RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                                           CanHandleMessageFunction canHandle)
{
    if (classID < 0)
        return;
    ClassMessageTable& table = GetTableForRegistration(classID);
    table.generalHandler = handler;
    table.canHandleGeneral = canHandle;
}

void ClassMessageTableRegistry::ResolveInheritance(int classCount, IsRegisteredClassFunction isRegistered,
                                                   SuperClassFunction superClass)
{
    // This can also shrink the vector: tables registered for class IDs at or above classCount are
    // dropped.
    m_Tables.resize(static_cast<size_t>(std::max(classCount, 0)));
    for (int classID = 0; classID < classCount; ++classID)
    {
        if (!isRegistered(classID))
            continue;
        // Every ancestor is merged in directly (not through its own merged table), so the
        // result does not depend on the order in which classes are visited. The step count
        // bounds the walk even if the hierarchy were to loop.
        int steps = 0;
        // If 9 derives from 4 and 4 from 2, class 9 takes from 4 first and 2 fills the remaining
        // gaps. Table 4 may already contain entries from 2 by then, which gives the same result.
        for (int ancestor = superClass(classID); ancestor > 0 && steps < classCount;
             ancestor = superClass(ancestor), ++steps)
        {
            if (ancestor < classCount)
                m_Tables[classID].InheritFrom(m_Tables[ancestor]);
        }
    }
}

// --- MessageHandler ---

MessageHandler::MessageHandler() : m_ClassHandlesBits(kMemPermanent), m_NumClasses(0), m_NumMessages(0) {}

// Null matches only null; strcmp must not be given a null pointer.
static bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Sorting by name makes the IDs independent of static-construction order, which is not fixed
// across translation units. OnTriggerEnter, OnJointBreak and OnPreCull, for example, get 2, 0 and
// 1.
void MessageHandler::InitializeMessageIdentifiers(const MessageIdentifier::RegisteredList& identifiers)
{
    // Keys compare byte-wise (as unsigned bytes, a shorter prefix first).
    typedef std::map<KavriStr, MessageIdentifier, std::less<KavriStr>,
                     stl_allocator<std::pair<const KavriStr, MessageIdentifier>, kMemTempAllocId>>
        SortedIdentifiers;
    SortedIdentifiers sorted;

    for (const MessageIdentifier* identifier : identifiers)
    {
        if ((identifier->options & MessageIdentifier::kMessageUnnumbered) != 0)
            continue;
        const KavriStr name(identifier->name);
        SortedIdentifiers::iterator found = sorted.find(name);
        if (found == sorted.end())
        {
            sorted.insert(std::make_pair(name, *identifier));
            continue;
        }

        // A conflict is logged but does not stop the numbering. The first definition's kind stays
        // in force, so Initialize later refuses handlers registered with a different non-zero
        // kind.
        const MessageIdentifier& first = found->second;
        const KavriStr conflict =
            "There are conflicting definitions of the message: " + name +
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (first.parameterClassID != identifier->parameterClassID)
            ErrorString(conflict);
        // The managed type names are compared as texts: equal names spelled in two translation
        // units need not share one address.
        if (!SameText(first.scriptParameterType, identifier->scriptParameterType))
            ErrorString(conflict);
        if (first.options != identifier->options)
            ErrorString("There are conflicting options of the message: " + name);
    }

    m_IdentifiersByID.clear();
    m_IDByMessageName.clear();
    // The filler must not register itself: the registering constructor would leave the address of
    // a temporary in the global list.
    m_IdentifiersByID.resize(sorted.size(), MessageIdentifier(nullptr, MessageIdentifier::kMessageToScripts, 0, nullptr,
                                                              MessageIdentifier::kDoNotRegister));

    int messageID = 0;
    for (SortedIdentifiers::const_iterator it = sorted.begin(); it != sorted.end(); ++it, ++messageID)
    {
        m_IDByMessageName.insert(std::make_pair(it->first, messageID));
        m_IdentifiersByID[messageID] = it->second;
        m_IdentifiersByID[messageID].messageID = messageID;
    }
    m_NumMessages = messageID;

    // Unnumbered identifiers that share a name with a numbered one share its ID.
    for (MessageIdentifier* identifier : identifiers)
        identifier->messageID = MessageNameToID(KavriStr(identifier->name));
}

int MessageHandler::MessageNameToID(const KavriStr& name) const
{
    NameToIDMap::const_iterator found = m_IDByMessageName.find(name);
    return found != m_IDByMessageName.end() ? found->second : -1;
}

void MessageHandler::Initialize(const ClassMessageTables& classTables)
{
    // The tables are copied because the caller may pass short-lived ones; BuildMessageHandlers
    // passes those of a local registry.
    m_ClassHandlerTables = classTables;
    m_NumClasses = static_cast<int>(m_ClassHandlerTables.size());
    m_NumMessages = static_cast<int>(m_IdentifiersByID.size());
    m_ClassHandlesBits.resize(0);
    m_ClassHandlesBits.resize(static_cast<size_t>(m_NumMessages) * static_cast<size_t>(m_NumClasses), false);

    for (int classID = 0; classID < m_NumClasses; ++classID)
    {
        const ClassMessageTable& table = m_ClassHandlerTables[classID];
        for (int messageID = 0; messageID < m_NumMessages; ++messageID)
        {
            const MessageIdentifier& message = m_IdentifiersByID[messageID];
            // The catch-all counts only for messages open to scripts, so a message with options 0
            // needs a handler registered by the class or an ancestor.
            bool accepts =
                table.GetHandler(messageID) != nullptr ||
                (table.generalHandler != nullptr && (message.options & MessageIdentifier::kMessageToScripts) != 0);
            const int registeredKind = table.GetParameterType(messageID);
            // Kind 0 in the table means nothing to compare and passes. A handler registered for an
            // int (100000) on a float message (100002) is refused, and the cleared bit also keeps
            // the message from the class's catch-all.
            if (accepts && registeredKind != 0 && registeredKind != message.parameterClassID)
            {
                char text[4096];
                std::snprintf(text, sizeof(text),
                              "The message: %s in the class with classID: %d uses a parameter type that is different "
                              "from the message's parameter type: %d != %d.",
                              message.name, classID, registeredKind, message.parameterClassID);
                ErrorString(text);
                accepts = false;
            }
            // One row of m_NumClasses bits per message: with 100 classes, message 3 and class 20
            // use bit 320. HasMessageCallback must use the same formula.
            m_ClassHandlesBits.set(static_cast<size_t>(messageID) * m_NumClasses + classID, accepts);
        }
    }
}

bool MessageHandler::HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
{
    if (!HasMessageCallback(messageID, classID))
        return false;
    const ClassMessageTable& table = m_ClassHandlerTables[classID];
    MessageHandlerFunction handler = table.GetHandler(messageID);
    // A set bit without a specific handler implies a catch-all, so the call below has a target.
    // The predicate is not asked here, so a true result means that a handler ran, not that it
    // acted on the message.
    if (handler == nullptr)
        handler = table.generalHandler;
    handler(receiver, messageID, data);
    return true;
}

bool MessageHandler::WillHandleMessage(Object* receiver, int classID, int messageID) const
{
    if (!HasMessageCallback(messageID, classID))
        return false;
    const ClassMessageTable& table = m_ClassHandlerTables[classID];
    if (table.GetHandler(messageID) != nullptr)
        return true;
    if (table.generalHandler == nullptr ||
        (m_IdentifiersByID[messageID].options & MessageIdentifier::kMessageToScripts) == 0)
        return false;
    // A catch-all handler registered without a predicate accepts every message it is given.
    if (table.canHandleGeneral == nullptr)
        return true;
    // The predicate sees a block of type 0 even when the message carries a payload, so it has to
    // decide from the receiver and the ID.
    MessageData empty;
    return table.canHandleGeneral(receiver, messageID, empty);
}
