#pragma once
// Legacy curve binding: the curves of the legacy Animation component's clips name what they
// animate by text (a transform path below the component's object, a class ID, an attribute text,
// for scripts the script). Every distinct animated property becomes one LegacyCurveIdentifier,
// numbered 0, 1, 2, ... in order of first appearance by a LegacyCurveIdentifierSet; binding turns
// each into an AnimationBoundCurve record (LegacyBoundCurve.h) saying where the value goes and how
// it is written.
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
#include "Runtime/Animation/LegacyBoundCurve.h"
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

// Bits of the change mask: which transform fields the bound curves write.
enum LegacyTransformChanges
{
    kLegacyChangesPosition = 1,
    kLegacyChangesRotation = 2,
    kLegacyChangesScale = 8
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
