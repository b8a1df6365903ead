#pragma once
// The serialization callbacks: a class that implements ISerializationCallbackReceiver gets
// OnBeforeSerialize (left out when reading) before its fields and OnAfterDeserialize (only
// when reading back) after them. Writing calls the first; every read the second; remapping the
// first, and the second only when it writes references back; type-tree generation neither.
#include "Runtime/Mono/Serialization/SerializationCommand.h"

// Appends a callback command when klass implements the interface and resolves interfaceMethod.
template<class Kind>
void EmitSerializationCallbackCommand(MonoClass* interfaceClass, MonoClass* klass, MonoMethod* interfaceMethod,
                                      SerializationCommandList& list, bool readBackOnly, bool skipOnRead);
