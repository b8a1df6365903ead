#pragma once
// AnimationSetBindings: the bindings of every clip of a controller merged into one animation
// set (Evaluation/AnimationSet.h, made by AnimationSetAllocation.h). Each distinct binding (path, attribute, class,
// script, custom type, object-reference flag) becomes one dynamic value, typed position, rotation, scale, float or
// integer (an object reference); every clip maps each dynamic value to its own curve. Transform
// bindings whose value is the same constant in every clip come after every varying transform
// binding, with their constant, so an Animator can leave them out once its transforms hold them.
//
// Invariants: m_FloatBindings and m_PPtrBindings are in slot order (entry i drives float or
// integer value i); m_TransformBindings is in binding order, the first m_VaryingTransformCount
// varying; m_ConstantValues holds 3 floats per constant position or scale binding and 4 per
// rotation, in binding order. Muscle bindings (the Animator's class, custom type 8) take no
// value but still take their curve. Everything comes from one InstanceMemoryAllocator.
#include <cstdint>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

class InstanceMemoryAllocator;
struct AnimationSet;
struct ControllerConstant;
struct SkeletonMask;
struct ValueArrayConstant;
struct ValueArrayMask;

struct TransformBinding
{
    uint32_t m_Path = 0; // path hash below the animated root
    uint32_t m_Type = kNoTransformBinding;
};

struct AnimationSetBindings
{
    BlobArray<ClipGenericBinding> m_FloatBindings;
    BlobArray<ClipGenericBinding> m_PPtrBindings;
    uint32_t m_VaryingTransformCount = 0;
    uint32_t m_ClipCount = 0;
    BlobArray<TransformBinding> m_TransformBindings;
    BlobArray<float> m_ConstantValues;
    AnimationSet* m_AnimationSet = nullptr;
};

// Merges the bindings of clips (in the controller's clip order; null for a clip reference that
// does not resolve: it takes part without bindings) into one set for the controller. Null when
// the allocator fails.
AnimationSetBindings* AnimationResolveBindings(const ControllerConstant& controller, AnimationClip* const* clips,
                                               uint32_t clipCount, InstanceMemoryAllocator& allocator);
// Which values a layer may write: every float; any other value when the layer's skeleton mask
// is empty or absent, when an entry weighing above 0 names the value's path, or for the root
// (ID 0) when any entry weighs above 0.
void BuildLayerValueMask(const ValueArrayConstant& values, const SkeletonMask* skeletonMask, ValueArrayMask& mask);
void FreeAnimationSetBindings(AnimationSetBindings* bindings, InstanceMemoryAllocator& allocator);
