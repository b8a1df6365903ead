#pragma once
// Script fields of the engine classes that wrap a native value (AnimationCurve, Gradient,
// RectOffset, GUIStyle): the managed object's first field points at the native value its
// parameterless constructor allocated, and the field is stored as that value, exactly as a
// native component stores its own. Every transfer works on a local value copied from or into
// the wrapper's; a null field reads into a new wrapper and writes the default value.
#include "Runtime/Mono/Serialization/ScriptFieldKinds.h"

inline bool IsWrappedValueKind(ScriptValueKind kind)
{
    return kind == ScriptValueKind::kAnimationCurve || kind == ScriptValueKind::kGradient ||
           kind == ScriptValueKind::kRectOffset || kind == ScriptValueKind::kGUIStyle;
}

// The native value a wrapper points at (null for a null wrapper or one never constructed).
void* GetWrappedNativeValue(MonoObject* wrapper);

template<class Kind> SerializationCommandFunction GetWrappedFieldFunction(ScriptValueKind kind);
template<class Kind> SerializationCommandFunction GetWrappedElementFunction(ScriptValueKind kind);
