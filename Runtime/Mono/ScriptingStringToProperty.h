#pragma once
// The shader property named by an internal call's string argument, interned as the engine's own
// lookups intern it (the shader, material and compute-shader bindings take properties by name).
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Shaders/FastPropertyName.h"

// Null gives the invalid name (index -1), as does a name the runtime cannot convert to UTF-8
// (unpaired surrogates). Short ASCII names are interned without the runtime.
Tintral::FastPropertyName ScriptingStringToProperty(ICallString name);
