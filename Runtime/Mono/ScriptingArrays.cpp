/*
 * Reads and writes elements of managed reference arrays and fills such arrays from native objects
 * or strings. The writes here go through scripting_array_set_ref, so that the collector learns of
 * every stored reference.
 */
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"

MonoObject** scripting_array_ref_ptr(MonoArray* array, size_t index)
{
    return static_cast<MonoObject**>(scripting_array_element_ptr(array, index, sizeof(MonoObject*)));
}

MonoObject** scripting_array_set_ref(MonoArray* array, size_t index, MonoObject* value)
{
    MonoObject** slot = scripting_array_ref_ptr(array, index);
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    // The runtime function is cast to the two-argument form it is called with.
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
    return slot;
}

MonoString* scripting_array_get_string(MonoArray* array, size_t index)
{
    return reinterpret_cast<MonoString*>(*scripting_array_ref_ptr(array, index));
}

// With length 5, start 1 and count 2, elements 1 and 2 get wrappers, 3 and 4 become null, element
// 0 keeps its value and the answer is 2.
int CopyObjectArrayToManaged(MonoArray* array, Object* const* objects, int count, int start)
{
    size_t index = static_cast<size_t>(start);
    for (int i = 0; i < count; ++i, ++index)
        scripting_array_set_ref(array, index, Scripting::ScriptingWrapperFor(objects[i]));
    const size_t length = mono_array_length_safe_wrapper(array);
    for (; index < length; ++index)
        scripting_array_set_ref(array, index, nullptr);
    return count;
}

MonoArray* StringVectorToManagedArray(const std::vector<KavriStr>& strings)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoArray* array =
        manager != nullptr ? scripting_array_new(manager->GetCommonClasses().string, strings.size()) : nullptr;
    // The loop also tests the array, so a failed creation falls through and returns null.
    for (size_t i = 0; array != nullptr && i < strings.size(); ++i)
        scripting_array_set_ref(array, i,
                                reinterpret_cast<MonoObject*>(scripting_string_new_len(
                                    strings[i].c_str(), static_cast<unsigned int>(strings[i].size()))));
    return array;
}
