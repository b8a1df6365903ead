#pragma once
// Writing references into managed memory, and the engine objects behind reference fields.
#include <cstdint>
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

// Stores a reference into a field or array slot of managed memory, through the collector's
// write barrier.
void StoreScriptReference(void* slot, MonoObject* value);
inline MonoObject* LoadScriptReference(const void* slot) { return *static_cast<MonoObject* const*>(slot); }

// A new object of the class with its parameterless constructor run (an exception is logged).
MonoObject* NewConstructedScriptObject(MonoClass* klass);

// The instance ID a managed engine object carries (its "m_InstanceID" field); 0 for null.
int32_t GetInstanceIDOfScriptReference(MonoObject* wrapper);

// The wrapper for a reference field of the class: null when there is no object, or when its
// object is not of the field's class or a class derived from it (stored data may pair any
// field with any object). The scripting host finds the object's wrapper
// (ScriptingHost::WrapperForInstanceID; the runtime's host makes one for an object that has
// none).
MonoObject* GetScriptReferenceForInstanceID(int32_t instanceID, TransferInstructionFlags flags, MonoClass* fieldClass);
