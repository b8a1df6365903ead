#pragma once
// The legacy binding's values that live outside the animated component's stored fields:
// - material properties (class 21, bound on the game object's renderer): "<name>",
//   "<name>.<x|y|z|w|r|g|b|a>", "<name>.s<..>" / "<name>.o<..>" for a texture's scale and offset,
//   each optionally prefixed "[<i>]." for the renderer's material i. The values go into the
//   renderer's own copy of that material, made on the first write (bindType 11 to 13);
// - the custom bindings other libraries registered with the module (AnimationBindingCache.h):
//   blend-shape weights (bindType 7, the channel in bits 4 and up), material-property overrides
//   "material.<name>..." of any renderer (bindType 14, the custom type in bits 4 and up), sprites
//   and material slots of object-reference curves (bindType 10 and 9);
// - script fields (class 114), through the scripting host's field look-up (ScriptingHost):
//   float (5) and boolean (6) fields of the script's managed object. The managed object may
//   move, so the record keeps the field's offset and the object is asked for at every write.
// A value whose library is absent (no registered binding, no scripting host) does not bind.
#include <cstdint>

class Object;
struct AnimationBoundCurve;

// Class 21: the attribute on the renderer target. True with bindType, the material index in
// the record's targetValue and the property's name in customData.
bool BindLegacyMaterialProperty(Object& renderer, const char* attribute, AnimationBoundCurve& record);
// A registered custom binding of the target's class that takes the attribute.
bool BindLegacyCustomProperty(Object& target, const char* attribute, bool isPPtrCurve, AnimationBoundCurve& record);
// A script field (target of class 114).
bool BindLegacyScriptField(Object& script, const char* attribute, AnimationBoundCurve& record);

// Writes a float into a record of bindType 7, 11 to 14, or a script field; false when the
// record is none of these, its target or material is gone, or its library left.
bool SetLegacyCustomFloat(const AnimationBoundCurve& record, float value);
// Writes an object reference into a record of bindType 9 or 10.
bool SetLegacyCustomPPtr(const AnimationBoundCurve& record, int32_t instanceID);
