/*
 * Makes, uses and frees the record that holds a clip's sampling cache; its segments are a second
 * allocation owned by the record.
 */
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include <algorithm>
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

ClipSamplingMemory* CreateClipSamplingMemory(const Clip& clip, uint32_t curveCount, InstanceMemoryAllocator& allocator)
{
    ClipSamplingMemory* memory = AllocateRecord<ClipSamplingMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // The cache gets a segment for each streamed curve of the clip, even when curveCount asks for
    // fewer curves than that.
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    memory->m_CurveCount = std::min(curveCount, clip.CurveCount());
    memory->m_ConstantCurveCount = clip.m_ConstantClip.data.count;
    if (!AllocateItems(memory->m_Cache.segments, streamed, StreamedCurveSegment{0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
                       allocator))
    {
        // The record is given back here, since the caller receives null and could not free it.
        allocator.Deallocate(memory);
        return nullptr;
    }
    memory->m_Cache.segmentCount = streamed;
    ResetStreamedClipCache(memory->m_Cache);
    return memory;
}

void DestroyClipSamplingMemory(ClipSamplingMemory* memory, InstanceMemoryAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The segments go first because their pointer lives in the record.
    allocator.Deallocate(memory->m_Cache.segments);
    allocator.Deallocate(memory);
}

void SampleClipWithMemory(const Clip& clip, ClipSamplingMemory& memory, float time, float* output)
{
    SampleClipCurves(clip, memory.m_Cache, time, output, memory.m_CurveCount);
}
