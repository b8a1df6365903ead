#pragma once
// What legacy animation needs of scripts (Runtime/Animation/LegacyCustomBinding.h) is answered
// by the scripting host (MonoScriptingHost's FindScriptComponent, FindScriptField and
// GetManagedObject, defined in ScriptAnimationBinding.cpp): the script component of a curve's
// script, and the byte offset of a serialized float or boolean field of its managed object by
// dotted path ("speed", "settings.speed" through struct fields; a field inside a class-typed
// field lives in another object and does not bind), and the top-level fields that hold engine
// objects (FindScriptReferenceField, with the field's engine class), written and read as the
// objects' managed wrappers (StoreScriptObjectReference, LoadScriptObjectReference).
//
// The enabled state of a script ("m_Enabled", custom binding type 24) is a custom binding that
// the script class registers with the animation module at its initialisation: a value past
// 0.001 either way enables the script, so the managers and its OnEnable/OnDisable follow.
void RegisterScriptEnabledAnimationBinding();
void CleanupScriptEnabledAnimationBinding();
