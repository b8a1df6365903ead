#pragma once
// Helpers of the message, module and user-list tests: a capture of logged errors, the class
// registry brought up once, and the engine's message tables built around a test.
#include <cstdarg>
#include <cstdio>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"

namespace MessageTests
{
using ObjectModelTests::LogCapture;

// The object model's start-up as far as the tests need it: the registry's initialisers, then
// every class (core and modules) registered and the derived-from matrix built.
inline void EnsureClassesRegistered() { ObjectModelTests::EnsureObjectModelInitialized(); }

// The engine's message tables for one test: numbered on construction; the test registers its
// handlers, then calls Build; destroyed with the helper.
class ScopedMessageTables
{
public:
    ScopedMessageTables()
    {
        EnsureClassesRegistered();
        Kavri::GameObject::InitializeMessageIdentifiers();
    }
    ~ScopedMessageTables() { CleanupMessageHandlers(); }
    ScopedMessageTables(const ScopedMessageTables&) = delete;
    ScopedMessageTables& operator=(const ScopedMessageTables&) = delete;

    void Build() { Kavri::GameObject::InitializeMessageHandlers(); }
};
} // namespace MessageTests
