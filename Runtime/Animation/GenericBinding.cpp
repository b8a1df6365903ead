/*
 * Connects animation curves to the fields they drive. A bind call turns a clip's binding, which
 * names a field by hash, into a BoundProperty, and the get and set functions then use that result
 * without searching again. Fields are found in lists of hashes and offsets, made from an object's
 * type tree the first time its class is bound and kept in two static maps, one for native classes
 * and one for script classes. Custom bindings bypass the lists and go to their registered handler.
 * The script lists can be dropped through a global callback and are rebuilt on demand; cleanup
 * drops both maps.
 */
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
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
constexpr int32_t kBindingTypeBool = kAnimationBindingBool;
constexpr int32_t kBindingTypeFloat = kAnimationBindingFloat;
constexpr uint32_t kNotAnimatableMetaFlag = 0x800000;
constexpr float kBooleanThreshold = 0.001f;

// Holds an offset instead of an address, so one list serves every object of its class.
struct PropertyBindingEntry
{
    uint32_t attribute; // CRC-32 of the field's dotted path
    uint32_t offset;    // from the start of the object
    int32_t kind;       // kBoundFloat, kBoundBool or kBoundScriptObject
    int32_t classID;    // kBoundScriptObject: the class of the objects the field holds
};

typedef std::vector<PropertyBindingEntry> PropertyBindingList; // sorted by attribute
typedef std::unordered_map<int, PropertyBindingList> PropertyBindingLists;
typedef std::unordered_map<ScriptingClassPtr, PropertyBindingList> ScriptPropertyBindingLists;
// Both maps are created by the first bind that needs them, so null simply means nothing has been
// listed yet.
PropertyBindingLists* s_NativeLists = nullptr;
ScriptPropertyBindingLists* s_ScriptLists = nullptr;

// Decides by the type name in the tree whether a float curve can write the field. The meta flag is
// tested first and overrules the type, and a UInt8 counts as a bool only when it is marked as one;
// other types, integers included, give kBoundNone.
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
// An offset with the top bit lies in a script's managed object: a script's list takes only
// those (without the bit), a native list only the others; a field without an offset is left.
void CollectPropertyBindings(const TypeTreeIterator& node, uint32_t parentState, bool managed,
                             PropertyBindingList& list)
{
    // The state is this call's own copy, so siblings all continue from their parent's path. A
    // field "b" inside a top-level "a" is hashed as "a.b", without hashing "a" again.
    uint32_t state = parentState;
    if (state != kCRC32Start)
        state = CRC32Update(state, ".", 1);
    state = CRC32Update(state, node.Name(), std::strlen(node.Name()));
    const int32_t kind = ValueKindOf(node);
    const uint32_t offset = node.GetByteOffset();
    const bool inManagedObject = (offset & TypeTree::kCommonStringFlag) != 0;
    // CRC32Finish is applied to the entry's hash alone; the children need the unfinished state.
    if (kind != kBoundNone && offset != TypeTree::kNoByteOffset && inManagedObject == managed)
        list.push_back(
            PropertyBindingEntry{CRC32Finish(state), offset & ~uint32_t(TypeTree::kCommonStringFlag), kind, -1});
    // Descends whatever this node's own kind is, because a structure is not bindable itself but
    // may contain floats and bools.
    for (TypeTreeIterator child = node.Children(); child; child = child.Next())
        CollectPropertyBindings(child, state, managed, list);
}

// A script's top-level field that holds engine objects of a class a curve can name (not the
// script class itself, nor a class the engine lacks).
void CollectScriptReferenceBinding(const TypeTreeIterator& node, Object& script, PropertyBindingList& list)
{
    // Float and bool fields are left to CollectPropertyBindings, which keeps one field from being
    // listed under two kinds.
    if (ValueKindOf(node) != kBoundNone)
        return;
    uint32_t offset = 0;
    int32_t classID = -1;
    if (!GetScriptingHost().FindScriptReferenceField(script, node.Name(), offset, classID))
        return;
    if (classID == 0 || classID == -1 || classID == ClassID(MonoBehaviour))
        return;
    // A top-level path is just the field's name, so it can be hashed in one go.
    list.push_back(PropertyBindingEntry{ComputeCRC32(node.Name()), offset, kBoundScriptObject, classID});
}

