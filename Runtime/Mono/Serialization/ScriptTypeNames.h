#pragma once
// The type name of a reference in type trees: "PPtr<$" + the class's simple name + ">"
// ("PPtr<$>" without a class). A name too long for the buffer is cut.
#include "Runtime/Mono/MonoTypes.h"

struct ScriptPPtrTypeName
{
    explicit ScriptPPtrTypeName(MonoClass* klass);
    char text[128];
};
