/*
 * Derives a clip's root motion from one bone's curves and takes that motion back out of the bone's
 * values. For the motion, the chain is multiplied out at the clip's start, stop, previous and
 * current time, and the four transforms go to ClipMotionFromTransforms. The rebase functions read
 * the motion transforms from a MotionOutput and rewrite the bone's slots in the value arrays. The
 * motion must therefore be computed before the values are rebased on it.
 */
#include "Runtime/Animator/Evaluation/RootMotionBone.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ClipMotion.h"
#include "Runtime/Animator/Evaluation/ClipMotionSteps.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// Curves per part, in the part order 0 position, 1 rotation, 2 scale that m_Slots and the Part
// helpers share.
constexpr int kPartCurves[3] = {3, 4, 3}; // position, rotation, scale

const BlobArray<float4>& PartValues(const ValueArray& values, int part)
{
    return part == 0 ? values.m_PositionValues : part == 1 ? values.m_QuaternionValues : values.m_ScaleValues;
}

BlobArray<float4>& PartValues(ValueArray& values, int part)
{
    return part == 0 ? values.m_PositionValues : part == 1 ? values.m_QuaternionValues : values.m_ScaleValues;
}

const int16_t* PartIndices(const AnimationSetClip& clip, int part)
{
    return part == 0 ? clip.m_PositionIndices : part == 1 ? clip.m_RotationIndices : clip.m_ScaleIndices;
}

float4& PartOf(xform& x, int part) { return part == 0 ? x.t : part == 1 ? x.q : x.s; }
const float4& PartOf(const xform& x, int part) { return part == 0 ? x.t : part == 1 ? x.q : x.s; }

// One part's value from the values, or the rest transform's when it has no slot.
float4 ValuePart(const RootMotionBoneNode& node, const ValueArray& values, int part)
{
    const int32_t slot = node.m_Slots[part];
    const BlobArray<float4>& array = PartValues(values, part);
    // The count check also covers value arrays shorter than the chain's slots; the node then falls
    // back to its rest transform.
    if (slot >= 0 && uint32_t(slot) < array.count)
        return array[uint32_t(slot)];
    return PartOf(node.m_Rest, part);
}

xform NodeFromValues(const RootMotionBoneNode& node, const ValueArray& values)
{
    xform x;
    for (int part = 0; part < 3; ++part)
        PartOf(x, part) = ValuePart(node, values, part);
    return x;
}

// Where one of the clip's curves is read.
struct CurveReader
{
    const AnimationSetClip& clip;
    ClipSamplingMemory& memory;
    CurvePlace place;
    float time;

    // The first curve of the part's value when all its curves lie in what the clip samples.
    int32_t FirstCurve(int32_t slot, int part) const
    {
        const int16_t* indices = PartIndices(clip, part);
        if (slot < 0 || indices == nullptr)
            return -1;
        const int32_t first = indices[slot];
        // Sampled curves are bounded by m_CurveCount, start and stop values by the delta array.
        // The whole part must fit: a rotation starting at curve 5 needs a limit of at least 9,
        // otherwise the part counts as not animated.
        const uint32_t limit =
            place == CurvePlace::Time ? memory.m_CurveCount : clip.m_Constant->m_ValueArrayDelta.count;
        return first >= 0 && uint32_t(first + kPartCurves[part]) <= limit ? first : -1;
    }

    float Read(uint32_t curve) const
    {
        if (place == CurvePlace::Time)
            return SampleClipCurve(*clip.m_Constant->m_Clip, memory.m_Cache, curve, time);
        const ValueDelta& delta = clip.m_Constant->m_ValueArrayDelta[curve];
        return place == CurvePlace::Start ? delta.m_Start : delta.m_Stop;
    }
};

