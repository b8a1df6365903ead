#pragma once
// What one Animator keeps per clip slot to sample the clip: the read position in the clip's key
// stream (so forward playback reads each key once; going back restarts it), how many of the
// clip's curves it samples (all of them, or only those before the constant curves when the
// Animator reads none of those), and the clip's constant curve count. Made when the Animator
// binds its controller; the evaluation only samples with it.
#include <cstdint>
#include "Runtime/Animation/ClipData.h"

class InstanceMemoryAllocator;

struct ClipSamplingMemory
{
    StreamedClipCache m_Cache;
    uint32_t m_CurveCount = 0;         // curves sampled: at most the clip's curve count
    uint32_t m_ConstantCurveCount = 0; // the clip's curves after the streamed and dense ones
};

// Sampling memory for the first curveCount curves of the clip (at most its curve count), the
// cache at the stream's start; null, with nothing kept, when the allocator fails.
ClipSamplingMemory* CreateClipSamplingMemory(const Clip& clip, uint32_t curveCount, InstanceMemoryAllocator& allocator);
void DestroyClipSamplingMemory(ClipSamplingMemory* memory, InstanceMemoryAllocator& allocator);

// The memory's curves at the clip time into output (m_CurveCount floats).
void SampleClipWithMemory(const Clip& clip, ClipSamplingMemory& memory, float time, float* output);
