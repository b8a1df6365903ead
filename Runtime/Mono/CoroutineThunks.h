#pragma once
// Direct entry points into a coroutine enumerator's MoveNext and Current getter.
//
// The runtime's invoke looks its call wrapper up in a table and boxes a returned bool on every
// call; a coroutine is stepped every frame, so it calls the runtime's unmanaged thunks of the two
// methods instead: plain functions taking the enumerator and the exception out-parameter. The
// runtime makes and keeps one thunk per method, so asking again for the same method is a table
// look-up. Methods of value types (their thunks would want the unboxed value) and a runtime
// without thunks give none; such coroutines are stepped through the invoke.
#include <cstdint>
#include "Runtime/Mono/MonoTypes.h"

// A bool-returning method's thunk answers the runtime's one-byte boolean (0 or 1).
typedef uint8_t (*CoroutineMoveNextThunk)(MonoObject* enumerator, MonoObject** exception);
typedef MonoObject* (*CoroutineCurrentThunk)(MonoObject* enumerator, MonoObject** exception);

// Null when the method is null, or has no thunk as said above. Main thread, runtime bound.
CoroutineMoveNextThunk GetCoroutineMoveNextThunk(MonoMethod* moveNext);
CoroutineCurrentThunk GetCoroutineCurrentThunk(MonoMethod* current);