// Fills the list from a temporary type tree of one sample object; the entries keep no pointer into
// the tree. Reference fields are looked for only among a script's top-level fields, while floats
// and bools are collected at any depth.
void BuildPropertyBindingList(Object& target, bool managed, PropertyBindingList& list)
{
    TypeTree tree(kMemAnimation);
    BuildTypeTree(target, tree);
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
    {
        CollectPropertyBindings(child, kCRC32Start, managed, list);
        if (managed)
            CollectScriptReferenceBinding(child, target, list);
    }
    // FindPropertyBinding searches by halves and needs this order. The stable sort keeps entries
    // with equal hashes in tree order, so the search returns the one that came first in the tree.
    std::stable_sort(list.begin(), list.end(), [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) {
        return a.attribute < b.attribute;
    });
}

const PropertyBindingList& NativeListOf(Object& target)
{
    if (s_NativeLists == nullptr)
        s_NativeLists = KAVRI_NEW(PropertyBindingLists, kMemAnimation);
    // try_emplace adds an empty list only for a class not seen before, so the tree is built once
    // per class, even when no field turns out to be bindable. References to unordered_map elements
    // survive later insertions, so the returned list stays valid while other classes are added.
    auto [found, made] = s_NativeLists->try_emplace(target.GetClassID());
    if (made)
        BuildPropertyBindingList(target, false, found->second);
    return found->second;
}

const PropertyBindingEntry* FindPropertyBinding(const PropertyBindingList& list, uint32_t attribute)
{
    // lower_bound gives the first entry not below the hash, which may be the end or a larger hash,
    // so both are ruled out before the entry is returned.
    const auto found =
        std::lower_bound(list.begin(), list.end(), attribute,
                         [](const PropertyBindingEntry& entry, uint32_t value) { return entry.attribute < value; });
    return found != list.end() && found->attribute == attribute ? &*found : nullptr;
}

// The binding result of a found field for a float or a reference curve; -1 when the curve
// cannot write the field.
int32_t BindingTypeOf(const PropertyBindingEntry& entry, bool isPPtrCurve)
{
    if (isPPtrCurve)
        return entry.kind == kBoundScriptObject ? entry.classID : -1;
    if (entry.kind == kBoundScriptObject)
        return -1;
    return entry.kind == kBoundBool ? kBindingTypeBool : kBindingTypeFloat;
}

int32_t BindNativeProperty(const ClipGenericBinding& binding, Kavri::GameObject& gameObject, BoundProperty& bound,
                           bool isPPtrCurve)
{
    // Reset first, so that each failing return leaves an empty binding instead of an earlier one.
    bound = BoundProperty();
    Kavri::Component* target = gameObject.QueryComponentImplementation(binding.classID);
    if (target == nullptr || isPPtrCurve)
        return -1;
    const PropertyBindingEntry* found = FindPropertyBinding(NativeListOf(*target), binding.attribute);
    if (found == nullptr)
        return -1;
    // A native field is bound by its address, which holds only as long as the component exists;
    // the binding has to be made again for another object.
    bound.targetField = reinterpret_cast<char*>(target) + found->offset;
    bound.kind = found->kind;
    bound.targetObject = target;
    return BindingTypeOf(*found, false);
}

// The curve's script component: the first whose class is the binding's script or derives from
// it; without a script, the game object's first script component.
Object* FindScriptComponent(const ClipGenericBinding& binding, Kavri::GameObject& gameObject)
{
    const int32_t script = binding.script.GetInstanceID();
    // An explicit script that is not found gives no fallback to another script component; the
    // fallback below is for bindings that name no script.
    if (script != 0)
        return GetScriptingHost().FindScriptComponent(gameObject, script);
    return gameObject.QueryComponentImplementation(ClassID(MonoBehaviour));
}

