#pragma once
// The driver of array and list fields for each transfer kind: it sets up the view of the field
// as a managed array (making an empty one where the kind needs one), runs the command's element
// function with the view in the context, and stores the view back into the field for the
// reading kinds (and for remapping that writes references back).
#include "Runtime/Mono/Serialization/SerializationCommand.h"

template<class Kind> void ScriptArrayDriver(const SerializationCommand& command, SerializationCommandContext& context);
