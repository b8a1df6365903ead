/*
 * Binds and writes animated values that need more than the address of a native field: material
 * properties, values served by registered custom bindings, and script fields. The bind functions
 * fill in the kind and the locating data but not the target's ID and pointer, which the caller
 * must add before a setter can work. Both setters first check that the target still lives, then
 * decode the low four bits of bindType. Material writes go to the renderer's own copy, so the
 * shared material keeps its values.
 */
#include "Runtime/Animation/LegacyCustomBinding.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/LegacyBoundCurve.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr float kBooleanThreshold = 0.001f;
constexpr uint32_t kNameFieldMask = 0x00FFFFFFu; // bits 4 to 27 of bindType

// The component a material attribute's text after the name's dot selects, with its bindType;
// false when the text selects none.
bool MaterialComponent(const char* attribute, const char* component, int32_t& kind, int& index)
{
    // For scale and offset the last character of the whole text tells x from y: "_MainTex.scale.x"
    // gives 0 and "_MainTex.offset.y" gives 3. The caller has already found a dot, so the text is
    // not empty.
    const char last = attribute[std::strlen(attribute) - 1];
    kind = kLegacyBindMaterialVector;
    switch (component[0])
    {
        case 'x': index = 0; return true;
        case 'y':
        case 'g': index = 1; return true;
        case 'z':
        case 'b': index = 2; return true;
        case 'w':
        case 'a': index = 3; return true;
        case 'r': index = 0; return component[1] == '\0';
        case 'o':
            kind = kLegacyBindMaterialScaleOffset;
            index = last != 'x' ? 3 : 2;
            return true;
        case 's':
            kind = kLegacyBindMaterialScaleOffset;
            index = last != 'x' ? 1 : 0;
            return true;
        default: return false;
    }
}

// The renderer's own copy of its material at the record's index, put in the slot on first use;
// null when the slot is beyond the renderer's materials or empty, or nothing can store a copy.
Kavri::Material* LegacyBoundMaterial(const AnimationBoundCurve& record)
{
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(record.targetObject);
    // The slot is the attribute's number as written: compared unsigned, a huge one is no slot.
    const uintptr_t index = reinterpret_cast<uintptr_t>(record.targetValue);
    IAnimationBinding* slots = GetCustomBinding(kMaterialReferenceBinding);
    if (renderer == nullptr || slots == nullptr || index >= uintptr_t(renderer->GetMaterialCount()))
        return nullptr;
    const int slot = int(index);
    Kavri::Material* shared = renderer->GetMaterial(slot);
    // An empty slot would hand out the shared default material: nothing of the renderer's own.
    if (shared == nullptr)
        return nullptr;
    Kavri::Material* own = Kavri::Material::GetInstantiatedMaterial(shared, record.targetObject, true);
    // A different object means the slot still held the shared material. Storing the copy there
    // lets later writes get it back from GetMaterial instead of the shared one.
    if (own != shared)
    {
        BoundCurve bound;
        bound.targetObject = record.targetObject;
        bound.boundIndex = uint32_t(slot);
        bound.customType = kMaterialReferenceBinding;
        slots->SetPPtrValue(bound, own->GetInstanceID());
    }
    return own;
}

// The index is taken from customData, which holds it whole, whereas packing it into bindType
// shifts out its top four bits.
BoundCurve CustomBoundCurve(const AnimationBoundCurve& record, int customType)
{
    BoundCurve bound;
    bound.targetObject = record.targetObject;
    bound.boundIndex = record.customData;
    bound.customType = customType;
    return bound;
}

// Comparing pointers also catches an ID that now belongs to another object. The null test covers
// an empty record, where a lookup that finds nothing would otherwise equal the null target.
bool TargetAlive(const AnimationBoundCurve& record)
{
    return record.targetObject != nullptr && Object::IDToPointer(record.targetInstanceID) == record.targetObject;
}

// The bindType a custom binding's value takes in a legacy record.
int32_t LegacyKindOfCustomType(int customType, uint32_t boundIndex)
{
    // Blend-shape channel 3 becomes 3 * 16 + 7 = 55. A type numbered 40 that reaches the default
    // becomes 40 * 16 + 14 = 654, and shifting right by four gives 40 back.
    switch (customType)
    {
        case kBlendShapeWeightBinding: return int32_t(boundIndex << 4) | kLegacyBindBlendShape;
        case kMaterialReferenceBinding: return kLegacyBindMaterialReference;
        case kSpriteBinding: return kLegacyBindSprite;
        default: return (customType << 4) | kLegacyBindCustomFloat;
    }
}
} // namespace

// Splits the attribute into slot, name and component. "[2]._Color.g" gives slot 2, name "_Color"
// and component 1; with a name ID of 5, bindType is 0x1000005C. Without brackets the slot is 0,
// and without a dot after the name the property is a single float.
bool BindLegacyMaterialProperty(Object& renderer, const char* attribute, AnimationBoundCurve& record)
{
    if (dynamic_cast<BaseRenderer*>(&renderer) == nullptr)
        return false;
    uintptr_t slot = 0;
    const char* rest = attribute;
    if (rest[0] == '[')
    {
        char* end = nullptr;
        slot = uintptr_t(std::strtoul(rest + 1, &end, 10));
        if (end == rest + 1 || end[0] != ']' || end[1] != '.')
            return false;
        rest = end + 2;
    }
    const char* dot = std::strchr(rest, '.');
    const std::string name = dot != nullptr ? std::string(rest, size_t(dot - rest)) : std::string(rest);
    // Rejects texts such as "[0]." and ".x", which have no property name.
    if (name.empty())
        return false;
    int32_t kind = kLegacyBindMaterialFloat;
    int component = 0;
    if (dot != nullptr && !MaterialComponent(attribute, dot + 1, kind, component))
        return false;
    Tintral::FastPropertyName property;
    property.Init(name.c_str());
    record.bindType =
        kind | int32_t((uint32_t(property.index) & kNameFieldMask) << 4) | int32_t(uint32_t(component) << 28);
    // Built-in names carry tag bits past the field: the whole name is kept apart.
    record.customData = uint32_t(property.index);
    record.targetValue = reinterpret_cast<void*>(slot);
    return true;
}

