/*
 * Collects the arguments of a managed call in three parallel arrays sharing one index: the value
 * slots, the pointers handed to the runtime, and the type tags. Numbers and booleans are stored in
 * a slot and passed by its address, while strings, objects, structs and arrays are passed by their
 * own pointer. Once filled, the list can be trimmed to a method's parameter count and then checked
 * against its signature.
 */
#include "Runtime/Mono/ScriptingArguments.h"
#include <cstring>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingWrappers.h"

using namespace MonoApi;

ScriptingArguments::ScriptingArguments()
{
    std::memset(values, 0, sizeof(values));
    std::memset(arguments, 0, sizeof(arguments));
    std::memset(types, 0, sizeof(types));
    count = 0;
}

void ScriptingArguments::AddValue(int type, Slot value)
{
    values[count] = value;
    // The pointer refers to this object's own slot, so a memberwise copy of the list would still
    // point into the original.
    arguments[count] = &values[count];
    types[count] = type;
    ++count;
}

void ScriptingArguments::AddPointer(int type, void* pointer)
{
    // The value slot at this index is not written, so the number getters have nothing to read for
    // such an argument.
    arguments[count] = pointer;
    types[count] = type;
    ++count;
}

void ScriptingArguments::AddInt32(int type, int32_t value)
{
    Slot slot = {};
    slot.int32Value = value;
    AddValue(type, slot);
}

// Stored as exactly 1 or 0, which GetBooleanAt relies on when it compares with 1.
void ScriptingArguments::AddBoolean(bool value) { AddInt32(kBoolean, value ? 1 : 0); }
void ScriptingArguments::AddInt(int value) { AddInt32(kInt, value); }
void ScriptingArguments::AddEnum(int value) { AddInt32(kEnum, value); }

void ScriptingArguments::AddInt64(int64_t value)
{
    Slot slot = {};
    slot.int64Value = value;
    AddValue(kInt64, slot);
}

void ScriptingArguments::AddFloat(float value)
{
    Slot slot = {};
    slot.floatValue = value;
    AddValue(kFloat, slot);
}

void ScriptingArguments::AddString(const char* text) { AddPointer(kString, scripting_string_new(text)); }
void ScriptingArguments::AddString(const KavriStr& text) { AddPointer(kString, scripting_string_new_str(text)); }
void ScriptingArguments::AddObject(MonoObject* object) { AddPointer(kObject, object); }
void ScriptingArguments::AddStruct(void* structure) { AddPointer(kStruct, structure); }
void ScriptingArguments::AddArray(MonoArray* array) { AddPointer(kArray, array); }

void ScriptingArguments::AdjustArgumentsToMatchMethod(const ScriptingMethodMono& method)
{
    const int parameterCount = scripting_method_get_argument_count(method.method);
    // Only ever shortens: three arguments for a one-parameter method become one, but one argument
    // for three parameters stays one and then fails CheckArgumentsAgainstMethod.
    if (count > parameterCount)
        count = parameterCount;
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(const ScriptingMethodMono& method) const
{
    MonoMethodSignature* signature = mono_method_signature(method.method);
    if (static_cast<int>(mono_signature_get_param_count(signature)) != count)
        return false;
    // Only object arguments are checked against their parameters; most lists have none.
    bool hasObject = false;
    for (int i = 0; i < count; ++i)
        hasObject = hasObject || types[i] == kObject;
    if (!hasObject)
        return true;
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Each call moves the iterator on by one parameter, so it must run for skipped arguments
        // too; otherwise later arguments would be compared with the wrong parameter.
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (types[i] != kObject || arguments[i] == nullptr)
            continue;
        MonoClass* argumentClass = mono_object_get_class(static_cast<MonoObject*>(arguments[i]));
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        // The final 0 leaves interfaces out of the test, so only the chain of base classes counts.
        if (argumentClass != parameterClass && !mono_class_is_subclass_of(argumentClass, parameterClass, 0))
            return false;
    }
    return true;
}
