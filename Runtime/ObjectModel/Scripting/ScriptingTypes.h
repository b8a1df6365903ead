#pragma once
// The managed runtime's objects and classes as the engine below the scripting host sees them:
// opaque pointers it stores and passes back, and the GC handles that keep managed objects alive.
#include <cstdint>

struct ScriptingObject; // a managed object (opaque here)
typedef ScriptingObject* ScriptingObjectPtr;
struct ScriptingClass; // a managed class (opaque here)
typedef ScriptingClass* ScriptingClassPtr;
typedef uint32_t ScriptingGCHandle; // 0: no handle
