#pragma once
// A coroutine that yields an AsyncOperation waits for the native operation behind it and
// resumes from the operation's completion callback, in the frame the operation completes. The
// wait holds one reference of the coroutine and one of the operation; both are given back after
// the callback has run, or when the operation is cancelled instead. Main thread only.
#include "Runtime/Mono/MonoTypes.h"

class AsyncOperation;
struct Coroutine;

// The address of the object's "m_Ptr" field, where a managed AsyncOperation keeps its native
// operation; null for null or an object without one.
AsyncOperation** ManagedAsyncOperationSlot(MonoObject* object);

// True when the coroutine now waits for the yielded operation's completion. False when the
// caller is to resume it next frame instead: the operation is done, the managed object has no
// native operation, or another coroutine already waits for it (logged as an error).
bool WaitForAsyncOperationFromCoroutine(Coroutine& coroutine, MonoObject* managedOperation);
