#pragma once
// The services that join native engine objects and managed objects, for the bindings and the
// engine: managed wrappers of native objects, class IDs of managed classes, managed arrays of
// objects, Destroy, FindObjectsOfType, GetComponent by name and foreign threads attached to the
// runtime. Main thread unless noted.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingMethod.h"

class Object;
namespace Kavri
{
class GameObject;
}

namespace Scripting
{
// The managed wrapper of a native object: the cached one, else a new one for its class ID
// (never for script components, whose instances are made by MonoBehaviour); null for null or
// when no managed class applies.
MonoObject* ScriptingWrapperFor(Object* object);
} // namespace Scripting

// 0 gives null. threadSafe: for loading threads (no load is started from the table lookup).
MonoObject* ScriptingWrapperForInstanceID(int instanceID, bool threadSafe);
// Under the object-creation lock: when the object has no wrapper yet, writes the native pointer
// and the instance ID into the managed object and caches it on the object. Returns the wrapper
// in use afterwards (an existing one wins).
MonoObject* ConnectScriptingWrapperToObject(MonoObject* managedObject, Object* object);
// The native pointer and instance ID stored in a managed engine object (null / 0 for null),
// and writing them (nothing for null).
void* GetCachedPtrFromScriptingWrapper(MonoObject* managedObject);
int GetInstanceIDFromScriptingWrapper(MonoObject* managedObject);
void SetCachedPtrOnScriptingWrapper(MonoObject* managedObject, void* cachedPtr);
void SetInstanceIDOnScriptingWrapper(MonoObject* managedObject, int instanceID);

// An engine object that owns one managed object of a fixed class: its first word is a strong
// GC handle (0 = none).
struct ScriptingObjectHolder
{
    uint32_t gcHandle = 0;
};
// The holder's live managed object, else a new one (holder address in its first field).
MonoObject* GetOrCreateCachedScriptingObject(ScriptingObjectHolder* holder, MonoClass* klass);

// The engine class ID of a managed class (walking up its bases); -1 when it does not derive
// from the managed Object. User classes derived from ScriptableObject map to 114.
int ScriptingClassToClassID(MonoClass* klass);
MonoClass* ClassIDToScriptingClass(int classID);
// A managed array of the class filled with the objects' wrappers in order.
MonoArray* CreateScriptingArrayFromObjects(Object* const* objects, int count, MonoClass* klass);
// The managed Destroy: behaviours (of a game object and its direct children) are disabled at
// once for delay <= 0, the destruction itself happens after the delay.
void DestroyObjectFromScripting(Object* object, float delay);
// FindObjectsOfType (mode 1, scene objects), ...IncludingAssets (0), Resources.FindObjectsOfTypeAll (2).
MonoArray* FindAllObjectsOfType(MonoObject* systemType, int mode);
// GetComponent(string): an engine class name, else a script class (by runtime script or by
// the full class name of the game object's scripts).
MonoObject* GetComponentByName(Kavri::GameObject& gameObject, const KavriStr& name);
void UnloadAssetFromScripting(Object* object);
// The managed types the class requires (AttributeHelperEngine.GetRequiredComponents), or null.
MonoArray* GetRequiredComponents(MonoClass* klass);
// The named class's method of that name (any parameter count, base classes searched).
ScriptingMethodMono scripting_method_find(const char* assemblyName, const char* nameSpace, const char* className,
                                          const char* methodName);

// --- Foreign threads ---
// A table of four attached threads with attach counts. Returns the thread ID, or 0 when the
// table is full (nothing attached). Any thread.
uint64_t AttachCurrentThreadToScripting(MonoDomain* domain);
// False when the calling thread has no entry; at count 0 the thread is detached.
bool DetachCurrentThreadFromScripting();
// Attaches for the scope. When the table is full, IsAttached() is false and "Thread is not
// attached to scripting runtime" is logged once: the caller must skip its managed call.
class ScopedScriptingThreadAttach
{
public:
    explicit ScopedScriptingThreadAttach(MonoDomain* domain);
    ~ScopedScriptingThreadAttach();
    ScopedScriptingThreadAttach(const ScopedScriptingThreadAttach&) = delete;
    ScopedScriptingThreadAttach& operator=(const ScopedScriptingThreadAttach&) = delete;
    bool IsAttached() const { return m_Attached; }

private:
    bool m_Attached;
};

// Measures where the managed Object keeps the instance ID and the native pointer (after each
// class-table rebuild).
void UpdateEngineObjectFieldOffsets(MonoClass* engineObjectClass);
