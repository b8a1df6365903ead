#pragma once
// What physics needs of the scripting bindings, which sit above it: the managed "Collision" of a
// collision record, for the record's current receiver. The physics bindings fill the table when
// they are linked in (their registration unit's set-up); without them the module's
// ConvertCollisionToScripting gives null and scripts receive null.
struct Collision;

struct PhysicsScriptingHooks
{
    void* (*convertCollision)(const Collision& record) = nullptr;
};

PhysicsScriptingHooks& GetPhysicsScriptingHooks();
