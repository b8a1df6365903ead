#pragma once
// Making and freeing an Animator's AnimationSetMemory (Evaluation/AnimationSet.h): per clip
// entry with a constant its sampling memory (ClipSamplingMemory.h) for the curves the Animator
// samples of it, and one output buffer for the clip with the most such curves, so sampling
// allocates nothing per frame. Entries without constant get none.
#include <cstdint>

class InstanceMemoryAllocator;
struct AnimationSet;
struct AnimationSetClip;
struct AnimationSetMemory;

// The curves sampled of a clip: its used curve count when constant curves may be skipped, else
// all of them; 0 without a constant.
uint32_t SampledCurveCount(const AnimationSetClip& clip, bool skipConstantCurves);

// Null (nothing kept) when the allocator fails.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool skipConstantCurves,
                                             InstanceMemoryAllocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, InstanceMemoryAllocator& allocator);
