// KavriEngine.Coroutine and KavriEngine.ScriptableObject: the managed side's release of a
// coroutine, and script objects that live outside game objects.
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"

namespace
{
// --- Coroutine ---
// Runs from the managed object's finalizer, on the collector's thread.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    Coroutine::ReleaseManagedReference(GetCoroutineFromManaged(self));
}

// --- ScriptableObject ---
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self)
{
    CreateScriptableObjectForManagedNew(self);
}

void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(MonoObject* self) { ScriptingSelf<MonoBehaviour>(self); }

MonoObject* ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    return CreateScriptableObjectByName(className.AsUTF8().c_str());
}

MonoObject* ScriptableObject_CUSTOM_CreateInstanceFromType(MonoObject* type)
{
    return CreateScriptableObjectFromType(type);
}
} // namespace
