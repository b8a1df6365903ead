/*
 * Makes and frees the record of what a controller's clips animate, with every array drawn from the
 * caller's RuntimeAllocator. Creation sizes the arrays from the controller and clipCount and
 * leaves them at neutral values to be filled later; destruction walks the same ownership tree from
 * the leaves up. A failed creation goes through that same destruction, so both must agree on what
 * the set owns.
 */
#include "Runtime/Animator/Bindings/AnimationSet.h"

#include <algorithm>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/BlendTreeEvaluation.h"
#include "Runtime/Animator/Values/RuntimeRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"

uint32_t ComputeMaxBlendStates(const ControllerConstant& controller)
{
    uint32_t largest = 0;
    for (const OffsetPtr<LayerConstant>& layer : controller.m_LayerArray)
    {
        const uint32_t machineIndex = layer->m_StateMachineIndex;
        if (machineIndex == kNoControllerIndex || machineIndex >= controller.m_StateMachineArray.count)
            continue;
        const StateMachineConstant& machine = *controller.m_StateMachineArray[machineIndex];
        for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                largest = std::max(largest, BlendTreeMaxLeafCount(*tree));
    }
    // Three leaves give 6, a single leaf gives 2 and no tree at all gives 2, so the result is at
    // least 2.
    return largest == 0 ? 2 : 2 * largest;
}

AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, RuntimeAllocator& allocator)
{
    AnimationSet* set = AllocateRecord<AnimationSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->m_LayerCount = controller.m_LayerArray.count;
    const uint32_t parameterCount = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_ValueArray.count;
    const bool made =
        AllocateArray(set->m_Clips, clipCount, AnimationSetClip(), allocator) &&
        AllocateArray(set->m_ParameterCurves, parameterCount, int32_t(-1), allocator) &&
        AllocateArray(set->m_LayerMasks, set->m_LayerCount, static_cast<ValueArrayMask*>(nullptr), allocator);
    if (!made)
    {
        // The && chain stops at the first failed allocation; the set is still handed over whole so
        // that arrays already taken return to the allocator.
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    set->m_MaxBlendStates = ComputeMaxBlendStates(controller);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, RuntimeAllocator& allocator)
{
    if (set == nullptr)
        return;
    // Masks are reached through m_LayerMasks, so they go before that array; the same holds for the
    // clips' arrays. A clip's m_Constant is borrowed and not freed.
    for (ValueArrayMask* mask : set->m_LayerMasks)
        DestroyValueArrayMask(mask, allocator);
    for (AnimationSetClip& clip : set->m_Clips)
    {
        FreeArray(clip.m_FloatIndices, allocator);
        FreeArray(clip.m_IntIndices, allocator);
        FreeArray(clip.m_PositionIndices, allocator);
        FreeArray(clip.m_QuaternionIndices, allocator);
        FreeArray(clip.m_ScaleIndices, allocator);
        FreeArray(clip.m_IntegerTable, allocator);
    }
    FreeArray(set->m_Clips, allocator);
    FreeArray(set->m_ParameterCurves, allocator);
    FreeArray(set->m_LayerMasks, allocator);
    DestroyValueArrayConstant(set->m_DynamicValues, allocator);
    set->~AnimationSet();
    allocator.Deallocate(set);
}
