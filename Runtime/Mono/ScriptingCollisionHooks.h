#pragma once
// How the argument of a 3D collision message ("OnCollisionEnter" ...) reaches scripts: the
// physics module's bindings fill the hook when they register. Without it scripts receive null.
#include "Runtime/Mono/MonoTypes.h"

struct ScriptingCollisionHooks
{
    // The managed "Collision" of a collision record, for the record's current receiver.
    MonoObject* (*convertCollision)(const void* record) = nullptr;
};

ScriptingCollisionHooks& GetScriptingCollisionHooks();
