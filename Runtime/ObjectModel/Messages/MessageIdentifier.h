#pragma once
// A named message between components ("OnTriggerEnter", "OnTransformChanged" ...). Every
// identifier is a statically constructed object that enters itself in a global registration
// list, so the list is in static-construction order; at start-up every name gets a small dense
// message ID (MessageHandler::InitializeMessageIdentifiers).
#include <list>
#include "Runtime/Foundation/Containers/stl_allocator.h"

struct MessageIdentifier
{
    enum Options
    {
        // A class without a handler of its own but with a catch-all handler may receive the
        // message through the catch-all handler (scripts receive it by method name).
        kMessageToScripts = 1,
        // Takes no part in the numbering.
        kMessageUnnumbered = 2,
        // The script catch-all handler skips disabled script components.
        kMessageSkipDisabled = 4
    };

    // Construction without entering the global registration list (tables and tests).
    enum DoNotRegisterTag
    {
        kDoNotRegister
    };

    const char* name;                // a static string
    const char* scriptParameterType; // managed type name scripts receive, or null
    int messageID;                   // -1 until numbered
    int parameterClassID;            // 0 none, a class ID, or a MessageParameterKind value
    int options;                     // bits of Options

    // Stores the values, sets messageID to -1 and appends the identifier to the global list.
    MessageIdentifier(const char* name, int options, int parameterClassID = 0,
                      const char* scriptParameterType = nullptr);
    MessageIdentifier(const char* name, int options, int parameterClassID, const char* scriptParameterType,
                      DoNotRegisterTag);
    // A copy is never entered in the list.
    MessageIdentifier(const MessageIdentifier&) = default;
    MessageIdentifier& operator=(const MessageIdentifier&) = default;

    bool IsNumbered() const { return messageID >= 0; }

    typedef std::list<MessageIdentifier*, stl_allocator<MessageIdentifier*, kMemNewDeleteId>> RegisteredList;
    // The registration list, in construction order (created on first use, destroyed at exit).
    static RegisteredList& GetRegisteredMessages();
};
