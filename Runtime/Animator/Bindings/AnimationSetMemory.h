#pragma once
// AnimationSetMemory: one Animator's sampling memory for the clips of its animation set. Each
// clip with a constant has a stream position (StreamedClipCache) sized for the curves the
// Animator samples of it; one output buffer holds the samples of the clip with the most such
// curves, so sampling allocates nothing per frame.
//
// Invariants: m_Caches has one entry per clip of the set; an entry without constant has no
// segments; m_Output has at least as many floats as any clip samples (SampledCurveCount).
#include <cstdint>
#include "Runtime/Animation/ClipData.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

class RuntimeAllocator;
struct AnimationSet;
struct AnimationSetClip;

struct AnimationSetMemory
{
    bool m_SkipConstantCurves = false;
    BlobArray<StreamedClipCache> m_Caches;
    BlobArray<float> m_Output;
};

// The curves sampled of a clip: its used curve count when constant curves may be skipped, else
// all of them; 0 without a constant.
uint32_t SampledCurveCount(const AnimationSetClip& clip, bool skipConstantCurves);

// Null (nothing kept) when the allocator fails.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool skipConstantCurves,
                                             RuntimeAllocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, RuntimeAllocator& allocator);
