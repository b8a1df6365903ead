/*
 * Converts between managed engine objects and instance IDs, and stores references into managed
 * memory. An ID is copied straight out of the wrapper at the offset kept in ScriptDataClasses; the
 * way back asks the scripting host for a wrapper and checks its class.
 */
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include <cstring>
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/SerializationCommand.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

using namespace MonoApi;

// A plain assignment would hide the new reference from a generational collector, which could then
// free or move the object unnoticed.
void StoreScriptReference(void* slot, MonoObject* value) { ScriptRuntimeCalls::WriteBarrierStore(slot, value); }

MonoObject* NewConstructedScriptObject(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    // Allocation alone runs no constructor. A failed allocation is passed on as null.
    if (object != nullptr)
        scripting_object_invoke_default_constructor_logged(object);
    return object;
}

int32_t GetInstanceIDOfScriptReference(MonoObject* wrapper)
{
    const uint32_t offset = GetScriptDataClasses().instanceIDOffset;
    // Offset 0 stands for an unknown field; reading there would take bytes of the object header
    // for an ID.
    if (wrapper == nullptr || offset == 0)
        return 0;
    int32_t instanceID;
    memcpy(&instanceID, reinterpret_cast<const char*>(wrapper) + offset, sizeof(instanceID));
    return instanceID;
}

MonoObject* GetScriptReferenceForInstanceID(int32_t instanceID, TransferInstructionFlags flags, MonoClass* fieldClass)
{
    if (instanceID == 0)
        return nullptr;
    MonoObject* wrapper = reinterpret_cast<MonoObject*>(GetScriptingHost().WrapperForInstanceID(instanceID, flags));
    // Without a field class the wrapper is returned unchecked.
    if (wrapper == nullptr || fieldClass == nullptr)
        return wrapper;
    // Storing an object of another class would let managed code use it as a type it is not.
    return mono_class_is_subclass_of(mono_object_get_class(wrapper), fieldClass, 1) ? wrapper : nullptr;
}
