/*
 * Ties the values an animation set evaluates to the transforms and properties of one hierarchy and
 * carries them both ways. Binding hashes the paths below the root, resolves the bindings against
 * that list and reads the current values as defaults. Reading and writing transforms both find a
 * value by counting the bindings of its type, so they depend on the same binding order. The bound
 * objects hold an event that points back at the bound record, so the record has to stay at its
 * address until it is destroyed.
 */
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// An absolute difference, not a relative one: near 1000 neighbouring floats are already about 6e-5
// apart, so there only an exactly equal value passes.
constexpr float kConstantTolerance = 1e-5f;

// Extends the parent's unfinished checksum by the child's name, so no path is hashed again from
// the root. The unfinished state goes down the recursion and only a finished copy goes into the
// entry. Below the root, a child "Hips" is hashed as "Hips" without a leading slash, and its child
// "Spine" as "Hips/Spine".
void CollectBelow(Transform& transform, uint32_t state, bool isRoot, std::vector<TransformPathEntry>& entries)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        uint32_t childState = isRoot ? kCRC32Start : CRC32Update(state, "/", 1);
        const char* name = child.GetGameObject().GetName();
        childState = CRC32Update(childState, name, std::strlen(name));
        entries.push_back(TransformPathEntry{CRC32Finish(childState), &child});
        CollectBelow(child, childState, false, entries);
    }
}

// Searches linearly, so the cost of binding grows with bindings times transforms. Two siblings
// with the same name have the same hash, and only the earlier one can be found.
Transform* FindTransform(const std::vector<TransformPathEntry>& entries, uint32_t path)
{
    for (const TransformPathEntry& entry : entries)
        if (entry.m_PathHash == path)
            return entry.m_Transform;
    return nullptr;
}

// The transform's current local value of a binding type as floats.
uint32_t CurrentValue(const Transform& transform, uint32_t type, float (&out)[4])
{
    switch (type)
    {
        case kPositionTransformBinding:
        {
            const Vector3f& p = transform.GetLocalPosition();
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            return 3;
        }
        case kRotationTransformBinding:
        {
            const Quaternionf& q = transform.GetLocalRotation();
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return 4;
        }
        // A type that is neither position nor rotation is taken as scale, here as in ValuesOfType
        // and WriteTransform. out[3] is left untouched for three-component types, which
        // ReadTransformDefaults relies on.
        default:
        {
            const Vector3f& s = transform.GetLocalScale();
            out[0] = s.x, out[1] = s.y, out[2] = s.z;
            return 3;
        }
    }
}

// How many transform bindings to keep: the varying ones, then the constants up to the last one
// whose constant differs from its transform (an unresolved path counts as equal).
uint32_t TrimConstantTransformBindings(const AnimationSetBindings& bindings, const std::vector<Transform*>& found)
{
    // Example: 5 varying bindings are followed by a constant position (5), rotation (6) and scale
    // (7), and only the rotation differs. keep becomes 7, so the position stays although it is
    // equal and the scale is dropped. Only a tail can be cut, because values are matched to
    // bindings by order.
    uint32_t keep = bindings.m_VaryingTransformCount;
    uint32_t constant = 0;
    for (uint32_t i = bindings.m_VaryingTransformCount; i < bindings.m_TransformBindings.count; ++i)
    {
        const uint32_t type = bindings.m_TransformBindings[i].m_Type;
        const uint32_t count = type == kRotationTransformBinding ? 4 : 3;
        if (found[i] != nullptr && constant + count <= bindings.m_ConstantValues.count)
        {
            float current[4];
            CurrentValue(*found[i], type, current);
            for (uint32_t k = 0; k < count; ++k)
                if (std::fabs(current[k] - bindings.m_ConstantValues[constant + k]) > kConstantTolerance)
                    keep = i + 1;
        }
        // The constants lie back to back, 3 floats for a position or scale and 4 for a rotation.
        // The offset has to advance for an unresolved path too, or later bindings would be
        // compared with the wrong floats.
        constant += count;
    }
    return keep;
}

// Returns a pointer into the array itself, so the caller can fill the slots. The two writers cast
// const away to use it and only read through the result.
BlobArray<float4>* ValuesOfType(ValueArray& values, uint32_t type)
{
    return type == kPositionTransformBinding   ? &values.m_PositionValues
           : type == kRotationTransformBinding ? &values.m_QuaternionValues
                                               : &values.m_ScaleValues;
}

