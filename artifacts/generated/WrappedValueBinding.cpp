/*
 * Joins managed wrappers to native values: it stores a record's address in its wrapper, finds the
 * classes needed for value arrays and copies plain values into new managed arrays.
 */
#include "artifacts/generated/WrappedValueBinding.h"
#include <cstring>
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/SerializationCommand.h"

void SetWrappedValuePointer(MonoObject* self, void* native)
{
    memcpy(reinterpret_cast<char*>(self) + kScriptObjectHeaderSize, &native, sizeof(native));
}

const CommonScriptingClasses* WrappedValueClasses()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

MonoArray* NewManagedValueArray(MonoClass* elementClass, const void* values, size_t count, size_t elementSize)
{
    // Without a class the result is null. A count of 0 gives an empty array and skips the copy, as
    // there is no element 0 to point at.
    MonoArray* array = elementClass != nullptr ? scripting_array_new(elementClass, count) : nullptr;
    if (array != nullptr && count != 0)
        memcpy(scripting_array_element_ptr(array, 0, elementSize), values, count * elementSize);
    return array;
}
