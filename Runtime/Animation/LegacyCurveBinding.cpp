/*
 * Turns the textual names of animated properties into records that can be written without
 * searching again. The set hashes out duplicates and numbers the identifiers; binding follows each
 * path, picks the object that owns the value and tries the kinds of binding in a fixed order; the
 * setters choose how to write from the record's low four bits. A record keeps its target's
 * instance ID beside the pointer so that setters can notice a target that has gone. The set does
 * not copy path and attribute texts, so the clip's strings must outlive it.
 */
#include "Runtime/Animation/LegacyCurveBinding.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Animation/LegacyCustomBinding.h"
#include "Runtime/Animation/LegacyPropertyBinding.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Bits that reach the top four are folded back and cleared, so the result stays below 2^28. For
// "ab", 0x61 becomes 0x610 + 0x62 = 0x672. Characters are read as signed on every platform: byte
// 0xC3 subtracts 61 instead of adding 195.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        const uint32_t g = h & 0xF0000000u;
        h ^= g >> 24;
        h &= 0x0FFFFFFFu;
    }
    return h;
}

// Equal hashes do not prove equal identifiers: whenever path and attribute are the same text, the
// hash is 4. The texts are compared by content because equal ones may sit at different addresses.
bool SameIdentifier(const LegacyCurveIdentifier& a, const LegacyCurveIdentifier& b)
{
    return a.hash == b.hash && a.classID == b.classID && strcmp(a.path, b.path) == 0 &&
           strcmp(a.attribute, b.attribute) == 0 && a.script == b.script && a.isPPtrCurve == b.isPPtrCurve;
}

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

constexpr int kTransformClassID = ClassID(Transform);
constexpr int kGameObjectClassID = ClassID(GameObject);
constexpr int kMaterialClassID = ClassID(Material);
constexpr int kRendererClassID = ClassID(Renderer);
constexpr int kScriptClassID = ClassID(MonoBehaviour);
// The comparisons are strict, so exactly 0.001 still means off. Script booleans use a separate
// constant of the same value; keep the two equal so both switch alike.
constexpr float kActiveThreshold = 0.001f;

// The binding type of a property of the target class; kLegacyBindNone when not bound here.
int32_t LegacyBindTypeOf(int classID, const char* attribute)
{
    if (classID == kTransformClassID)
    {
        if (strcmp(attribute, "m_LocalPosition") == 0)
            return kLegacyBindLocalPosition;
        if (strcmp(attribute, "m_LocalRotation") == 0)
            return kLegacyBindLocalRotation;
        if (strcmp(attribute, "m_LocalScale") == 0)
            return kLegacyBindLocalScale;
    }
    if (classID == kGameObjectClassID && strcmp(attribute, "m_IsActive") == 0)
        return kLegacyBindGameObjectActive;
    return kLegacyBindNone;
}

// The object that owns the identifier's value: the game object itself, the renderer for
// material properties, the script of the identifier's script, or the first component of its class.
Object* FindLegacyTarget(Kavri::GameObject& gameObject, const LegacyCurveIdentifier& identifier)
{
    if (identifier.classID == kGameObjectClassID)
        return &gameObject;
    // A material is not a component, so the renderer becomes the target and the record's slot
    // number selects the material when writing.
    if (identifier.classID == kMaterialClassID)
        return gameObject.QueryComponentImplementation(kRendererClassID);
    if (identifier.classID == kScriptClassID && identifier.script != 0)
    {
        return GetScriptingHost().FindScriptComponent(gameObject, identifier.script);
    }
    return gameObject.QueryComponentImplementation(identifier.classID);
}

// Fills the record's bindType and what writing needs; false when the value does not bind.
bool BindLegacyProperty(const LegacyCurveIdentifier& identifier, Object& target, AnimationBoundCurve& record)
{
    if (identifier.isPPtrCurve)
        return BindLegacyCustomProperty(target, identifier.attribute, true, record);
    record.bindType = LegacyBindTypeOf(identifier.classID, identifier.attribute);
    if (record.bindType != kLegacyBindNone)
        return true;
    if (identifier.classID == kMaterialClassID)
        return BindLegacyMaterialProperty(target, identifier.attribute, record);
    // Custom bindings come before script and stored fields, so a registered binding takes
    // precedence over a field of the same name. A failed try leaves the record untouched for the
    // next.
    if (BindLegacyCustomProperty(target, identifier.attribute, false, record))
        return true;
    if (target.GetClassID() == kScriptClassID)
        return BindLegacyScriptField(target, identifier.attribute, record);
    return BindLegacyFieldProperty(target, identifier.attribute, record.targetValue, record.bindType);
}

// Marks of animated transforms while binding (a transform can be animated by several curves).
void CollectAnimatedRootTransforms(Transform& transform, const std::vector<Transform*>& animated,
                                   std::vector<Transform*>& affected)
{
    // Below an animated child the search stops. If A, its child C and A's sibling B are animated,
    // the result is A and B, without C.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        if (std::find(animated.begin(), animated.end(), &child) != animated.end())
            affected.push_back(&child);
        else
            CollectAnimatedRootTransforms(child, animated, affected);
    }
}
} // namespace

