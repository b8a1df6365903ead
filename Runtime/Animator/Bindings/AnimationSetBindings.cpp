/*
 * Merges the bindings of several clips into one list of typed values and gives each clip a map
 * from those values to its own curves. AnimationResolveBindings drives the work: it gathers the
 * distinct bindings in an ordered map, marks each as constant or varying, numbers them per value
 * type, and then fills the lists, clip entries, layer masks and parameter links. The order chosen
 * in OrderNodes fixes the slot numbers, so later steps must walk the bindings in that same order.
 * A failed allocation frees all that was taken and yields null.
 */
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Bindings/AnimationSetAllocation.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;
constexpr int kMotionCurveCount = 7; // "MotionT.x" to "MotionQ.w" lead the muscle index table

// Transform bindings first (by attribute, then path); the rest by class, reference flag, custom
// type, path, script and attribute.
struct CompareSetBindings
{
    // Serves as the map's key order, so two bindings of which neither sorts before the other share
    // one node. For transforms only attribute and path count: the same pair with another script or
    // custom type is still the same value.
    bool operator()(const ClipGenericBinding& a, const ClipGenericBinding& b) const
    {
        if (a.classID == kTransformClassID && b.classID == kTransformClassID)
        {
            if (a.attribute != b.attribute)
                return a.attribute < b.attribute;
            return a.path < b.path;
        }
        const int classA = a.classID == kTransformClassID ? -1 : int(a.classID);
        const int classB = b.classID == kTransformClassID ? -1 : int(b.classID);
        if (classA != classB)
            return classA < classB;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// A node moves from new to constant or varying, and from constant to varying, but never back: one
// clip that varies the value settles it for the whole set.
enum NodeState
{
    kNewNode = 0,
    kConstantNode = 2,
    kVaryingNode = 3,
};

struct SetNode
{
    NodeState state = kNewNode;
    uint32_t type = kUnsetValueType;
    // Counts within the node's own value type, not across the set; stays -1 for a binding that
    // takes no value, such as a muscle binding.
    int32_t slot = -1;
    uint32_t constants[4] = {}; // the constant's floats as bits
};

using SetNodes = std::map<ClipGenericBinding, SetNode, CompareSetBindings>;

// The clip's constant and binding table, or nulls when it takes part without bindings.
struct ClipSource
{
    const ClipMuscleConstant* constant = nullptr;
    const Clip* clip = nullptr;
    const std::vector<ClipGenericBinding>* bindings = nullptr;
    const std::vector<PPtr<Object>>* references = nullptr; // what integer curves address
};

// The result borrows pointers into the clip, so the clip must stay alive and unchanged while the
// bindings are resolved. A muscle constant without curve data gives a source with constant set and
// bindings null.
ClipSource SourceOf(AnimationClip* clip)
{
    ClipSource source;
    if (clip == nullptr || clip->GetMuscleClip() == nullptr)
        return source;
    source.constant = clip->GetMuscleClip();
    source.clip = source.constant->m_Clip.Get();
    if (source.clip != nullptr)
    {
        source.bindings = &clip->GetBindingConstant().genericBindings;
        source.references = &clip->GetBindingConstant().pptrCurveMapping;
    }
    return source;
}

void CollectSetBindingNodes(const std::vector<ClipSource>& sources, SetNodes& nodes)
{
    for (const ClipSource& source : sources)
    {
        if (source.bindings == nullptr)
            continue;
        const Clip& clip = *source.clip;
        // Curves are numbered streamed first, then dense, then constant. With 10 streamed and 4
        // dense curves the first constant curve is 14, and a position binding starting there reads
        // constant data 0 to 2.
        const uint32_t firstConstant = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
        const uint64_t curveCount = clip.CurveCount();
        uint64_t curve = 0;
        for (const ClipGenericBinding& binding : *source.bindings)
        {
            SetNode& node = nodes[binding];
            const uint32_t count = TransformBindingValueCount(binding);
            // A transform binding whose curves are all constant curves of the clip keeps its
            // value while every clip holds the same one.
            const bool constant = binding.classID == kTransformClassID && curve >= firstConstant &&
                                  curve + count <= curveCount && node.state != kVaryingNode;
            if (!constant)
            {
                node.state = kVaryingNode;
            }
            else
            {
                uint32_t values[4] = {};
                memcpy(values, &clip.m_ConstantClip.data[uint32_t(curve - firstConstant)], count * sizeof(float));
                // Only clips that carry the binding are compared; a clip without it leaves a
                // constant node constant.
                if (node.state == kNewNode)
                {
                    memcpy(node.constants, values, sizeof(values));
                    node.state = kConstantNode;
                }
                else if (memcmp(node.constants, values, sizeof(values)) != 0)
                {
                    // The comparison is on bits: 0.0 and -0.0 count as different values, while
                    // identical NaN patterns count as the same.
                    node.state = kVaryingNode;
                }
            }
            // Advances for constant and varying bindings alike, since a binding's first curve is
            // the sum of the widths before it: after a position and a rotation the third binding
            // starts at 7.
            curve += count;
        }
    }
}

uint32_t ValueTypeOf(const ClipGenericBinding& binding)
{
    if (binding.classID == kTransformClassID)
    {
        switch (binding.attribute)
        {
            case kPositionTransformBinding: return kPositionValueType;
            case kRotationTransformBinding: return kQuaternionValueType;
            case kScaleTransformBinding: return kScaleValueType;
            default: return kUnsetValueType;
        }
    }
    if (binding.isPPtrCurve)
        return kIntValueType;
    return IsMuscleBinding(binding) ? kUnsetValueType : kFloatValueType;
}

// The varying nodes in set order, then the constant ones.
std::vector<SetNodes::value_type*> OrderNodes(SetNodes& nodes)
{
    // Map order puts transforms first, so the varying group runs transforms, then the other
    // classes. The second group holds transforms only, because no other class can become constant.
    // Within each type the varying values therefore get the lower slots.
    std::vector<SetNodes::value_type*> order;
    for (SetNodes::value_type& entry : nodes)
        if (entry.second.state == kVaryingNode)
            order.push_back(&entry);
    for (SetNodes::value_type& entry : nodes)
        if (entry.second.state != kVaryingNode)
            order.push_back(&entry);
    return order;
}

struct TypeCounts
{
    uint32_t position = 0, quaternion = 0, scale = 0, floats = 0, ints = 0;

    uint32_t* Of(uint32_t type)
    {
        switch (type)
        {
            case kPositionValueType: return &position;
            case kQuaternionValueType: return &quaternion;
            case kScaleValueType: return &scale;
            case kFloatValueType: return &floats;
            case kIntValueType: return &ints;
            default: return nullptr;
        }
    }
};

// One clip's index maps and curve counts; false when the allocator fails (what was taken is in
// the entry, for DestroyAnimationSet).
bool FillClip(AnimationSetClip& entry, const ClipSource& source, const SetNodes& nodes, TypeCounts counts,
              InstanceMemoryAllocator& allocator)
{
    // Borrowed from the clip and not freed with the set, so the clip's constant must outlive the
    // set's use of it.
    entry.m_Constant = source.constant;
    if (source.bindings == nullptr)
        return true;
    const uint64_t curveCount = source.clip->CurveCount();
    int16_t* indices[5] = {};
    const uint32_t sizes[5] = {counts.position, counts.quaternion, counts.scale, counts.floats, counts.ints};
    bool made = true;
    for (int type = 0; type < 5 && made; ++type)
        made = AllocateItems(indices[type], sizes[type], int16_t(-1), allocator);
    // Stored even after a failure, so that DestroyAnimationSet can free the arrays already taken;
    // the ones not reached stay null.
    entry.m_PositionIndices = indices[0];
    entry.m_RotationIndices = indices[1];
    entry.m_ScaleIndices = indices[2];
    entry.m_FloatIndices = indices[3];
    entry.m_IntegerIndices = indices[4];
    if (!made)
        return false;

    uint64_t curve = 0;
    uint64_t used = 0;
    for (const ClipGenericBinding& binding : *source.bindings)
    {
        // The lookup cannot miss as long as nodes was collected from these same sources; the
        // result is dereferenced without a check.
        const SetNode& node = nodes.find(binding)->second;
        const uint32_t count = TransformBindingValueCount(binding);
        const int type = node.type == kPositionValueType     ? 0
                         : node.type == kQuaternionValueType ? 1
                         : node.type == kScaleValueType      ? 2
                         : node.type == kFloatValueType      ? 3
                         : node.type == kIntValueType        ? 4
                                                             : -1;
        // Curves past the clip's data, or beyond what a 16-bit index reaches, animate nothing.
        if (type >= 0 && node.slot >= 0 && curve + count <= curveCount && curve <= INT16_MAX)
            indices[type][node.slot] = int16_t(curve);
        // Bindings without a slot still move the curve number on; skipping a muscle here would
        // shift the index of every binding after it.
        curve += count;
        // Ends up just past the last varying binding. With a varying position at curves 0 to 2, a
        // constant rotation at 3 to 6 and nothing after, used is 3 and the rotation need not be
        // sampled.
        if (node.state == kVaryingNode)
            used = curve;
    }
    // Curves named in the index array count as used whatever the bindings say: an index of 13
    // raises used to at least 14.
    for (int32_t index : source.constant->m_IndexArray)
        if (index >= 0)
            used = std::max<uint64_t>(used, uint64_t(index) + 1);
    entry.m_UsedCurveCount = uint32_t(std::min<uint64_t>(used, curveCount));

    const uint32_t referenceCount = uint32_t(source.references->size());
    int32_t* table = nullptr;
    if (!AllocateItems(table, referenceCount, int32_t(0), allocator))
        return false;
    for (uint32_t i = 0; i < referenceCount; ++i)
        table[i] = (*source.references)[i].GetInstanceID();
    entry.m_IntegerTable = table;
    entry.m_IntegerTableCount = referenceCount;
    return true;
}

// The dynamic values: floats, then object references, then transform values, each typed entry
// with its slot.
ValueArrayConstant* BuildValueArrayConstant(const AnimationSetBindings& bindings, InstanceMemoryAllocator& allocator)
{
    const uint32_t total =
        bindings.m_FloatBindings.count + bindings.m_PPtrBindings.count + bindings.m_TransformBindings.count;
    ValueArrayConstant* constant = CreateValueArrayConstant(kUnsetValueType, total, allocator);
    if (constant == nullptr)
        return nullptr;
    // The entry number runs across all types, while the slot in each value's last field restarts
    // per type. With 2 floats, 1 reference and 1 position, the position is entry 3 but position
    // slot 0.
    uint32_t entry = 0;
    for (uint32_t i = 0; i < bindings.m_FloatBindings.count; ++i)
        constant->m_ValueArray[entry++] = ValueConstant{bindings.m_FloatBindings[i].attribute, 0, kFloatValueType, i};
    for (uint32_t i = 0; i < bindings.m_PPtrBindings.count; ++i)
        constant->m_ValueArray[entry++] = ValueConstant{bindings.m_PPtrBindings[i].attribute, 0, kIntValueType, i};
    // Recounts the slots instead of reading the nodes; the two agree because m_TransformBindings
    // was filled in the order in which the slots were given out.
    TypeCounts counts;
    for (const TransformBinding& binding : bindings.m_TransformBindings)
    {
        const uint32_t type = binding.m_Type == kPositionTransformBinding   ? kPositionValueType
                              : binding.m_Type == kRotationTransformBinding ? kQuaternionValueType
                                                                            : kScaleValueType;
        constant->m_ValueArray[entry++] = ValueConstant{binding.m_Path, 0, type, (*counts.Of(type))++};
    }
    return constant;
}
} // namespace

void BuildLayerValueMask(const ValueArrayConstant& values, const SkeletonMask* skeletonMask, ValueArrayMask& mask)
{
    const uint32_t maskCount = skeletonMask == nullptr ? 0 : skeletonMask->m_Data.count;
    bool anyWeighted = false;
    for (uint32_t i = 0; i < maskCount; ++i)
        anyWeighted = anyWeighted || skeletonMask->m_Data[i].m_Weight > 0.0f;
    for (const ValueConstant& value : values.m_ValueArray)
    {
        BlobArray<bool>* flags = value.m_Type == kFloatValueType        ? &mask.m_FloatValues
                                 : value.m_Type == kIntValueType        ? &mask.m_IntValues
                                 : value.m_Type == kPositionValueType   ? &mask.m_PositionValues
                                 : value.m_Type == kQuaternionValueType ? &mask.m_QuaternionValues
                                 : value.m_Type == kScaleValueType      ? &mask.m_ScaleValues
                                                                        : nullptr;
        if (flags == nullptr || value.m_Index >= flags->count)
            continue;
        // Floats pass whatever the mask says. With entry A at weight 0 and entry B at weight 1,
        // transform values at path B and at the root pass and those at A do not; with every weight
        // 0 only the floats remain.
        bool enabled = value.m_Type == kFloatValueType || maskCount == 0 || (value.m_ID == 0 && anyWeighted);
        for (uint32_t i = 0; i < maskCount && !enabled; ++i)
            enabled = skeletonMask->m_Data[i].m_Weight > 0.0f && skeletonMask->m_Data[i].m_PathHash == value.m_ID;
        (*flags)[value.m_Index] = enabled;
    }
}

AnimationSetBindings* AnimationResolveBindings(const ControllerConstant& controller, AnimationClip* const* clips,
                                               uint32_t clipCount, InstanceMemoryAllocator& allocator)
{
    std::vector<ClipSource> sources(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
        sources[i] = SourceOf(clips[i]);
    SetNodes nodes;
    // Has to see every clip before any slot is given out, because the last clip can still turn a
    // constant node into a varying one.
    CollectSetBindingNodes(sources, nodes);

    // Types and slots in order; the lists follow the same order.
    const std::vector<SetNodes::value_type*> order = OrderNodes(nodes);
    TypeCounts counts;
    uint32_t transformCount = 0, varyingTransformCount = 0, constantFloatCount = 0;
    for (SetNodes::value_type* entry : order)
    {
        SetNode& node = entry->second;
        node.type = ValueTypeOf(entry->first);
        uint32_t* counter = counts.Of(node.type);
        node.slot = counter == nullptr ? -1 : int32_t((*counter)++);
        if (entry->first.classID == kTransformClassID && counter != nullptr)
        {
            ++transformCount;
            // Varying nodes come first, so the last assignment here leaves the number of varying
            // transforms, which is also the list index of the first constant one.
            if (node.state == kVaryingNode)
                varyingTransformCount = transformCount;
            else
                constantFloatCount += TransformBindingValueCount(entry->first);
        }
    }

    AnimationSetBindings* bindings = AllocateRecord<AnimationSetBindings>(allocator);
    if (bindings == nullptr)
        return nullptr;
    bindings->m_ClipCount = clipCount;
    bindings->m_VaryingTransformCount = varyingTransformCount;
    bindings->m_AnimationSet = CreateAnimationSet(controller, clipCount, allocator);
    bool made = bindings->m_AnimationSet != nullptr &&
                AllocateArray(bindings->m_FloatBindings, counts.floats, ClipGenericBinding(), allocator) &&
                AllocateArray(bindings->m_PPtrBindings, counts.ints, ClipGenericBinding(), allocator) &&
                AllocateArray(bindings->m_TransformBindings, transformCount, TransformBinding(), allocator) &&
                AllocateArray(bindings->m_ConstantValues, constantFloatCount, 0.0f, allocator);
    if (!made)
    {
        FreeAnimationSetBindings(bindings, allocator);
        return nullptr;
    }

    // Second walk over the same order: floats and references land at their slots, while transforms
    // are appended, so the varying ones lead and the packed constants follow in step with their
    // bindings.
    uint32_t transform = 0, constantFloat = 0;
    for (SetNodes::value_type* entry : order)
    {
        const ClipGenericBinding& binding = entry->first;
        const SetNode& node = entry->second;
        if (node.type == kFloatValueType)
            bindings->m_FloatBindings[uint32_t(node.slot)] = binding;
        else if (node.type == kIntValueType)
            bindings->m_PPtrBindings[uint32_t(node.slot)] = binding;
        else if (node.slot >= 0)
        {
            bindings->m_TransformBindings[transform++] = TransformBinding{binding.path, binding.attribute};
            if (node.state != kVaryingNode)
                for (uint32_t k = 0; k < TransformBindingValueCount(binding); ++k)
                    memcpy(&bindings->m_ConstantValues[constantFloat++], &node.constants[k], sizeof(float));
        }
    }

    AnimationSet& set = *bindings->m_AnimationSet;
    for (uint32_t i = 0; i < clipCount && made; ++i)
    {
        AnimationSetClip& entry = AnimationSetClipToFill(set, i);
        made = FillClip(entry, sources[i], nodes, counts, allocator);
        entry.m_ClipIndex = i;
        // Motion curves, or a humanoid clip's body curves (the seven after them), move the root.
        if (sources[i].constant != nullptr)
            for (int motion = 0; motion < 2 * kMotionCurveCount; ++motion)
                set.m_HasRootMotion = set.m_HasRootMotion || sources[i].constant->m_IndexArray[motion] != -1;
    }
    // Null stands for an earlier clip failure as well as a failure here, so the one test that
    // follows catches both.
    ValueArrayConstant* dynamicValues = made ? BuildValueArrayConstant(*bindings, allocator) : nullptr;
    set.m_DynamicValues = dynamicValues;
    made = dynamicValues != nullptr;
    const ValueArrayMask** masks = const_cast<const ValueArrayMask**>(set.m_LayerMasks);
    for (uint32_t layer = 0; layer < set.m_LayerCount && made; ++layer)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*dynamicValues, allocator);
        // Stored before the test so that the set owns the mask at once; layers not reached keep
        // their null.
        masks[layer] = mask;
        made = mask != nullptr;
        if (made)
            BuildLayerValueMask(*dynamicValues, controller.m_LayerArray[layer]->m_SkeletonMask.Get(), *mask);
    }
    if (!made)
    {
        FreeAnimationSetBindings(bindings, allocator);
        return nullptr;
    }

