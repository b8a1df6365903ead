/*
 * Allocates the set that the evaluation reads through const pointers, and takes it apart again.
 * Creation records the counts first, builds each array through a local writable pointer and then
 * stores it in the set; the creator writes clip entries afterwards through a cast that lifts the
 * const. Freeing relies on the stored counts, so they must keep matching the arrays until the set
 * is destroyed.
 */
#include "Runtime/Animator/Bindings/AnimationSetAllocation.h"
#include <algorithm>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/BlendTreeEvaluation.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// The arrays are the set creator's own: released through the pointers the evaluation reads.
template<class T> void Free(const T* items, InstanceMemoryAllocator& allocator)
{
    allocator.Deallocate(const_cast<T*>(items));
}
} // namespace

uint32_t ComputeMaxBlendStates(const ControllerConstant& controller)
{
    uint32_t largest = 0;
    for (const OffsetPtr<LayerConstant>& layer : controller.m_LayerArray)
    {
        const uint32_t machineIndex = layer->m_StateMachineIndex;
        // A layer without a state machine adds nothing, and the range test keeps a stray index
        // from reaching past the machine array.
        if (machineIndex == kNoControllerIndex || machineIndex >= controller.m_StateMachineArray.count)
            continue;
        const StateMachineConstant& machine = *controller.m_StateMachineArray[machineIndex];
        for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                largest = std::max(largest, BlendTreeMaxLeafCount(*tree));
    }
    return largest == 0 ? 2 : 2 * largest;
}

AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 InstanceMemoryAllocator& allocator)
{
    AnimationSet* set = AllocateRecord<AnimationSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->m_LayerCount = controller.m_LayerArray.count;
    set->m_ClipCount = clipCount;
    set->m_ParameterCount = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_ValueArray.count;
    AnimationSetClip* clips = nullptr;
    int32_t* parameterCurves = nullptr;
    const ValueArrayMask** masks = nullptr;
    const bool made = AllocateItems(clips, clipCount, AnimationSetClip(), allocator) &&
                      AllocateItems(parameterCurves, set->m_ParameterCount, int32_t(-1), allocator) &&
                      AllocateItems(masks, set->m_LayerCount, static_cast<const ValueArrayMask*>(nullptr), allocator);
    // The pointers are stored before the result is checked, because DestroyAnimationSet frees only
    // what the set points to; an array left in a local would leak on failure.
    set->m_Clips = clips;
    set->m_ParameterCurves = parameterCurves;
    set->m_LayerMasks = masks;
    if (!made)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    set->m_MaxBlendStates = ComputeMaxBlendStates(controller);
    return set;
}

AnimationSetClip& AnimationSetClipToFill(AnimationSet& set, uint32_t index)
{
    // The entries were allocated as writable objects in CreateAnimationSet, so the cast is legal;
    // index is not checked and must be below m_ClipCount.
    return const_cast<AnimationSetClip&>(set.m_Clips[index]);
}

void DestroyAnimationSet(AnimationSet* set, InstanceMemoryAllocator& allocator)
{
    if (set == nullptr)
        return;
    // After a failed creation the count can be above 0 while the array is null, hence the pointer
    // test in both loops.
    for (uint32_t i = 0; set->m_LayerMasks != nullptr && i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(const_cast<ValueArrayMask*>(set->m_LayerMasks[i]), allocator);
    for (uint32_t i = 0; set->m_Clips != nullptr && i < set->m_ClipCount; ++i)
    {
        const AnimationSetClip& clip = set->m_Clips[i];
        Free(clip.m_PositionIndices, allocator);
        Free(clip.m_RotationIndices, allocator);
        Free(clip.m_ScaleIndices, allocator);
        Free(clip.m_FloatIndices, allocator);
        Free(clip.m_IntegerIndices, allocator);
        Free(clip.m_IntegerTable, allocator);
    }
    // Must follow the loop, since the entries hold the pointers to their index arrays.
    Free(set->m_Clips, allocator);
    Free(set->m_ParameterCurves, allocator);
    Free(set->m_LayerMasks, allocator);
    DestroyValueArrayConstant(const_cast<ValueArrayConstant*>(set->m_DynamicValues), allocator);
    set->~AnimationSet();
    allocator.Deallocate(set);
}