// The lower limit does take effect: "a" and "d" give 0x61 ^ 0x64 ^ 4 = 1, which becomes 2.
uint32_t HashLegacyCurveIdentifier(const char* path, const char* attribute)
{
    const uint32_t hash = ElfHash(path) ^ ElfHash(attribute) ^ 4u;
    return hash < 2 ? 2 : hash;
}

LegacyCurveIdentifierSet::LegacyCurveIdentifierSet()
{
    m_Identifiers.reserve(1024);
    m_ByHash.reserve(1024);
}

// Compares only with entries of the same hash and appends a copy when none is equal. The copy gets
// the number; the caller's identifier stays unchanged. Appending may move the stored identifiers,
// so do not hold a reference from Get across a call.
int32_t LegacyCurveIdentifierSet::Add(const LegacyCurveIdentifier& identifier)
{
    const auto [first, last] = m_ByHash.equal_range(identifier.hash);
    for (auto it = first; it != last; ++it)
        if (SameIdentifier(m_Identifiers[size_t(it->second)], identifier))
            return it->second;
    const int32_t index = int32_t(m_Identifiers.size());
    m_Identifiers.push_back(identifier);
    m_Identifiers.back().index = index;
    m_ByHash.emplace(identifier.hash, index);
    return index;
}

bool BindLegacyCurve(const LegacyCurveIdentifier& identifier, Transform& root, AnimationBoundCurve& record)
{
    record = AnimationBoundCurve();
    Transform* transform = identifier.path[0] == '\0' ? &root : FindRelativeTransformWithPath(root, identifier.path);
    if (transform == nullptr)
        return false;
    Object* target = FindLegacyTarget(transform->GetGameObject(), identifier);
    if (target == nullptr || !BindLegacyProperty(identifier, *target, record))
    {
        // A failed attempt may have filled some fields, so the record is cleared a second time.
        record = AnimationBoundCurve();
        return false;
    }
    record.targetInstanceID = target->GetInstanceID();
    record.targetObject = target;
    return true;
}

void BindLegacyCurves(const LegacyCurveIdentifierSet& set, Transform& root, std::vector<AnimationBoundCurve>& records,
                      std::vector<Transform*>& affected, uint32_t& changes)
{
    records.assign(set.GetCount(), AnimationBoundCurve());
    affected.clear();
    changes = 0;
    std::vector<Transform*> animated;
    for (size_t i = 0; i < set.GetCount(); ++i)
    {
        const LegacyCurveIdentifier& identifier = set.Get(i);
        if (!BindLegacyCurve(identifier, root, records[size_t(identifier.index)]) ||
            identifier.classID != kTransformClassID)
            continue;
        animated.push_back(static_cast<Transform*>(records[size_t(identifier.index)].targetObject));
        // Prefixes are tested because a longer attribute such as m_LocalPosition.x, if it binds as
        // a stored field, changes the transform as well.
        if (StartsWith(identifier.attribute, "m_LocalRotation"))
            changes |= kLegacyChangesRotation;
        if (StartsWith(identifier.attribute, "m_LocalPosition"))
            changes |= kLegacyChangesPosition;
        if (StartsWith(identifier.attribute, "m_LocalScale"))
            changes |= kLegacyChangesScale;
    }
    if (std::find(animated.begin(), animated.end(), &root) != animated.end())
        affected.push_back(&root);
    else
        CollectAnimatedRootTransforms(root, animated, affected);
}

bool SetLegacyBoundPPtr(const AnimationBoundCurve& record, int32_t instanceID)
{
    return SetLegacyCustomPPtr(record, instanceID);
}

// Fields with a known address and the active state are written here; everything else, including
// script fields with their null targetValue, goes to the custom setter. The mask is needed because
// some kinds pack data above it: 0x37 is kind 7 with channel 3.
bool SetLegacyBoundFloat(const AnimationBoundCurve& record, float value)
{
    const int32_t kind = record.bindType & 0xF;
    if ((kind == kLegacyBindFloat || kind == kLegacyBindBool) && record.targetValue != nullptr)
    {
        // The field lives inside the target: write it only while the target lives.
        if (record.targetValue == nullptr || Object::IDToPointer(record.targetInstanceID) != record.targetObject)
            return false;
        if (kind == kLegacyBindFloat)
            *static_cast<float*>(record.targetValue) = value;
        else
            *static_cast<uint8_t*>(record.targetValue) =
                (value > kActiveThreshold || value < -kActiveThreshold) ? 1 : 0;
        return true;
    }
    if (kind != kLegacyBindGameObjectActive)
        return SetLegacyCustomFloat(record, value);
    // The object is looked up by ID and the stored pointer is left alone; a null or differently
    // typed result fails the cast, and nothing is written.
    Kavri::GameObject* gameObject = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(record.targetInstanceID));
    if (gameObject == nullptr)
        return false;
    gameObject->SetSelfActive(value > kActiveThreshold || value < -kActiveThreshold);
    return true;
}
