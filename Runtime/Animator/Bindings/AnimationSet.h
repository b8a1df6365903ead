#pragma once
// AnimationSet: what one controller's clips animate, as the evaluation reads it. The dynamic
// values (a ValueArrayConstant) are the union of every value any clip of the controller
// animates; each clip entry maps every dynamic value of a type to the clip's first curve of that
// value (-1 where the clip does not animate it); each layer has a mask of the dynamic values it
// may write; controller parameters driven by a clip curve know the float value that drives
// them. AnimationResolveBindings (AnimationSetBindings.h) fills it.
//
// Invariants: a clip entry's five index arrays hold exactly as many entries as the dynamic
// values have of that type (or none, for a clip that takes part without bindings); every index
// that is not -1 lies below the entry's curve count; the layer-mask array has one entry per
// layer. Every record comes from one RuntimeAllocator and DestroyAnimationSet returns it there.
#include <cstdint>
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

class RuntimeAllocator;
struct ClipMuscleConstant;
struct ControllerConstant;
struct ValueArrayConstant;
struct ValueArrayMask;

struct AnimationSetClip
{
    const ClipMuscleConstant* m_Constant = nullptr; // null when the clip reference does not resolve
    int32_t m_ClipIndex = -1;                       // in the controller's clip list
    uint32_t m_CurveCount = 0;                      // every curve of the clip's constant
    uint32_t m_UsedCurveCount = 0;                  // the curves sampled when constant curves may be skipped
    BlobArray<int16_t> m_PositionIndices;           // first of 3 curves (x, y, z)
    BlobArray<int16_t> m_QuaternionIndices;         // first of 4 curves (x, y, z, w)
    BlobArray<int16_t> m_ScaleIndices;              // first of 3 curves
    BlobArray<int16_t> m_FloatIndices;
    BlobArray<int16_t> m_IntIndices;
    BlobArray<int32_t> m_IntegerTable; // instance IDs that integer curves address by their value
};

struct AnimationSet
{
    uint32_t m_MaxBlendStates = 2; // twice the largest leaf count of any state's blend tree
    uint32_t m_LayerCount = 0;
    BlobArray<AnimationSetClip> m_Clips;
    BlobArray<int32_t> m_ParameterCurves; // per controller parameter, its driving float value or -1
    ValueArrayConstant* m_DynamicValues = nullptr;
    BlobArray<ValueArrayMask*> m_LayerMasks; // per layer, null until filled
    int32_t m_GravityWeightIndex = -1;       // float slot of "GravityWeight"
    int32_t m_IntegerStride = -1;            // bytes per integer table entry once filled (4)
    bool m_HasRootMotion = false;            // a clip carries motion curves
};

// The set for the controller's layers and clipCount clips, with the values above; null (nothing
// kept) when the allocator fails.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount, RuntimeAllocator& allocator);
// Frees the masks, every clip's arrays, the clip array, the parameter curves, the dynamic values
// and the set; nothing for null.
void DestroyAnimationSet(AnimationSet* set, RuntimeAllocator& allocator);

// The largest leaf count of any blend tree of any state of a layer's state machine, doubled; 2
// when every state plays at most a single clip (or none).
uint32_t ComputeMaxBlendStates(const ControllerConstant& controller);
