#pragma once
// The narrow seam between objects and the managed runtime. Every object may cache its managed
// wrapper; the scripting host installs these functions at start-up. Until it does (and in
// tests), no GC handles are taken and wrappers are not written to.
#include <cstdint>

struct ScriptingObject; // a managed object (opaque here)
typedef ScriptingObject* ScriptingObjectPtr;
typedef uint32_t ScriptingGCHandle; // 0: no handle

struct ScriptingObjectHooks
{
    // Takes a new strong GC handle that keeps the object alive.
    ScriptingGCHandle (*gchandleNew)(ScriptingObjectPtr object);
    void (*gchandleFree)(ScriptingGCHandle handle);
    // Writes the instance ID into a managed wrapper.
    void (*setInstanceIDOnWrapper)(ScriptingObjectPtr wrapper, int instanceID);
    // Writes the native object pointer (or null) into a managed wrapper.
    void (*setCachedPtrOnWrapper)(ScriptingObjectPtr wrapper, void* cachedPtr);
};

// Installs the hooks (the table is copied; null entries are skipped). Null removes them.
void SetScriptingObjectHooks(const ScriptingObjectHooks* hooks);
const ScriptingObjectHooks& GetScriptingObjectHooks();
