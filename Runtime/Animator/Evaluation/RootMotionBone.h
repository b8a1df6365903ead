#pragma once
// A generic avatar's root-motion bone: the clip's motion is taken from the bone's curves (the
// bone's transform relative to the avatar root, laid on the ground as root curves are), and the
// bone's values are re-expressed relative to that motion, so that the bone keeps its place in
// the world while the motion moves the root: it walks in place below a root that carries it.
//
// The chain is bound per Animator: the nodes from below the avatar root down to the bone,
// parents first, each with its position, rotation and scale slot among the dynamic values (-1
// for a part no value carries) and its rest transform, which a part without a slot takes. A
// chain of no nodes (the bone is the avatar root) moves nothing and rebases nothing.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

struct AnimationSetClip;
struct ClipMotionInput;
struct ClipSamplingMemory;
struct MotionOutput;
struct ValueArray;

struct RootMotionBoneNode
{
    int32_t m_Slots[3] = {-1, -1, -1}; // position, rotation, scale slot among the dynamic values
    xform m_Rest;
};

struct RootMotionBoneChain
{
    RootMotionBoneNode* m_Nodes = nullptr; // parents first; the last is the bone
    uint32_t m_Count = 0;
};

// The clip's motion from the bone: its transform (scale 1) at the clip's start, stop, previous
// and current time, laid on the ground with the clip's switches, the displacement and its
// velocities over the frame. A part the clip does not animate takes the defaults' value (its
// rest transform without a slot). Reads the clip's key stream at the previous time, then the
// current one.
void RootMotionBoneClipMotion(const RootMotionBoneChain& chain, const AnimationSetClip& clip,
                              const ValueArray& defaults, const ClipMotionInput& input, MotionOutput& output,
                              ClipSamplingMemory& memory);

// The bone's values re-expressed below the motion transform: with A its parents' transform and
// G = A ∘ bone, the bone becomes (motion ∘ A)⁻¹ ∘ G; only the parts with a slot are written.
void RebaseRootMotionBoneValues(const RootMotionBoneChain& chain, const xform& motion, ValueArray& values);
// The clip's values rebased on its motion transform, and, when given, its start and stop values
// on its motion at the start and stop.
void RebaseRootMotionBoneForClip(const RootMotionBoneChain& chain, const MotionOutput& motion, ValueArray& values,
                                 ValueArray* startValues, ValueArray* stopValues);
