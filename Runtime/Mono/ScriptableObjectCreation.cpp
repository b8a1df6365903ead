/*
 * Creates script objects that belong to no game object, from a class name, a managed type, or a
 * managed object that was made with new. Each path produces a native MonoBehaviour, gives it its
 * script or class, and ends in ResetAndAwake, which initialises it and runs its awake step. The
 * class must be set before that step. The first two paths return the managed instance, or null on
 * failure.
 */
#include "Runtime/Mono/ScriptableObjectCreation.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
MonoBehaviour& ProduceScriptObject() { return *static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour))); }

MonoObject* ResetAndAwake(MonoBehaviour& behaviour)
{
    // The ID is read up front because the behaviour must not be touched once Awake has destroyed
    // it; looking the ID up afterwards shows whether it still exists.
    const int instanceID = behaviour.GetInstanceID();
    behaviour.Reset();
    behaviour.SmartReset();
    behaviour.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    // Awake may have destroyed it.
    return Object::IDToPointer(instanceID) != nullptr ? behaviour.GetInstance() : nullptr;
}
} // namespace

MonoObject* CreateScriptableObjectByName(const char* className)
{
    const char* name = className != nullptr ? className : "";
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script =
        manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(KavriStr(name)) : nullptr;
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", name));
        return nullptr;
    }
    // All checks come before the native object is produced, so a refused request leaves nothing to
    // clean up.
    if (script->GetScriptType() != kScriptKindScriptableObject)
    {
        ErrorString(Format(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(
            Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
        return nullptr;
    }
    MonoBehaviour& behaviour = ProduceScriptObject();
    behaviour.SetScript(PPtr<MonoScript>(script));
    return ResetAndAwake(behaviour);
}

MonoObject* CreateScriptableObjectFromType(MonoObject* systemType)
{
    MonoClass* klass = scripting_class_from_systemtype(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour& behaviour = ProduceScriptObject();
    behaviour.SetClass(klass);
    return ResetAndAwake(behaviour);
}

void CreateScriptableObjectForManagedNew(MonoObject* managedObject)
{
    // A nonzero instance ID means the managed object is already tied to an engine object, so a
    // second one must not be made for it.
    if (managedObject == nullptr || GetInstanceIDFromScriptingWrapper(managedObject) != 0)
        return;
    MonoClass* klass = scripting_object_get_class(managedObject);
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* name = scripting_class_get_name(klass);
    // A class Settings in namespace Game is reported as "Game.Settings"; without a namespace the
    // dot is dropped as well.
    const bool hasNamespace = nameSpace != nullptr && nameSpace[0] != '\0';
    WarningString(
        Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
               hasNamespace ? nameSpace : "", hasNamespace ? "." : "", name, name));
    MonoBehaviour& behaviour = ProduceScriptObject();
    // Passing the existing managed object ties the new native one to it. The caller already holds
    // that object, so the result of ResetAndAwake is not needed.
    behaviour.SetClass(klass, managedObject);
    ResetAndAwake(behaviour);
}
