#pragma once
// Typed calls of the runtime functions that the function table binds without a signature and
// script data calls.
#include "Runtime/Mono/MonoFunctions.h"

namespace ScriptRuntimeCalls
{
inline void FieldGetValue(MonoObject* object, MonoClassField* field, void* value)
{
    reinterpret_cast<void (*)(MonoObject*, MonoClassField*, void*)>(MonoApi::mono_field_get_value)(object, field,
                                                                                                   value);
}
// value points at the value for value types and is the object itself for references.
inline void FieldSetValue(MonoObject* object, MonoClassField* field, void* value)
{
    reinterpret_cast<void (*)(MonoObject*, MonoClassField*, void*)>(MonoApi::mono_field_set_value)(object, field,
                                                                                                   value);
}
inline void WriteBarrierStore(void* slot, MonoObject* value)
{
    reinterpret_cast<void (*)(void*, MonoObject*)>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}
inline MonoMethod* ClassGetMethodFromName(MonoClass* klass, const char* name, int parameterCount)
{
    return reinterpret_cast<MonoMethod* (*)(MonoClass*, const char*, int)>(MonoApi::mono_class_get_method_from_name)(
        klass, name, parameterCount);
}
inline MonoObject* CustomAttributesGetAttribute(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    return reinterpret_cast<MonoObject* (*)(MonoCustomAttrInfo*, MonoClass*)>(MonoApi::mono_custom_attrs_get_attr)(
        attributes, attributeClass);
}
inline void RuntimeObjectInit(MonoObject* object)
{
    reinterpret_cast<void (*)(MonoObject*)>(MonoApi::mono_runtime_object_init)(object);
}
} // namespace ScriptRuntimeCalls
