// KavriEngine.Object: names, hide flags, instantiation, destruction and searches over all
// objects.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// Answers scripting calls on objects by resolving the managed wrapper, running one engine
// operation on the native object and, where the script expects an object, wrapping the result.
// Bodies that need a self take a reference from ScriptingSelf; those that accept a missing object
// work with a pointer that may be null, or with an instance ID. The enum's two values choose which
// search FindAllObjectsOfType makes for the two find calls.
enum FindObjectsMode
{
    kFindIncludingAssets = 0,
    kFindSceneObjects = 1
};

MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    Object& source = ScriptingSelf<Object>(data);
    return Scripting::ScriptingWrapperFor(CloneObject(source));
}

MonoObject* Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f& position,
                                                                   const Quaternionf& rotation)
{
    Object& source = ScriptingSelf<Object>(data);
    return Scripting::ScriptingWrapperFor(InstantiateObject(source, position, rotation));
}

void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    const int instanceID = GetInstanceIDFromScriptingWrapper(object);
    // Outside play mode the refusal is logged even for an ID that names nothing.
    DestroyObjectFromScripting(Object::IDToPointer(instanceID), delay);
}

void Object_CUSTOM_DestroyImmediate(MonoObject* object, bool /*allowDestroyingAssets*/)
{
    DestroyObjectHighLevel(ScriptingObjectArgument<Object>(object), false);
}

MonoArray* Object_CUSTOM_FindObjectsOfType(MonoObject* type) { return FindAllObjectsOfType(type, kFindSceneObjects); }

MonoArray* Object_CUSTOM_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return FindAllObjectsOfType(type, kFindIncludingAssets);
}

MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    return scripting_string_new(ScriptingSelf<Object>(self).GetName());
}

void Object_Set_Custom_PropName(MonoObject* self, ICallString value)
{
    Object& object = ScriptingSelf<Object>(self);
    object.SetName(value.AsUTF8().c_str());
}

void Object_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    // A target that resolves to no object is ignored silently, so AddDontDestroyOnLoad is not
    // called with null.
    if (Object* object = ScriptingObjectArgument<Object>(target))
        AddDontDestroyOnLoad(object);
}

int Object_Get_Custom_PropHideFlags(MonoObject* self) { return ScriptingSelf<Object>(self).GetHideFlags(); }

void Object_Set_Custom_PropHideFlags(MonoObject* self, int value) { ScriptingSelf<Object>(self).SetHideFlags(value); }

MonoString* Object_CUSTOM_ToString(MonoObject* object)
{
    return scripting_string_new(ObjectToString(ScriptingObjectArgument<Object>(object)).c_str());
}

// Asks in two stages, cheapest first: objects already in memory, then those the persistent manager
// can supply.
bool Object_CUSTOM_DoesObjectWithInstanceIDExist(int instanceID)
{
    // ID 0 answers false before either lookup, so it cannot count as existing.
    if (instanceID == 0)
        return false;
    {
        // The lock spans just the in-memory lookup, as IDToPointerNoThreadCheck is called here.
        // The inner braces release it before the persistent manager is asked.
        AutoLockObjectCreation lock;
        if (Object::IDToPointerNoThreadCheck(instanceID) != nullptr)
            return true;
    }
    // An object that is not loaded still exists if the manager has it available; without a manager
    // the answer is false.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr && persistentManager->IsObjectAvailable(instanceID);
}
} // namespace
