#include "Runtime/Animator/Bindings/AnimationSetMemory.h"

#include <algorithm>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Bindings/AnimationSet.h"
#include "Runtime/Animator/Values/RuntimeRecords.h"

uint32_t SampledCurveCount(const AnimationSetClip& clip, bool skipConstantCurves)
{
    if (clip.m_Constant == nullptr || clip.m_Constant->m_Clip.IsNull())
        return 0;
    return skipConstantCurves ? clip.m_UsedCurveCount : clip.m_Constant->m_Clip->CurveCount();
}

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool skipConstantCurves,
                                             RuntimeAllocator& allocator)
{
    AnimationSetMemory* memory = AllocateRecord<AnimationSetMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_SkipConstantCurves = skipConstantCurves;
    bool made = AllocateArray(memory->m_Caches, set.m_Clips.count, StreamedClipCache(), allocator);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < set.m_Clips.count && made; ++i)
    {
        const AnimationSetClip& clip = set.m_Clips[i];
        const uint32_t count = SampledCurveCount(clip, skipConstantCurves);
        largest = std::max(largest, count);
        if (count == 0)
            continue;
        // Streamed curves lead the clip's curves: only those among the sampled ones keep a segment.
        StreamedClipCache& cache = memory->m_Caches[i];
        const uint32_t segments = std::min(count, clip.m_Constant->m_Clip->m_StreamedClip.curveCount);
        if (segments != 0)
        {
            cache.segments = static_cast<StreamedCurveSegment*>(
                allocator.Allocate(sizeof(StreamedCurveSegment) * segments, alignof(StreamedCurveSegment)));
            made = cache.segments != nullptr;
            if (made)
                std::fill(cache.segments, cache.segments + segments,
                          StreamedCurveSegment{0.0f, {0.0f, 0.0f, 0.0f, 0.0f}});
            cache.segmentCount = made ? segments : 0;
        }
        ResetStreamedClipCache(cache);
    }
    made = made && AllocateArray(memory->m_Output, largest, 0.0f, allocator);
    if (!made)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, RuntimeAllocator& allocator)
{
    if (memory == nullptr)
        return;
    for (StreamedClipCache& cache : memory->m_Caches)
        allocator.Deallocate(cache.segments);
    FreeArray(memory->m_Caches, allocator);
    FreeArray(memory->m_Output, allocator);
    memory->~AnimationSetMemory();
    allocator.Deallocate(memory);
}
