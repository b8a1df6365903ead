#pragma once
// The common shape of the classes that wrap a native value instead of an engine object
// (AnimationCurve, Gradient, RectOffset, GUIStyleState, GUIStyle): the managed object's first
// field holds the address of the native record. Init allocates a record the managed object owns,
// Cleanup (from the finaliser) frees it, and every other call reads the record, raising
// System.NullReferenceException "GetRef" for a null object or a null record.
#include <cstddef>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"

struct CommonScriptingClasses;

// Writes the address of the native record into the managed object.
void SetWrappedValuePointer(MonoObject* self, void* native);

template<class T> T& WrappedValueSelf(MonoObject* self)
{
    void* native = GetWrappedNativeValue(self);
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<T*>(native);
}

// A new default record; an address held before is not looked at.
template<class T> void InitWrappedValue(MonoObject* self) { SetWrappedValuePointer(self, KAVRI_NEW(T, kMemMono)()); }

// Frees the record and clears the address; nothing for a null object or record.
template<class T> void CleanupWrappedValue(MonoObject* self)
{
    T* native = static_cast<T*>(GetWrappedNativeValue(self));
    if (native == nullptr)
        return;
    SetWrappedValuePointer(self, nullptr);
    KAVRI_DELETE(native, kMemMono);
}

// The engine classes of the value arrays (Keyframe, GradientColorKey ...); null before the
// scripting manager has found them.
const CommonScriptingClasses* WrappedValueClasses();

// A new managed array of the element class holding copies of the plain values (their layout
// is the managed struct's).
MonoArray* NewManagedValueArray(MonoClass* elementClass, const void* values, size_t count, size_t elementSize);

// The plain values of a managed array, copied out; none for null.
template<class T> std::vector<T> CopyManagedValues(MonoArray* array)
{
    std::vector<T> values(mono_array_length_safe_wrapper(array));
    if (!values.empty())
        memcpy(static_cast<void*>(values.data()), scripting_array_element_ptr(array, 0, sizeof(T)),
               values.size() * sizeof(T));
    return values;
}