// The k-th binding of a type fills the k-th slot of that type: position, rotation, position go to
// position slot 0, rotation slot 0 and position slot 1. The counter advances before the null test,
// so a binding without a transform still uses up its slot and that slot keeps its earlier value.
void ReadTransformDefaults(const AnimatorBoundTargets& targets, ValueArray& defaults)
{
    uint32_t counters[4] = {};
    for (const BoundTransform& bound : targets.m_Transforms)
    {
        BlobArray<float4>& slots = *ValuesOfType(defaults, bound.m_Type);
        const uint32_t slot = counters[bound.m_Type]++;
        if (bound.m_Transform == nullptr || slot >= slots.count)
            continue;
        // CurrentValue sets the fourth component only for a rotation, so the start value decides
        // it for the others. A scale of (2, 2, 2) is stored as (2, 2, 2, 1), a position with 0 at
        // the end.
        float value[4] = {0.0f, 0.0f, 0.0f, bound.m_Type == kScaleTransformBinding ? 1.0f : 0.0f};
        CurrentValue(*bound.m_Transform, bound.m_Type, value);
        slots[slot] = float4{value[0], value[1], value[2], value[3]};
    }
}

// hasRectTransform speaks for the whole set of targets, not for this transform: one bound rect
// transform puts all of them on the quiet setters. Their changes then stay pending until
// WriteAnimatorRootTransform sends them.
void WriteTransform(Transform& transform, uint32_t type, const float4& value, bool hasRectTransform)
{
    const Vector3f vector(value.x, value.y, value.z);
    switch (type)
    {
        case kPositionTransformBinding:
            hasRectTransform ? transform.SetLocalPositionOnCompareWithoutNotification(vector)
                             : transform.SetLocalPosition(vector);
            break;
        case kRotationTransformBinding:
        {
            // The value slots need not hold a unit quaternion, but a transform's rotation has to
            // be one.
            const float4 q = NormalizeFast(value);
            const Quaternionf rotation(q.x, q.y, q.z, q.w);
            hasRectTransform ? transform.SetLocalRotationOnCompareWithoutNotification(rotation)
                             : transform.SetLocalRotation(rotation);
            break;
        }
        default:
            hasRectTransform ? transform.SetLocalScaleOnCompareWithoutNotification(vector)
                             : transform.SetLocalScale(vector);
            break;
    }
}

// Several records can name the same object, one for each of its animated properties, so the loop
// does not stop at the first match.
void ClearBoundProperties(BlobArray<BoundProperty>& properties, const Object* destroyed)
{
    for (BoundProperty& property : properties)
        if (property.targetObject == destroyed)
            property = BoundProperty();
}

// An object being destroyed is forgotten by every entry that names it.
void OnBoundObjectEvent(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent || sender == nullptr)
        return;
    AnimatorBoundTargets& targets = *static_cast<AnimatorBoundTargets*>(userData);
    for (BoundTransform& bound : targets.m_Transforms)
        if (bound.m_Transform == sender)
            bound = BoundTransform();
    ClearBoundProperties(targets.m_Floats, sender);
    ClearBoundProperties(targets.m_PPtrs, sender);
}

// Calls visit once per entry naming an object (an object named twice is visited twice).
template<class Visit> void ForEachBoundObject(AnimatorBoundTargets& targets, Visit visit)
{
    for (const BoundTransform& bound : targets.m_Transforms)
        if (bound.m_Transform != nullptr)
            visit(*bound.m_Transform);
    for (const BoundProperty& bound : targets.m_Floats)
        if (bound.targetObject != nullptr)
            visit(*bound.targetObject);
    for (const BoundProperty& bound : targets.m_PPtrs)
        if (bound.targetObject != nullptr)
            visit(*bound.targetObject);
}

// A transform bound for position, rotation and scale is visited three times; the HasEvent test
// leaves it with one event. This needs the records to be filled already, since the objects are
// taken from them.
void AddDestroyEvents(AnimatorBoundTargets& targets)
{
    ForEachBoundObject(targets, [&](Object& object) {
        if (!object.HasEvent(&OnBoundObjectEvent, &targets))
            object.AddEvent(&OnBoundObjectEvent, &targets);
    });
}

// Float writes reach a rect transform's fields directly: marked, so its awakening announces them.
void MarkRectTransformChanged(Object* target)
{
    if (target != nullptr && target->IsDerivedFrom(ClassID(RectTransform)))
        static_cast<RectTransform*>(target)->MarkAnimatedChange(RectTransform::kAnimatedFloatWrite);
}

// Calls set with each bound record and its index, and goes on only where set returns true. A
// target is awoken when the next changed record names another one, so changes on A, A, B, A wake
// A, then B, then A. By then the first value of the next target is already written. Grouping the
// records by target keeps the number of awakenings low.
template<class Set> void ApplyBound(const BlobArray<BoundProperty>& bound, bool markRectTransforms, Set set)
{
    Object* lastChanged = nullptr;
    for (uint32_t i = 0; i < bound.count; ++i)
    {
        if (bound[i].kind == kBoundNone || !set(bound[i], i))
            continue;
        // The mark has to be there before the target is awoken, because the awakening is what acts
        // on it.
        if (markRectTransforms)
            MarkRectTransformChanged(bound[i].targetObject);
        if (bound[i].targetObject != lastChanged && lastChanged != nullptr)
            AwakeBoundTarget(*lastChanged);
        lastChanged = bound[i].targetObject;
    }
    // The last run has no following target to trigger its awakening.
    if (lastChanged != nullptr)
        AwakeBoundTarget(*lastChanged);
}
} // namespace

