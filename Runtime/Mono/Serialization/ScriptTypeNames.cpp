/*
 * Builds the type tree name of a reference from its class's simple name.
 */
#include "Runtime/Mono/Serialization/ScriptTypeNames.h"
#include <cstdio>
#include "Runtime/Mono/MonoFunctions.h"

ScriptPPtrTypeName::ScriptPPtrTypeName(MonoClass* klass)
{
    const char* name = klass != nullptr ? MonoApi::mono_class_get_name(klass) : "";
    // The 8 bytes are "PPtr<$" (6), ">" and the terminator, so a name cut to 120 characters keeps
    // its closing bracket.
    snprintf(text, sizeof(text), "PPtr<$%.*s>", int(sizeof(text) - 8), name != nullptr ? name : "");
}
