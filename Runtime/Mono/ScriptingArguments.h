#pragma once
// The argument list of one call into managed code: up to ten arguments kept in place, with the
// array of argument pointers the runtime's invoke takes. Filled on the caller's stack; a struct
// argument must outlive the call. Adding an eleventh argument is outside the contract.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"

struct ScriptingMethodMono;

struct ScriptingArguments
{
    enum
    {
        kMaxArguments = 10
    };
    enum ArgumentType
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8
    };

    // A value argument's slot: 32-bit values at its start, 64-bit values fill it.
    union Slot
    {
        int32_t int32Value;
        int64_t int64Value;
        float floatValue;
    };

    Slot values[kMaxArguments];
    void* arguments[kMaxArguments]; // what the runtime receives
    int32_t types[kMaxArguments];
    int32_t count;

    ScriptingArguments();

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddInt64(int64_t value);
    void AddFloat(float value);
    void AddEnum(int value);
    // Makes a managed string; text the runtime refuses becomes "".
    void AddString(const char* text);
    void AddString(const KavriStr& text);
    void AddObject(MonoObject* object);
    void AddStruct(void* structure);
    void AddArray(MonoArray* array);

    bool GetBooleanAt(int index) const { return values[index].int32Value == 1; }
    int GetIntAt(int index) const { return values[index].int32Value; }
    int64_t GetInt64At(int index) const { return values[index].int64Value; }
    float GetFloatAt(int index) const { return values[index].floatValue; }
    MonoString* GetStringAt(int index) const { return static_cast<MonoString*>(arguments[index]); }
    int GetTypeAt(int index) const { return types[index]; }
    int GetCount() const { return count; }

    void** InMonoFormat() { return arguments; }

    // Drops arguments from the end down to the method's parameter count.
    void AdjustArgumentsToMatchMethod(const ScriptingMethodMono& method);
    // The parameter count matches, and each object argument's class is the parameter's class or
    // derives from it (other kinds are not checked). A null object argument passes.
    bool CheckArgumentsAgainstMethod(const ScriptingMethodMono& method) const;

private:
    void AddValue(int type, Slot value);
    void AddInt32(int type, int32_t value);
    void AddPointer(int type, void* pointer);
};
