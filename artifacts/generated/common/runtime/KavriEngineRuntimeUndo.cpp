// KavriEngine.RuntimeUndo: the editor's undo recording, which the player does not keep. Every
// call does nothing.
#include "Runtime/Mono/MonoTypes.h"

namespace
{
void RuntimeUndo_CUSTOM_SetTransformParent(MonoObject*, MonoObject*, MonoString*) {}

void RuntimeUndo_CUSTOM_RecordObject(MonoObject*, MonoString*) {}

void RuntimeUndo_CUSTOM_RecordObjects(MonoArray*, MonoString*) {}
} // namespace
