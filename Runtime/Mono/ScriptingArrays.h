#pragma once
// Element access of managed reference arrays and copying engine objects into managed arrays,
// for the internal calls. None of these checks bounds: callers size the array first.
#include <cstddef>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoTypes.h"

class Object;

// The address of element index of a reference array.
MonoObject** scripting_array_ref_ptr(MonoArray* array, size_t index);
// Stores the reference through the collector's write barrier (the array may already be in the
// old generation); returns the element's address.
MonoObject** scripting_array_set_ref(MonoArray* array, size_t index, MonoObject* value);
// Element index of a string array.
MonoString* scripting_array_get_string(MonoArray* array, size_t index);

// Writes the wrapper of each object (Scripting::ScriptingWrapperFor) from element start on,
// then nulls every later element up to the array's length. Returns count.
int CopyObjectArrayToManaged(MonoArray* array, Object* const* objects, int count, int start);

// A new managed string array with one element per string (null before the runtime's common
// classes are known).
MonoArray* StringVectorToManagedArray(const std::vector<KavriStr>& strings);
