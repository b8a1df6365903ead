#include "Runtime/Animation/GenericBinding.h"
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
constexpr int32_t kBindingTypeBool = kAnimationBindingBool;
constexpr int32_t kBindingTypeFloat = kAnimationBindingFloat;
constexpr uint32_t kNotAnimatableMetaFlag = 0x800000;
constexpr float kBooleanThreshold = 0.001f;

struct PropertyBindingEntry
{
    uint32_t attribute; // CRC-32 of the field's dotted path
    uint32_t offset;    // from the start of the object
    int32_t kind;       // kBoundFloat or kBoundBool
};

typedef std::vector<PropertyBindingEntry> PropertyBindingList; // sorted by attribute
typedef std::unordered_map<int, PropertyBindingList> PropertyBindingLists;
PropertyBindingLists* s_NativeLists = nullptr;

int32_t ValueKindOf(const TypeTreeIterator& node)
{
    if ((node->m_MetaFlag & kNotAnimatableMetaFlag) != 0)
        return kBoundNone;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBoundFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBoundBool;
    if (std::strcmp(type, "UInt8") == 0 && (node->m_MetaFlag & kMetaBooleanByte) != 0)
        return kBoundBool;
    return kBoundNone;
}

// Every field below node, named by its dotted path's running CRC (kCRC32Start for top level).
void CollectPropertyBindings(const TypeTreeIterator& node, uint32_t parentState, PropertyBindingList& list)
{
    uint32_t state = parentState;
    if (state != kCRC32Start)
        state = CRC32Update(state, ".", 1);
    state = CRC32Update(state, node.Name(), std::strlen(node.Name()));
    const int32_t kind = ValueKindOf(node);
    const uint32_t offset = node.GetByteOffset();
    // An offset with the top bit lies in a script's managed data; none lies outside the object.
    if (kind != kBoundNone && offset != TypeTree::kNoByteOffset && (offset & TypeTree::kCommonStringFlag) == 0)
        list.push_back(PropertyBindingEntry{CRC32Finish(state), offset, kind});
    for (TypeTreeIterator child = node.Children(); child; child = child.Next())
        CollectPropertyBindings(child, state, list);
}

const PropertyBindingList& NativeListOf(Object& target)
{
    if (s_NativeLists == nullptr)
        s_NativeLists = KAVRI_NEW(PropertyBindingLists, kMemAnimation);
    auto [found, made] = s_NativeLists->try_emplace(target.GetClassID());
    if (made)
    {
        TypeTree tree(kMemAnimation);
        BuildTypeTree(target, tree);
        for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
            CollectPropertyBindings(child, kCRC32Start, found->second);
        std::stable_sort(
            found->second.begin(), found->second.end(),
            [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) { return a.attribute < b.attribute; });
    }
    return found->second;
}

int32_t BindNativeProperty(const ClipGenericBinding& binding, Kavri::GameObject& gameObject, BoundProperty& bound,
                           bool isPPtrCurve)
{
    bound = BoundProperty();
    Kavri::Component* target = gameObject.QueryComponentImplementation(binding.classID);
    if (target == nullptr || isPPtrCurve)
        return -1;
    const PropertyBindingList& list = NativeListOf(*target);
    const auto found = std::lower_bound(
        list.begin(), list.end(), binding.attribute,
        [](const PropertyBindingEntry& entry, uint32_t attribute) { return entry.attribute < attribute; });
    if (found == list.end() || found->attribute != binding.attribute)
        return -1;
    bound.targetField = reinterpret_cast<char*>(target) + found->offset;
    bound.kind = found->kind;
    bound.targetObject = target;
    return found->kind == kBoundBool ? kBindingTypeBool : kBindingTypeFloat;
}