// The first registration that accepts the attribute wins, so their order matters when several
// could. The target must derive from the registered class, the binding must recognise the
// attribute, and BindValue must find it on this object; a result of -1 moves on to the next. The
// record is written only after all three succeed.
bool BindLegacyCustomProperty(Object& target, const char* attribute, bool isPPtrCurve, AnimationBoundCurve& record)
{
    const AnimationBindingCache* cache = GetAnimationBindingCache();
    if (cache == nullptr)
        return false;
    for (const CustomBindingRegistration& registration : cache->registrations)
    {
        IAnimationBinding* binding = GetCustomBinding(registration.customType);
        GenericBinding generic;
        generic.classID = registration.classID;
        generic.customType = uint8_t(registration.customType);
        generic.isPPtrCurve = isPPtrCurve;
        if (binding == nullptr || !target.IsDerivedFrom(registration.classID) ||
            !binding->GenerateBinding(attribute, isPPtrCurve, generic))
            continue;
        BoundCurve bound;
        bound.targetObject = &target;
        bound.customType = registration.customType;
        if (binding->BindValue(target, generic, bound) == -1)
            continue;
        record.bindType = LegacyKindOfCustomType(registration.customType, bound.boundIndex);
        record.customData = bound.boundIndex;
        record.customBinding = binding;
        return true;
    }
    return false;
}

bool BindLegacyScriptField(Object& script, const char* attribute, AnimationBoundCurve& record)
{
    uint32_t offset = 0;
    int32_t kind = 0;
    if (!GetScriptingHost().FindScriptField(script, attribute, offset, kind) ||
        (kind != kLegacyBindFloat && kind != kLegacyBindBool))
        return false;
    record.bindType = kind;
    record.customData = offset;
    // The null address marks a script field for both float setters. Its offset is applied to the
    // managed object, which is fetched anew for each write.
    record.targetValue = nullptr;
    return true;
}

bool SetLegacyCustomFloat(const AnimationBoundCurve& record, float value)
{
    if (!TargetAlive(record))
        return false;
    const int32_t kind = record.bindType & 0xF;
    if ((kind == kLegacyBindFloat || kind == kLegacyBindBool) && record.targetValue == nullptr)
    {
        char* object = static_cast<char*>(GetScriptingHost().GetManagedObject(*record.targetObject));
        if (object == nullptr)
            return false;
        if (kind == kLegacyBindFloat)
            std::memcpy(object + record.customData, &value, sizeof(value));
        else
            object[record.customData] = (value > kBooleanThreshold || value < -kBooleanThreshold) ? 1 : 0;
        return true;
    }
    if (kind == kLegacyBindBlendShape || kind == kLegacyBindCustomFloat)
    {
        // A blend shape's upper bits hold its channel, so its type has to be a constant; for other
        // custom floats those bits are the type.
        const int type =
            kind == kLegacyBindBlendShape ? int(kBlendShapeWeightBinding) : int(uint32_t(record.bindType) >> 4);
        // The library that registered the binding may have left since binding.
        if (record.customBinding == nullptr || GetCustomBinding(type) != record.customBinding)
            return false;
        record.customBinding->SetFloatValue(CustomBoundCurve(record, type), value);
        return true;
    }
    // Relies on the three material kinds being numbered consecutively, 11 to 13. Other kinds that
    // get this far, such as an unbound 0, are refused.
    if (kind < kLegacyBindMaterialFloat || kind > kLegacyBindMaterialScaleOffset)
        return false;
    Kavri::Material* material = LegacyBoundMaterial(record);
    if (material == nullptr)
        return false;
    // The name comes from customData because bindType keeps only its low 24 bits; the component is
    // read from bindType, where it is complete.
    const Tintral::FastPropertyName name = Tintral::FastPropertyName::FromIndex(int32_t(record.customData));
    const int component = int(uint32_t(record.bindType) >> 28);
    if (kind == kLegacyBindMaterialFloat)
        material->SetFloat(name, value);
    else if (kind == kLegacyBindMaterialVector)
        material->SetColorIndexed(name, component, value);
    else
        material->SetTextureScaleAndOffsetIndexed(name, component, value);
    return true;
}

// Nothing is packed above the kind for these two, so the type follows from the kind alone. The
// instance ID is handed to the binding as it is, without a lookup here.
bool SetLegacyCustomPPtr(const AnimationBoundCurve& record, int32_t instanceID)
{
    const int32_t kind = record.bindType & 0xF;
    if (!TargetAlive(record) || (kind != kLegacyBindMaterialReference && kind != kLegacyBindSprite))
        return false;
    const int type = kind == kLegacyBindSprite ? kSpriteBinding : kMaterialReferenceBinding;
    // The library that registered the binding may have left since binding.
    if (record.customBinding == nullptr || GetCustomBinding(type) != record.customBinding)
        return false;
    record.customBinding->SetPPtrValue(CustomBoundCurve(record, type), instanceID);
    return true;
}
