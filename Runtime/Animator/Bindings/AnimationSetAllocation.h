#pragma once
// Making and freeing a controller's AnimationSet (Evaluation/AnimationSet.h) through a
// InstanceMemoryAllocator. The set's arrays are read-only to the evaluation; the creator
// (AnimationResolveBindings) fills them and DestroyAnimationSet returns them to the allocator.
//
// A new set has: twice the largest leaf count of any blend tree of any state of a layer's state
// machine as its blend-state capacity (2 when every state plays at most one clip); the
// controller's layer count with one null mask each; clipCount clip entries without constant,
// clip index or index arrays; one parameter curve per controller parameter, all -1; no dynamic
// values, no gravity weight, no root motion.
#include <cstdint>

class InstanceMemoryAllocator;
struct AnimationSet;
struct AnimationSetClip;
struct ControllerConstant;

// Null (nothing kept) when the allocator fails.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 InstanceMemoryAllocator& allocator);
// Frees the masks, every clip's arrays, the clip array, the parameter curves, the dynamic values
// and the set; nothing for null.
void DestroyAnimationSet(AnimationSet* set, InstanceMemoryAllocator& allocator);

uint32_t ComputeMaxBlendStates(const ControllerConstant& controller);

// The creator's writable view of entry i of a set it made.
AnimationSetClip& AnimationSetClipToFill(AnimationSet& set, uint32_t index);