// A stored float or bool field (float curves) or a reference field (reference curves) of the
// script's managed object, through the list of its class.
int32_t BindScriptProperty(const ClipGenericBinding& binding, Kavri::GameObject& gameObject, BoundProperty& bound,
                           bool isPPtrCurve)
{
    bound = BoundProperty();
    ScriptingHost& host = GetScriptingHost();
    Object* script = FindScriptComponent(binding, gameObject);
    // dynamic_cast of null gives null, so a script that was not found is caught by the component
    // test, before *script is used.
    Kavri::Component* component = dynamic_cast<Kavri::Component*>(script);
    if (component == nullptr || host.GetManagedObject(*script) == nullptr)
        return -1;
    ScriptingClassPtr scriptClass = host.GetComponentManagedClass(component);
    if (scriptClass == nullptr)
        return -1;
    if (s_ScriptLists == nullptr)
        s_ScriptLists = KAVRI_NEW(ScriptPropertyBindingLists, kMemAnimation);
    // Keyed by the managed class, because every script component shares the MonoBehaviour class ID
    // while its fields depend on its script.
    auto [list, made] = s_ScriptLists->try_emplace(scriptClass);
    if (made)
        BuildPropertyBindingList(*script, true, list->second);
    const PropertyBindingEntry* found = FindPropertyBinding(list->second, binding.attribute);
    const int32_t type = found != nullptr ? BindingTypeOf(*found, isPPtrCurve) : -1;
    if (type == -1)
        return -1;
    // Stores the offset, not an address, since the managed object is looked up again at each
    // access. The values are copied out of the entry, so the binding does not point into a list
    // that ClearScriptPropertyLists may delete.
    bound.scriptField = found->offset;
    bound.inScript = true;
    bound.kind = found->kind;
    bound.referencedClassID = found->classID;
    bound.targetObject = script;
    return type;
}

// Where a field lives now; null when a script has no managed object any more.
void* FieldAddress(const BoundProperty& bound)
{
    if (!bound.inScript)
        return bound.targetField;
    // Asked for on each access instead of being remembered from the time of binding.
    char* managed = static_cast<char*>(GetScriptingHost().GetManagedObject(*bound.targetObject));
    return managed != nullptr ? managed + bound.scriptField : nullptr;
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
    // Prepared aside and copied out only once the handler accepts, so a refusal leaves bound as
    // the caller passed it.
    BoundProperty prepared;
    // The custom type doubles as the kind, which sends the float accessors to their default case.
    // This relies on custom types being different from the built-in kinds.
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

// Turns a curve value into on or off: 0.0005 is off, while 0.5 and -1 are on. Exactly 0.001 is
// off, and so is NaN, which fails both comparisons.
bool IsActive(float value) { return value > kBooleanThreshold || value < -kBooleanThreshold; }

void InitializeGenericBindingLists()
{
    CallbackArray& hook = GlobalCallbacks::Get().animationBindingHook;
    // Keeps the callback from being registered twice if initialisation runs again.
    if (!hook.IsRegistered(&ClearScriptPropertyLists))
        hook.Register(&ClearScriptPropertyLists);
}

RegisterRuntimeInitializeAndCleanup s_GenericBindingListCallbacks(&InitializeGenericBindingLists,
                                                                  &CleanupGenericBindingLists, 0);
} // namespace

int32_t BindGenericFloat(const ClipGenericBinding& binding, Transform& transform, BoundProperty& bound)
{
    Kavri::GameObject& gameObject = transform.GetGameObject();
    // Tested before the class, so a custom binding on a GameObject, Animator or MonoBehaviour
    // reaches its handler and not the built-in cases below.
    if (binding.customType != 0)
        return BindCustomProperty(binding, gameObject, bound);
    if (binding.classID == ClassID(GameObject))
    {
        // Only a game object below the animated root has its active state animated.
        bound = BoundProperty();
        if (binding.path == 0 || binding.attribute != ComputeCRC32("m_IsActive"))
            return -1;
        // The active state is changed through the game object's own method, so the binding records
        // the object and no field address.
        bound.kind = kBoundGameObjectActive;
        bound.targetObject = &gameObject;
        return kBindingTypeBool;
    }
    if (binding.classID == ClassID(Animator))
    {
        // Unlike the other routes, this one reports a valid type with an empty binding, so a
        // result other than -1 does not by itself mean that there is a field to write.
        bound = BoundProperty(); // feeds the Animator's own parameters
        return kBindingTypeFloat;
    }
    if (binding.classID == ClassID(MonoBehaviour))
        return BindScriptProperty(binding, gameObject, bound, false);
    return BindNativeProperty(binding, gameObject, bound, false);
}

int32_t BindGenericPPtr(const ClipGenericBinding& binding, Transform& transform, BoundProperty& bound)
{
    if (binding.customType != 0)
        return BindCustomProperty(binding, transform.GetGameObject(), bound);
    if (binding.classID == ClassID(MonoBehaviour))
        return BindScriptProperty(binding, transform.GetGameObject(), bound, true);
    // References can be bound through a custom handler or a script field; for other classes the
    // binding is cleared and refused.
    bound = BoundProperty();
    return -1;
}

