#pragma once
// The direct entry point that steps a coroutine: CoroutineStep.Step of the engine assembly, which
// calls the enumerator's MoveNext and then Current in managed code.
//
// The runtime's invoke looks its call wrapper up in a table and boxes a returned value on every
// call, and each entry into managed code changes the thread's state twice; a coroutine is stepped
// every frame, so it calls the runtime's unmanaged thunk of that one method instead: a plain
// function taking the enumerator and the exception out-parameter, one crossing per step. The
// runtime makes and keeps one thunk per method, so asking again is a table look-up. A runtime
// without thunks gives none; coroutines are then stepped through the invoke.
#include "Runtime/Mono/MonoTypes.h"

typedef MonoObject* (*CoroutineStepThunk)(MonoObject* enumerator, MonoObject** exception);

// Null when the method is null or has no thunk as said above. Main thread, runtime bound.
CoroutineStepThunk GetCoroutineStepThunk(MonoMethod* step);
