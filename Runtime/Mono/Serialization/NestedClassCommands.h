#pragma once
// The commands of fields that hold a nested serializable class or struct, and the element
// function of arrays and lists of them. Each is followed in its list by the sub-list compiled
// for the nested class, which it runs against the nested instance (or each element) and which
// the running list skips.
#include "Runtime/Mono/Serialization/SerializationCommand.h"

template<class Kind> void NestedClassCommand(const SerializationCommand& command, SerializationCommandContext& context);
template<class Kind>
void ArrayOfClassElementCommand(const SerializationCommand& command, SerializationCommandContext& context);

// The instance a nested-class field's sub-list runs against. A class field that is null gets a
// new constructed object (stored into the field); a struct is used in place. Without an
// instance (type trees of array elements) a class gets an unconstructed object that is not kept.
SerializationCommandContext ResolveNestedInstance(const ScriptFieldDescriptor& descriptor,
                                                  const SerializationCommandContext& context);