int32_t BindCustomProperty(const ClipGenericBinding& binding, Kavri::GameObject& gameObject, BoundProperty& bound)
{
    IAnimationBinding* custom = GetCustomBinding(binding.customType);
    Kavri::Component* target = gameObject.QueryComponentImplementation(binding.classID);
    if (custom == nullptr || target == nullptr)
        return -1;
    GenericBinding generic;
    generic.path = binding.path;
    generic.attribute = binding.attribute;
    generic.classID = binding.classID;
    generic.customType = binding.customType;
    generic.isPPtrCurve = binding.isPPtrCurve != 0;
    BoundProperty prepared;
    prepared.kind = binding.customType;
    prepared.customBinding = custom;
    prepared.targetObject = target;
    prepared.custom.targetObject = target;
    prepared.custom.customType = binding.customType;
    const int32_t type = custom->BindValue(*target, generic, prepared.custom);
    if (type == -1)
        return -1;
    bound = prepared;
    return type;
}

bool IsActive(float value) { return value > kBooleanThreshold || value < -kBooleanThreshold; }

RegisterRuntimeInitializeAndCleanup s_GenericBindingListCallbacks(nullptr, &CleanupGenericBindingLists, 0);
} // namespace

int32_t BindGenericFloat(const ClipGenericBinding& binding, Transform& transform, BoundProperty& bound)
{
    Kavri::GameObject& gameObject = transform.GetGameObject();
    if (binding.customType != 0)
        return BindCustomProperty(binding, gameObject, bound);
    if (binding.classID == ClassID(GameObject))
    {
        // Only a game object below the animated root has its active state animated.
        bound = BoundProperty();
        if (binding.path == 0 || binding.attribute != ComputeCRC32("m_IsActive"))
            return -1;
        bound.kind = kBoundGameObjectActive;
        bound.targetObject = &gameObject;
        return kBindingTypeBool;
    }
    if (binding.classID == ClassID(Animator))
    {
        bound = BoundProperty(); // feeds the Animator's own parameters
        return kBindingTypeFloat;
    }
    if (binding.classID == ClassID(MonoBehaviour))
    {
        bound = BoundProperty();
        return -1;
    }
    return BindNativeProperty(binding, gameObject, bound, false);
}

int32_t BindGenericPPtr(const ClipGenericBinding& binding, Transform& transform, BoundProperty& bound)
{
    if (binding.customType != 0)
        return BindCustomProperty(binding, transform.GetGameObject(), bound);
    bound = BoundProperty();
    return -1;
}

bool SetBoundFloatValue(const BoundProperty& bound, float value)
{
    switch (bound.kind)
    {
        case kBoundNone: return false;
        case kBoundFloat:
        {
            float* field = static_cast<float*>(bound.targetField);
            const bool changed = *field != value;
            *field = value;
            return changed;
        }
        case kBoundBool:
        {
            uint8_t* field = static_cast<uint8_t*>(bound.targetField);
            const uint8_t stored = IsActive(value) ? 1 : 0;
            const bool changed = *field != stored;
            *field = stored;
            return changed;
        }
        case kBoundGameObjectActive:
            static_cast<Kavri::GameObject*>(bound.targetObject)->SetSelfActive(IsActive(value));
            return false;
        default:
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound.custom, value);
            return false;
    }
}

float GetBoundFloatValue(const BoundProperty& bound)
{
    switch (bound.kind)
    {
        case kBoundNone: return 0.0f;
        case kBoundFloat: return *static_cast<const float*>(bound.targetField);
        case kBoundBool: return *static_cast<const uint8_t*>(bound.targetField) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive:
            return static_cast<Kavri::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound.custom) : 0.0f;
    }
}

bool SetBoundPPtrValue(const BoundProperty& bound, int32_t instanceID)
{
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound.custom, instanceID);
    return false;
}

int32_t GetBoundPPtrValue(const BoundProperty& bound)
{
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound.custom) : 0;
}

void AwakeBoundTarget(Object& target) { target.AwakeFromLoad(kAnimationAwakeFromLoad); }

void CleanupGenericBindingLists()
{
    KAVRI_DELETE(s_NativeLists, kMemAnimation);
    s_NativeLists = nullptr;
}
