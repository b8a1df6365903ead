#pragma once
// What legacy animation needs of scripts (Runtime/Animation/LegacyCustomBinding.h): the script
// component of a curve's script, and the byte offset of a serialized float or boolean field of
// its managed object by dotted path ("speed", "settings.speed" through struct fields; a field
// inside a class-typed field lives in another object and does not bind). Filled into the
// animation library's hooks when the scripting classes register.
//
// The enabled state of a script ("m_Enabled", custom binding type 24) is a custom binding that
// the script class registers with the animation module at its initialisation: a value past
// 0.001 either way enables the script, so the managers and its OnEnable/OnDisable follow.
void RegisterScriptAnimationBindingHooks();
void RegisterScriptEnabledAnimationBinding();
void CleanupScriptEnabledAnimationBinding();