    // A parameter driven by a curve reads the float's entry (the floats lead the dynamic values,
    // so entry and slot agree).
    int32_t* parameterCurves = const_cast<int32_t*>(set.m_ParameterCurves);
    for (uint32_t slot = 0; slot < bindings->m_FloatBindings.count; ++slot)
    {
        const ClipGenericBinding& binding = bindings->m_FloatBindings[slot];
        // Only floats of the Animator's class can drive a parameter, matched by attribute. When
        // several slots resolve to the same parameter, the last one stays.
        if (binding.classID != kAnimatorClassID)
            continue;
        const int32_t parameter = FindValueIndex(controller.m_Values.Get(), binding.attribute);
        if (parameter >= 0 && uint32_t(parameter) < set.m_ParameterCount)
            parameterCurves[parameter] = int32_t(slot);
    }
    const int32_t gravity = FindValueIndex(dynamicValues, ComputeCRC32("GravityWeight"));
    // Floats are listed under an attribute and transforms under a path hash, so a matching ID must
    // also be of float type before its slot is kept; otherwise the index stays as the set was
    // created.
    if (gravity >= 0 && dynamicValues->m_ValueArray[uint32_t(gravity)].m_Type == kFloatValueType)
        set.m_GravityWeightIndex = int32_t(dynamicValues->m_ValueArray[uint32_t(gravity)].m_Index);
    return bindings;
}

void FreeAnimationSetBindings(AnimationSetBindings* bindings, InstanceMemoryAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    FreeArray(bindings->m_FloatBindings, allocator);
    FreeArray(bindings->m_PPtrBindings, allocator);
    FreeArray(bindings->m_TransformBindings, allocator);
    FreeArray(bindings->m_ConstantValues, allocator);
    // The bindings own the set, so it must not be destroyed separately. It can be null after a
    // failed creation, which DestroyAnimationSet accepts.
    DestroyAnimationSet(bindings->m_AnimationSet, allocator);
    bindings->~AnimationSetBindings();
    allocator.Deallocate(bindings);
}
