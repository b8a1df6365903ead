#pragma once
// ScriptableObject instances made from managed code: a script component (class 114) of a
// ScriptableObject class with no game object, by class name, by managed type, or for a managed
// object made with "new". Each is reset and awoken (its "Awake" and "OnEnable" run). Failures
// are logged and answer null. Main thread only.
#include "Runtime/Mono/MonoTypes.h"

MonoObject* CreateScriptableObjectByName(const char* className);
// Null for a null type; an unusable class is reported by MonoBehaviour::SetClass.
MonoObject* CreateScriptableObjectFromType(MonoObject* systemType);
// Called by the managed constructor: an object the engine made already has an instance ID and
// is left alone; one made with "new" is warned about and given its native counterpart.
void CreateScriptableObjectForManagedNew(MonoObject* managedObject);
