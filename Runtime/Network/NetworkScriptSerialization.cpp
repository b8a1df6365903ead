/*
 * Lets a script read or write network state by giving it a managed BitStream whose m_Ptr field
 * holds the address of a native packer. SerializeScriptState creates that object, fills the field,
 * runs the script's method through CallScriptMethod and clears the field again.
 * GetManagedBitStreamPacker follows the same field back to the packer. The packer belongs to the
 * caller and is never freed here.
 */
#include "Runtime/Network/NetworkScriptSerialization.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// The managed BitStream's "m_Ptr" field.
BitstreamPacker** PackerSlot(MonoObject* stream)
{
    // The field's offset counts from the start of the managed object, so adding it to the object's
    // address gives the slot. A null object or a class without the field gives null, which callers
    // must test.
    MonoClassField* field =
        stream != nullptr ? scripting_class_get_field_from_name(scripting_object_get_class(stream), "m_Ptr") : nullptr;
    return field != nullptr ? reinterpret_cast<BitstreamPacker**>(reinterpret_cast<char*>(stream) +
                                                                  scripting_field_get_offset(field))
                            : nullptr;
}

// A call straight into the runtime with prepared argument pointers.
struct PreparedCall : ScriptingInvocationNoArgs
{
    using ScriptingInvocationNoArgs::ScriptingInvocationNoArgs;
    MonoObject* Run(void** arguments, MonoObject** exception) { return InvokeWithArguments(arguments, exception); }
};

} // namespace

BitstreamPacker* GetManagedBitStreamPacker(void* managedStream)
{
    BitstreamPacker** slot = PackerSlot(static_cast<MonoObject*>(managedStream));
    return slot != nullptr ? *slot : nullptr;
}

bool SerializeScriptState(Kavri::Component& component, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    if (!component.IsDerivedFrom<MonoBehaviour>())
        return false;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    ScriptingManager* scripting = GetScriptingManagerPtr();
    // Returns true although nothing is packed: the kind is supported, and false would make the
    // view report an unsupported component.
    if (scripting == nullptr || !behaviour.GetGameObject().IsActive() || behaviour.GetInstance() == nullptr)
        return true;
    ScriptingMethodMono method = behaviour.GetMethodInSlot(kSlotSerializeNetworkView);
    MonoClass* streamClass = scripting->GetCommonClasses().bitStream;
    if (!method.IsValid() || streamClass == nullptr)
        return true;
    MonoObject* stream = scripting_object_new(streamClass);
    BitstreamPacker** slot = PackerSlot(stream);
    if (slot == nullptr)
        return true;
    *slot = &packer;
    // The script receives the struct by address, so it gets a copy and cannot change the caller's
    // info.
    NetworkMessageInfo copy = info;
    void* arguments[2] = {stream, &copy};
    bool threw = false;
    // A script exception comes back through `threw` instead of leaving this function, so the slot
    // is still cleared afterwards.
    CallScriptMethod(behaviour, method, arguments, threw);
    *slot = nullptr; // a kept reference fails from now on
    return true;
}

MonoObject* CallScriptMethod(MonoBehaviour& behaviour, const ScriptingMethodMono& method, void** arguments, bool& threw)
{
    PreparedCall call(method);
    call.object = behaviour.GetInstance();
    call.contextInstanceID = behaviour.GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result = call.Run(arguments, &exception);
    // A null result alone does not show a failure, since a void method also returns null.
    threw = exception != nullptr;
    return result;
}