void CollectTransformPathHashes(Transform& root, std::vector<TransformPathEntry>& entries)
{
    // Old entries are dropped, so a vector can be used again. The entries hold plain pointers,
    // good only while the transforms live.
    entries.clear();
    entries.push_back(TransformPathEntry{0, &root});
    CollectBelow(root, kCRC32Start, true, entries);
}

AnimatorBoundTargets* BindAnimatorTargets(const AnimationSetBindings& bindings, Transform& root, bool trim,
                                          InstanceMemoryAllocator& allocator)
{
    std::vector<TransformPathEntry> entries;
    CollectTransformPathHashes(root, entries);
    // Runs parallel to the transform bindings, with null for a path not in the hierarchy. It is
    // filled before the allocations because trimming reads the transforms' values to decide how
    // many records are needed.
    std::vector<Transform*> found;
    for (const TransformBinding& binding : bindings.m_TransformBindings)
        found.push_back(FindTransform(entries, binding.m_Path));
    const uint32_t keep = trim ? TrimConstantTransformBindings(bindings, found) : bindings.m_TransformBindings.count;

    AnimatorBoundTargets* targets = AllocateRecord<AnimatorBoundTargets>(allocator);
    // The animation set must not be null here; Animator::BuildBindings tests it before binding.
    const ValueArrayConstant* dynamicValues = bindings.m_AnimationSet->m_DynamicValues;
    // The chain stops at the first failure and the later members keep their initial state.
    // DestroyAnimatorBoundTargets takes the partly made record, or null when the record itself
    // could not be made.
    const bool made = targets != nullptr && AllocateArray(targets->m_Transforms, keep, BoundTransform(), allocator) &&
                      AllocateArray(targets->m_Floats, bindings.m_FloatBindings.count, BoundProperty(), allocator) &&
                      AllocateArray(targets->m_PPtrs, bindings.m_PPtrBindings.count, BoundProperty(), allocator) &&
                      (targets->m_DefaultValues = CreateValueArray(*dynamicValues, allocator)) != nullptr;
    if (!made)
    {
        DestroyAnimatorBoundTargets(targets, allocator);
        return nullptr;
    }
    // Stays false when trimming had to keep a constant: with 5 varying bindings and keep at 7 it
    // is false, with keep at 5 it is true.
    targets->m_Trimmed = trim && keep == bindings.m_VaryingTransformCount;
    int32_t counters[4] = {};
    for (uint32_t i = 0; i < keep; ++i)
    {
        const uint32_t type = bindings.m_TransformBindings[i].m_Type;
        targets->m_Transforms[i] = BoundTransform{type, found[i]};
        // Counted before the null test, so the root indices below match the slots of the value
        // arrays even when earlier bindings found no transform.
        const int32_t index = counters[type]++;
        if (found[i] == nullptr)
            continue;
        if (found[i]->GetClassID() == ClassID(RectTransform))
            targets->m_HasRectTransform = true;
        // Any bound type sets bits 1 and 2: a lone rotation gives 3, and adding a scale gives 11.
        targets->m_TransformChangeMask |= 1 | 2 | (type == kScaleTransformBinding ? 8 : 0);
        if (found[i] == &root)
            (type == kPositionTransformBinding   ? targets->m_RootPositionIndex
             : type == kRotationTransformBinding ? targets->m_RootRotationIndex
                                                 : targets->m_RootScaleIndex) = index;
    }
    // Record i belongs to value i. A path that is not found leaves its record as allocated instead
    // of moving the later ones forward.
    for (uint32_t i = 0; i < bindings.m_FloatBindings.count; ++i)
        if (Transform* transform = FindTransform(entries, bindings.m_FloatBindings[i].path))
            BindGenericFloat(bindings.m_FloatBindings[i], *transform, targets->m_Floats[i]);
    for (uint32_t i = 0; i < bindings.m_PPtrBindings.count; ++i)
        if (Transform* transform = FindTransform(entries, bindings.m_PPtrBindings[i].path))
            BindGenericPPtr(bindings.m_PPtrBindings[i], *transform, targets->m_PPtrs[i]);
    AddDestroyEvents(*targets);

    ValueArray& defaults = *targets->m_DefaultValues;
    ReadTransformDefaults(*targets, defaults);
    // The bounds take the smaller of the two counts. A value without a bound property keeps what
    // CreateValueArray gave it.
    for (uint32_t i = 0; i < targets->m_Floats.count && i < defaults.m_FloatValues.count; ++i)
        if (targets->m_Floats[i].kind != kBoundNone)
            defaults.m_FloatValues[i] = GetBoundFloatValue(targets->m_Floats[i]);
    for (uint32_t i = 0; i < targets->m_PPtrs.count && i < defaults.m_IntValues.count; ++i)
        if (targets->m_PPtrs[i].kind != kBoundNone)
            defaults.m_IntValues[i] = GetBoundPPtrValue(targets->m_PPtrs[i]);
    return targets;
}

