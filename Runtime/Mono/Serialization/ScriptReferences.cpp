#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include <cstring>
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/SerializationCommand.h"

using namespace MonoApi;

namespace
{
// The scripting glue's wrapper: the object's cached one, else a new one (loading the object
// when needed; the thread-safe way when the transfer runs on the loading thread). While objects
// load, a script component the reference reaches may be produced but not read yet: it makes its
// managed instance now, and its own reading fills that instance.
MonoObject* GlueWrapperForInstanceID(int32_t instanceID, TransferInstructionFlags flags)
{
    const bool loading = flags != kNoTransferInstructionFlags;
    MonoObject* wrapper = ScriptingWrapperForInstanceID(instanceID, loading);
    if (wrapper != nullptr || !loading)
        return wrapper;
    Object* object = ResolveInstanceID(instanceID, true);
    return object != nullptr && object->GetClassID() == ClassID(MonoBehaviour)
               ? static_cast<MonoBehaviour*>(object)->GetInstanceForReferenceWhileLoading()
               : nullptr;
}

ScriptReferenceHooks s_Hooks{&GlueWrapperForInstanceID};
} // namespace

void StoreScriptReference(void* slot, MonoObject* value) { ScriptRuntimeCalls::WriteBarrierStore(slot, value); }

MonoObject* NewConstructedScriptObject(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object != nullptr)
        scripting_object_invoke_default_constructor_logged(object);
    return object;
}

int32_t GetInstanceIDOfScriptReference(MonoObject* wrapper)
{
    const uint32_t offset = GetScriptDataClasses().instanceIDOffset;
    if (wrapper == nullptr || offset == 0)
        return 0;
    int32_t instanceID;
    memcpy(&instanceID, reinterpret_cast<const char*>(wrapper) + offset, sizeof(instanceID));
    return instanceID;
}

void SetScriptReferenceHooks(const ScriptReferenceHooks* hooks)
{
    s_Hooks = hooks != nullptr && hooks->wrapperForInstanceID != nullptr
                  ? *hooks
                  : ScriptReferenceHooks{&GlueWrapperForInstanceID};
}

MonoObject* GetScriptReferenceForInstanceID(int32_t instanceID, TransferInstructionFlags flags, MonoClass* fieldClass)
{
    if (instanceID == 0)
        return nullptr;
    MonoObject* wrapper = s_Hooks.wrapperForInstanceID(instanceID, flags);
    if (wrapper == nullptr || fieldClass == nullptr)
        return wrapper;
    return mono_class_is_subclass_of(mono_object_get_class(wrapper), fieldClass, 1) ? wrapper : nullptr;
}