// A node's local transform from the clip's curves; parts the clip does not animate from the
// defaults (or the rest transform).
xform NodeFromClip(const RootMotionBoneNode& node, const CurveReader& reader, const ValueArray& defaults)
{
    xform x;
    for (int part = 0; part < 3; ++part)
    {
        const int32_t first = reader.FirstCurve(node.m_Slots[part], part);
        float4& value = PartOf(x, part);
        if (first < 0)
        {
            // The fallback is per part, so a clip that animates only the rotation still gets the
            // default position and scale.
            value = ValuePart(node, defaults, part);
            continue;
        }
        const uint32_t curve = uint32_t(first);
        value = float4{reader.Read(curve), reader.Read(curve + 1), reader.Read(curve + 2),
                       part == 1   ? reader.Read(curve + 3)
                       : part == 2 ? 1.0f
                                   : 0.0f};
    }
    return x;
}

// The bone's transform relative to the avatar root, with scale 1.
xform BoneTransform(const RootMotionBoneChain& chain, const CurveReader& reader, const ValueArray& defaults)
{
    xform global;
    // Parents come first, so each node is multiplied on the right of what lies above it; an empty
    // chain leaves the identity.
    for (uint32_t i = 0; i < chain.m_Count; ++i)
        global = XformMul(global, NodeFromClip(chain.m_Nodes[i], reader, defaults));
    // Interpolated curves can leave the rotation off unit length. The scales of the chain still
    // act on the translation; just the final scale is reset.
    global.q = NormalizeFast(global.q);
    global.s = xform{}.s;
    return global;
}
} // namespace

void RootMotionBoneClipMotion(const RootMotionBoneChain& chain, const AnimationSetClip& clip,
                              const ValueArray& defaults, const ClipMotionInput& input, MotionOutput& output,
                              ClipSamplingMemory& memory)
{
    // Cleared before the early return, so a clip without a constant or data yields no motion
    // instead of the output's earlier content.
    ClearMotionOutput(output);
    if (clip.m_Constant == nullptr || clip.m_Constant->m_Clip.IsNull())
        return;
    const ClipMuscleConstant& constant = *clip.m_Constant;
    ClipTime now, before;
    ClipMotionTimes(constant, input, now, before);
    ClipMotionTransforms x;
    x.start = BoneTransform(chain, CurveReader{clip, memory, CurvePlace::Start, 0.0f}, defaults);
    x.stop = BoneTransform(chain, CurveReader{clip, memory, CurvePlace::Stop, 0.0f}, defaults);
    // The two timed reads share the sampling memory's cache; in this order it is last used for the
    // current time.
    x.previous = BoneTransform(chain, CurveReader{clip, memory, CurvePlace::Time, before.seconds}, defaults);
    x.current = BoneTransform(chain, CurveReader{clip, memory, CurvePlace::Time, now.seconds}, defaults);
    ClipMotionFromTransforms(constant, input, x, true, true, now, before, output);
}

void RebaseRootMotionBoneValues(const RootMotionBoneChain& chain, const xform& motion, ValueArray& values)
{
    if (chain.m_Count == 0)
        return;
    xform parents;
    for (uint32_t i = 0; i + 1 < chain.m_Count; ++i)
        parents = XformMul(parents, NodeFromValues(chain.m_Nodes[i], values));
    const RootMotionBoneNode& bone = chain.m_Nodes[chain.m_Count - 1];
    const xform global = XformMul(parents, NodeFromValues(bone, values));
    // Motion ∘ parents ∘ local equals the old global, so the bone stays put once the root carries
    // the motion. With identity parents, a bone at x = 5 and a motion of x = 3 leave x = 2. A
    // second call on the same values would take the motion off again.
    xform local = XformInvMul(XformMul(motion, parents), global);
    for (int part = 0; part < 3; ++part)
    {
        const int32_t slot = bone.m_Slots[part];
        BlobArray<float4>& array = PartValues(values, part);
        if (slot >= 0 && uint32_t(slot) < array.count)
            array[uint32_t(slot)] = PartOf(local, part);
    }
}

void RebaseRootMotionBoneForClip(const RootMotionBoneChain& chain, const MotionOutput& motion, ValueArray& values,
                                 ValueArray* startValues, ValueArray* stopValues)
{
    if (startValues != nullptr)
        RebaseRootMotionBoneValues(chain, motion.m_MotionStartX, *startValues);
    if (stopValues != nullptr)
        RebaseRootMotionBoneValues(chain, motion.m_MotionStopX, *stopValues);
    RebaseRootMotionBoneValues(chain, motion.m_MotionX, values);
}
