/*
 * Turns a managed tag name into the engine's tag number through GameObject's lookup, or leaves by
 * a raised managed exception.
 */
#include "Runtime/Mono/ScriptingTags.h"
#include <cstdio>
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

int ResolveTagForScriptOrRaise(MonoString* name)
{
    if (name == nullptr)
        Scripting::RaiseNullException("Tag: tag name is null.");
    // The message is copied out before the raise: raising skips the destructors of this frame.
    char message[Scripting::kExceptionMessageBufferSize];
    int number;
    {
        // This block ends before any raise, so text and the converted name are already destroyed;
        // only the plain message buffer outlives it.
        KavriStr text;
        number = Kavri::GameObject::ResolveTagNameForScript(scripting_cpp_string_for(name).c_str(), &text);
        if (number < 0)
            std::snprintf(message, sizeof(message), "%s", text.c_str());
    }
    if (number < 0)
        Scripting::RaiseFormattedException("%s", message);
    return number;
}
