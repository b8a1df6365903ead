#pragma once
// Legacy curve binding: the curves of the legacy Animation component's clips name what they
// animate by text (a transform path below the component's object, a class ID, an attribute text,
// for scripts the script). Every distinct animated property becomes one LegacyCurveIdentifier,
// numbered 0, 1, 2, ... in order of first appearance by a LegacyCurveIdentifierSet; binding turns
// each into an AnimationBoundCurve record saying where the value goes and how it is written.
//
// Bound here: the transform's local position (bindType 1), rotation (2) and scale (3), the
// game object's own active state (8), and any other attribute as a dotted path to a float (5) or
// boolean (6) field that the component of the identifier's class stores in itself. Materials,
// blend shapes, sprites, values of other libraries' custom bindings and script fields bind
// through LegacyCustomBinding.h. A property that does not bind keeps an all-zero record and its
// number (nothing is reported: the property is simply not animated).
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

class Object;
class Transform;

struct LegacyCurveIdentifier
{
    const char* path = ""; // "" for the root; the clip's text, not owned
    int32_t classID = 0;
    const char* attribute = ""; // not owned
    int32_t script = 0;         // the script's instance ID for script properties, else 0
    bool isPPtrCurve = false;   // an object-reference curve (sprites, material slots)
    uint32_t hash = 0;          // HashLegacyCurveIdentifier; 0 and 1 are never produced
    int32_t index = -1;
};

// The ELF hash of the path text xor that of the attribute text xor 4, raised to 2 at least.
uint32_t HashLegacyCurveIdentifier(const char* path, const char* attribute);

// Numbers identifiers in order of first appearance; equal identifiers (hash, class, path text,
// attribute text, script) share a number. Room for 1024 identifiers is made up front.
class LegacyCurveIdentifierSet
{
public:
    LegacyCurveIdentifierSet();
    // The identifier's number (its hash must be filled in).
    int32_t Add(const LegacyCurveIdentifier& identifier);
    size_t GetCount() const { return m_Identifiers.size(); }
    const LegacyCurveIdentifier& Get(size_t index) const { return m_Identifiers[index]; }

private:
    std::vector<LegacyCurveIdentifier> m_Identifiers;
    std::unordered_multimap<uint32_t, int32_t> m_ByHash;
};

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

// Bits of the change mask: which transform fields the bound curves write.
enum LegacyTransformChanges
{
    kLegacyChangesPosition = 1,
    kLegacyChangesRotation = 2,
    kLegacyChangesScale = 8
};

class IAnimationBinding;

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

// Binds every identifier of the set below root into records (one per identifier, in number
// order); affected gets the highest animated transforms in hierarchy order (root alone when the
// root itself is animated); changes gets the LegacyTransformChanges bits of transform curves.
void BindLegacyCurves(const LegacyCurveIdentifierSet& set, Transform& root, std::vector<AnimationBoundCurve>& records,
                      std::vector<Transform*>& affected, uint32_t& changes);
// One identifier: false (record cleared) when the path, the component or the property is missing.
bool BindLegacyCurve(const LegacyCurveIdentifier& identifier, Transform& root, AnimationBoundCurve& record);
// Writes a float into a property record (bindType 8: active when |value| > 0.001). False for a
// record of another kind or a target that is gone.
bool SetLegacyBoundFloat(const AnimationBoundCurve& record, float value);
// Writes an object reference into a record of bindType 9 or 10; false otherwise.
bool SetLegacyBoundPPtr(const AnimationBoundCurve& record, int32_t instanceID);
