/*
 * Builds and frees the buffers one Animator needs to sample the clips of its animation set.
 * Creation makes the record, then a sampling memory for each clip with a constant, then a single
 * output buffer sized by the largest curve count. A failed step hands the half-built record to the
 * destroy function, which therefore has to cope with parts that were never made.
 */
#include "Runtime/Animator/Bindings/AnimationSetMemory.h"
#include <algorithm>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

uint32_t SampledCurveCount(const AnimationSetClip& clip, bool skipConstantCurves)
{
    if (clip.m_Constant == nullptr || clip.m_Constant->m_Clip.IsNull())
        return 0;
    const uint32_t all = clip.m_Constant->m_Clip->CurveCount();
    // The used count is capped by the clip's real count: 12 used of 30 curves gives 12, 40 used of
    // 30 gives 30.
    return skipConstantCurves ? std::min(clip.m_UsedCurveCount, all) : all;
}

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool skipConstantCurves,
                                             InstanceMemoryAllocator& allocator)
{
    AnimationSetMemory* memory = AllocateRecord<AnimationSetMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // Set before the array exists, which is why the destroy function tests the array pointer
    // before it loops over this count.
    memory->m_ClipCount = set.m_ClipCount;
    bool made =
        AllocateItems(memory->m_ClipMemories, set.m_ClipCount, static_cast<ClipSamplingMemory*>(nullptr), allocator);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < set.m_ClipCount && made; ++i)
    {
        const AnimationSetClip& clip = set.m_Clips[i];
        const uint32_t count = SampledCurveCount(clip, skipConstantCurves);
        if (clip.m_Constant == nullptr || clip.m_Constant->m_Clip.IsNull())
            continue;
        // A maximum, not a sum: clips sampling 12, 30 and 7 curves need an output of 30 floats.
        largest = std::max(largest, count);
        memory->m_ClipMemories[i] = CreateClipSamplingMemory(*clip.m_Constant->m_Clip, count, allocator);
        made = memory->m_ClipMemories[i] != nullptr;
    }
    memory->m_ClipOutputCount = largest;
    made = made && AllocateItems(memory->m_ClipOutput, largest, 0.0f, allocator);
    if (!made)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, InstanceMemoryAllocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; memory->m_ClipMemories != nullptr && i < memory->m_ClipCount; ++i)
        DestroyClipSamplingMemory(memory->m_ClipMemories[i], allocator);
    allocator.Deallocate(memory->m_ClipMemories);
    allocator.Deallocate(memory->m_ClipOutput);
    memory->~AnimationSetMemory();
    allocator.Deallocate(memory);
}
