#pragma once
// Managed AsyncOperation objects for native operations. The managed object keeps the native
// operation in its first field, "m_Ptr", and owns the reference handed to it.
#include "Runtime/Mono/AsyncOperationWait.h"
#include "Runtime/Mono/MonoTypes.h"

class AsyncOperation;

// A new object of the class (the common AsyncOperation or one of its subclasses) holding the
// operation; the caller's reference passes to it. Null for a null operation or class (the
// reference is then released).
MonoObject* CreateManagedAsyncOperation(MonoClass* klass, AsyncOperation* operation);
// Writes a reference-typed field of a managed object by name; false when the class has no such
// field.
bool SetManagedObjectField(MonoObject* object, const char* fieldName, MonoObject* value);