// The events are removed first because they carry the address of the record freed below. The
// allocator must be the one the record was made with.
void DestroyAnimatorBoundTargets(AnimatorBoundTargets* targets, InstanceMemoryAllocator& allocator)
{
    if (targets == nullptr)
        return;
    // Destroyed objects were cleared with their events: every object still named lives.
    ForEachBoundObject(*targets, [&](Object& object) { object.RemoveEvent(&OnBoundObjectEvent, targets); });
    FreeArray(targets->m_Transforms, allocator);
    FreeArray(targets->m_Floats, allocator);
    FreeArray(targets->m_PPtrs, allocator);
    DestroyValueArray(targets->m_DefaultValues, allocator);
    targets->~AnimatorBoundTargets();
    allocator.Deallocate(targets);
}

// A record beyond the end of the values reports no change, so it is neither written nor a reason
// to wake its target.
void ApplyAnimatorFloatValues(const AnimatorBoundTargets& targets, const ValueArray& values)
{
    ApplyBound(targets.m_Floats, true, [&](const BoundProperty& bound, uint32_t i) {
        return i < values.m_FloatValues.count && SetBoundFloatValue(bound, values.m_FloatValues[i]);
    });
}

// Object references travel in the int values, one slot per record. Rect transforms are not marked
// here, since the mark stands for a float write.
void ApplyAnimatorPPtrValues(const AnimatorBoundTargets& targets, const ValueArray& values)
{
    ApplyBound(targets.m_PPtrs, false, [&](const BoundProperty& bound, uint32_t i) {
        return i < values.m_IntValues.count && SetBoundPPtrValue(bound, values.m_IntValues[i]);
    });
}

// The counter advances before the root is skipped: if the root's position takes position slot 0,
// the next bound position still reads slot 1.
void WriteAnimatorTransforms(const AnimatorBoundTargets& targets, const ValueArray& values, const Transform& root)
{
    uint32_t counters[4] = {};
    for (const BoundTransform& bound : targets.m_Transforms)
    {
        const uint32_t slot = counters[bound.m_Type]++;
        const BlobArray<float4>& slots = *ValuesOfType(const_cast<ValueArray&>(values), bound.m_Type);
        if (bound.m_Transform == nullptr || bound.m_Transform == &root || slot >= slots.count)
            continue;
        WriteTransform(*bound.m_Transform, bound.m_Type, slots[slot], targets.m_HasRectTransform);
    }
}

// Reads the slots found when binding; an index of -1 means the root has no binding of that type.
// With rect transforms it has to run after WriteAnimatorTransforms, even if the root has nothing
// to write, because the final call announces the changes both functions made quietly.
void WriteAnimatorRootTransform(const AnimatorBoundTargets& targets, const ValueArray& values, Transform& root,
                                bool skipPositionAndRotation)
{
    const struct
    {
        int32_t index;
        uint32_t type;
        bool write;
    } parts[] = {{targets.m_RootPositionIndex, kPositionTransformBinding, !skipPositionAndRotation},
                 {targets.m_RootRotationIndex, kRotationTransformBinding, !skipPositionAndRotation},
                 {targets.m_RootScaleIndex, kScaleTransformBinding, true}};
    for (const auto& part : parts)
    {
        const BlobArray<float4>& slots = *ValuesOfType(const_cast<ValueArray&>(values), part.type);
        if (part.write && part.index >= 0 && uint32_t(part.index) < slots.count)
            WriteTransform(root, part.type, slots[uint32_t(part.index)], targets.m_HasRectTransform);
    }
    if (targets.m_HasRectTransform)
        root.SendTransformChangedToModifiedTransforms();
}

// Follows the same choice as WriteAnimatorRootTransform: with only a root rotation bound the
// answer is false when position and rotation are ignored, while a bound scale gives true either
// way.
bool HasRootTransformBinding(const AnimatorBoundTargets& targets, bool ignorePositionAndRotation)
{
    const bool positionOrRotation = targets.m_RootPositionIndex >= 0 || targets.m_RootRotationIndex >= 0;
    return (!ignorePositionAndRotation && positionOrRotation) || targets.m_RootScaleIndex >= 0;
}
