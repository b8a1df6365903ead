#include "artifacts/generated/ManagedAsyncOperation.h"

#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Serialization/Preload/AsyncOperation.h"

namespace
{
// The byte offset of a field of the object's class, or 0 when there is none (0 is inside the
// object header, so never a field's).
uint32_t FieldOffset(MonoObject* object, const char* fieldName)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), fieldName);
    return field != nullptr ? scripting_field_get_offset(field) : 0;
}
} // namespace

MonoObject* CreateManagedAsyncOperation(MonoClass* klass, AsyncOperation* operation)
{
    MonoObject* object = klass != nullptr && operation != nullptr ? scripting_object_new(klass) : nullptr;
    AsyncOperation** slot = ManagedAsyncOperationSlot(object);
    if (slot == nullptr)
    {
        if (operation != nullptr)
            operation->Release();
        return nullptr;
    }
    *slot = operation;
    return object;
}

bool SetManagedObjectField(MonoObject* object, const char* fieldName, MonoObject* value)
{
    const uint32_t offset = object != nullptr ? FieldOffset(object, fieldName) : 0;
    if (offset == 0)
        return false;
    // Through the collector's write barrier, as for any reference stored into a managed object.
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(reinterpret_cast<char*>(object) + offset,
                                                                             value);
    return true;
}