// The result tells whether a float or bool field was written with a different value. Active states
// and custom bindings return false even when they took the value, because they are passed on to
// other code and nothing is compared here.
bool SetBoundFloatValue(const BoundProperty& bound, float value)
{
    switch (bound.kind)
    {
        case kBoundNone: return false;
        case kBoundFloat:
        {
            float* field = static_cast<float*>(FieldAddress(bound));
            if (field == nullptr)
                return false;
            // Compared before the write, which would otherwise hide the change. A NaN differs from
            // itself, so writing one counts as a change each time.
            const bool changed = *field != value;
            *field = value;
            return changed;
        }
        case kBoundBool:
        {
            uint8_t* field = static_cast<uint8_t*>(FieldAddress(bound));
            if (field == nullptr)
                return false;
            // The field is written as exactly 0 or 1, so moving from 0.5 to 0.8 stores the same
            // byte and reports no change.
            const uint8_t stored = IsActive(value) ? 1 : 0;
            const bool changed = *field != stored;
            *field = stored;
            return changed;
        }
        case kBoundGameObjectActive:
            static_cast<Kavri::GameObject*>(bound.targetObject)->SetSelfActive(IsActive(value));
            return false;
        default:
            // Custom kinds arrive here; the pointer test covers a kind that has no handler.
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound.custom, value);
            return false;
    }
}

// The reading side of SetBoundFloatValue, with the same cases. Bools and active states come back
// as 1 or 0, so a curve value of 0.5 written to a bool reads as 1. A field that cannot be reached
// reads 0.
float GetBoundFloatValue(const BoundProperty& bound)
{
    switch (bound.kind)
    {
        case kBoundNone: return 0.0f;
        case kBoundFloat:
        {
            const float* field = static_cast<const float*>(FieldAddress(bound));
            return field != nullptr ? *field : 0.0f;
        }
        case kBoundBool:
        {
            const uint8_t* field = static_cast<const uint8_t*>(FieldAddress(bound));
            return field != nullptr && *field != 0 ? 1.0f : 0.0f;
        }
        case kBoundGameObjectActive:
            return static_cast<Kavri::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound.custom) : 0.0f;
    }
}

bool SetBoundPPtrValue(const BoundProperty& bound, int32_t instanceID)
{
    if (bound.kind == kBoundScriptObject)
    {
        void* field = FieldAddress(bound);
        if (field == nullptr)
            return false;
        Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
        // An object of the wrong class is replaced by null, so the field is cleared and does not
        // keep its old reference; instance ID 0 does the same.
        if (object != nullptr && !object->IsDerivedFrom(bound.referencedClassID))
            object = nullptr;
        // Whether this counts as a change is decided by the scripting host; the custom path below
        // reports false.
        return GetScriptingHost().StoreScriptObjectReference(field, object);
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound.custom, instanceID);
    return false;
}

// Returns an instance ID, with 0 standing for no object, an unreachable field or a binding without
// a handler.
int32_t GetBoundPPtrValue(const BoundProperty& bound)
{
    if (bound.kind == kBoundScriptObject)
    {
        const void* field = FieldAddress(bound);
        return field != nullptr ? GetScriptingHost().LoadScriptObjectReference(field) : 0;
    }
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound.custom) : 0;
}

// The setters write float and bool fields straight into memory and do not make this call
// themselves. It gives the object its chance to take up the new values, with a mode that marks
// animation as the cause.
void AwakeBoundTarget(Object& target) { target.AwakeFromLoad(kAnimationAwakeFromLoad); }

// The next BindScriptProperty finds null and starts a new map, so clearing costs a rebuild of the
// lists. The native lists are kept, as they are keyed by class ID and do not depend on managed
// classes.
void ClearScriptPropertyLists()
{
    KAVRI_DELETE(s_ScriptLists, kMemAnimation);
    s_ScriptLists = nullptr;
}

void CleanupGenericBindingLists()
{
    // Unregistered before the maps go, so the hook no longer refers to this code after cleanup.
    // Both pointers end up null, the state in which a later bind would create the maps afresh.
    GlobalCallbacks::Get().animationBindingHook.Unregister(&ClearScriptPropertyLists);
    ClearScriptPropertyLists();
    KAVRI_DELETE(s_NativeLists, kMemAnimation);
    s_NativeLists = nullptr;
}
