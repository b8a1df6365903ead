#pragma once
// The internal calls of the managed classes that wrap a native value (AnimationCurve,
// Gradient, RectOffset, GUIStyleState, GUIStyle): their constructors allocate the native value
// and store its address in the first field, their finalizers free it, and their accessors read
// and write it. Registered once after the runtime starts, before any script is made.
void RegisterWrappedValueInternalCalls();
