#pragma once
// One bound legacy curve: the record binding leaves for an animated property (AnimationBoundCurve)
// saying where its value goes and how it is written (LegacyBindType, in the record's low four bits;
// some kinds keep more in the bits above). The curve binding (LegacyCurveBinding.h) fills the
// records of transforms and stored fields, the custom binding (LegacyCustomBinding.h) those of
// materials, other libraries' bindings and script fields; an all-zero record binds nothing.
#include <cstdint>

class IAnimationBinding;
class Object;

enum LegacyBindType
{
    kLegacyBindNone = 0,
    kLegacyBindLocalPosition = 1,
    kLegacyBindLocalRotation = 2,
    kLegacyBindLocalScale = 3,
    kLegacyBindFloat = 5,      // a float field inside the component (LegacyPropertyBinding.h)
    kLegacyBindBool = 6,       // a one-byte boolean field inside the component
    kLegacyBindBlendShape = 7, // a skinned mesh renderer's blend-shape weight; channel in bits 4 and up
    kLegacyBindGameObjectActive = 8,
    kLegacyBindMaterialReference = 9, // a renderer's material slot (object-reference curves)
    kLegacyBindSprite = 10,           // a sprite renderer's sprite (object-reference curves)
    // A float property of the renderer's material (its own copy), the name's ID in bits 4 to 27;
    // a component of a colour or vector (in bits 28 to 31); a component of a texture's scale and
    // offset (0 scale x, 1 scale y, 2 offset x, 3 offset y).
    kLegacyBindMaterialFloat = 11,
    kLegacyBindMaterialVector = 12,
    kLegacyBindMaterialScaleOffset = 13,
    // A float of another registered custom binding; its custom type in bits 4 and up.
    kLegacyBindCustomFloat = 14
};

struct AnimationBoundCurve
{
    int32_t targetInstanceID = 0;
    // The field written, for bindType 5 and 6 (null for a script's field, which lives in its
    // managed object); the material index for bindType 11 to 13.
    void* targetValue = nullptr;
    int32_t bindType = kLegacyBindNone; // LegacyBindType in the low four bits
    uint32_t stateMask = 0;             // filled by the sampler
    Object* targetObject = nullptr;     // the transform, the game object or the component
    // What LegacyCustomBinding.h keeps: the custom binding's bound index, a material
    // property's name ID, or a script field's byte offset.
    uint32_t customData = 0;
    IAnimationBinding* customBinding = nullptr; // the custom binding that serves bindType 7, 9, 10, 14
};
