/*
 * Copies, blends and interpolates root motion records, choosing the parts by two switches and a
 * body mask. The motion switch selects the three motion transforms, while the human switch selects
 * the body, target and foot transforms whose mask bits are set, plus the pivot weight. Velocities
 * and gravity weight follow either the motion switch or a human root bit. The operations share the
 * same field selection, so a new transform belongs in the field lists rather than in each
 * function.
 */
#include "Runtime/Animator/Evaluation/MotionBlend.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

namespace
{
constexpr uint32_t kRootBit = 0;
// The feet lie in the mask's second word, at positions 21 and 22.
constexpr uint32_t kLeftFootBit = 53;
constexpr uint32_t kRightFootBit = 54;

// Pointers to members let one loop treat different transforms of a record alike.
typedef xform MotionOutput::*TransformField;
const TransformField kMotionTransforms[] = {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX,
                                            &MotionOutput::m_MotionStopX};

// The humanoid transforms that take part under the mask.
uint32_t HumanTransforms(const HumanPoseMask& mask, TransformField* fields)
{
    // At most four fields are written, so callers must provide room for four.
    uint32_t count = 0;
    if (HumanPoseMaskBit(mask, kRootBit))
    {
        fields[count++] = &MotionOutput::m_PrevRootX;
        fields[count++] = &MotionOutput::m_TargetX;
    }
    if (HumanPoseMaskBit(mask, kLeftFootBit))
        fields[count++] = &MotionOutput::m_PrevLeftFootX;
    if (HumanPoseMaskBit(mask, kRightFootBit))
        fields[count++] = &MotionOutput::m_PrevRightFootX;
    return count;
}

bool VelocitiesTakePart(bool motion, bool human, const HumanPoseMask& mask)
{
    return motion || (human && HumanPoseMaskBit(mask, kRootBit));
}

float LerpWeight(float a, float b, float t) { return a + (b - a) * t; }
float4 LerpVector(const float4& a, const float4& b, float t) { return a + (b - a) * t; }

xform LerpTransform(const xform& a, const xform& b, float t)
{
    xform result;
    result.t = LerpVector(a.t, b.t, t);
    // Rotations go through the quaternion interpolation, while position and scale are interpolated
    // per component.
    result.q = QuaternionLerp(a.q, b.q, float4{t, t, t, t});
    result.s = LerpVector(a.s, b.s, t);
    return result;
}
} // namespace

bool HumanPoseMaskBit(const HumanPoseMask& mask, uint32_t i)
{
    // Bits run from 0 to 58; a higher index reads as unset.
    if (i > 58)
        return false;
    const uint32_t word = i < 32 ? mask.word0 : mask.word1;
    // Bit 53, for example, is read from word1 at position 53 % 32 = 21.
    return ((word >> (i % 32)) & 1u) != 0;
}

void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool motion, bool human,
                      const HumanPoseMask& mask)
{
    if (VelocitiesTakePart(motion, human, mask))
    {
        destination.m_Velocity = source.m_Velocity;
        destination.m_AngularVelocity = source.m_AngularVelocity;
        destination.m_GravityWeight = source.m_GravityWeight;
    }
    if (motion)
        for (TransformField field : kMotionTransforms)
            destination.*field = source.*field;
    if (human)
    {
        TransformField fields[4];
        const uint32_t count = HumanTransforms(mask, fields);
        for (uint32_t i = 0; i < count; ++i)
            destination.*fields[i] = source.*fields[i];
        // The pivot weight depends on the human switch alone, not on any mask bit.
        destination.m_PivotXZWeight = source.m_PivotXZWeight;
    }
}

void CopyMotionOutputAll(MotionOutput& destination, const MotionOutput& source) { destination = source; }

void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                        uint32_t count, bool motion, bool human, const HumanPoseMask& mask)
{
    const xform zero{float4{}, float4{}, float4{1.0f, 1.0f, 1.0f, 1.0f}};
    // The destination is cleared before the sources are read, so it must not be one of them.
    // Velocities and both weights become zero even when the switches leave them out of the blend.
    destination.m_Velocity = destination.m_AngularVelocity = float4{};
    destination.m_GravityWeight = destination.m_PivotXZWeight = 0.0f;
    // Room for the three motion transforms and up to four humanoid ones.
    TransformField fields[7];
    uint32_t fieldCount = 0;
    if (motion)
        for (TransformField field : kMotionTransforms)
            fields[fieldCount++] = field;
    if (human)
        fieldCount += HumanTransforms(mask, fields + fieldCount);
    for (uint32_t f = 0; f < fieldCount; ++f)
        destination.*fields[f] = zero;
    const bool velocities = VelocitiesTakePart(motion, human, mask);
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const MotionOutput& source = *sources[k];
        const float w = weights[k];
        sum += w;
        if (velocities)
        {
            destination.m_Velocity = destination.m_Velocity + source.m_Velocity * w;
            destination.m_AngularVelocity = destination.m_AngularVelocity + source.m_AngularVelocity * w;
            destination.m_GravityWeight += source.m_GravityWeight * w;
        }
        for (uint32_t f = 0; f < fieldCount; ++f)
        {
            xform& to = destination.*fields[f];
            const xform& from = source.*fields[f];
            to.t = to.t + from.t * w;
            // A quaternion and its negative are the same rotation. Flipping the source to the side
            // of the running sum keeps equal rotations of opposite sign from cancelling out.
            const float4 q = std::signbit(Dot4(from.q, to.q)) ? -from.q : from.q;
            to.q = to.q + q * w;
        }
        if (human)
            destination.m_PivotXZWeight += source.m_PivotXZWeight * w;
    }
    // These two weights become averages while velocities and positions stay plain weighted sums.
    // Two sources weighted 0.5 and 0.25, both with gravity weight 1, give 0.75 / 0.75 = 1, but
    // only three quarters of a velocity they share. A zero sum skips the division.
    if (sum > 0.0f)
    {
        if (velocities)
            destination.m_GravityWeight /= sum;
        if (human)
            destination.m_PivotXZWeight /= sum;
    }
    // What the weights leave short of 1 is filled with the identity rotation: a sum of 0.75 adds
    // 0.25 to w. With no sources the result is the identity, and a sum above 1 adds nothing.
    const float missing = std::clamp(1.0f - sum, 0.0f, 1.0f);
    for (uint32_t f = 0; f < fieldCount; ++f)
    {
        xform& to = destination.*fields[f];
        // Scaling back to unit length is needed because a weighted sum of quaternions is generally
        // shorter than 1.
        to.q = NormalizeFast(to.q + float4{0.0f, 0.0f, 0.0f, missing});
    }
}

void LerpMotionOutput(MotionOutput& destination, const MotionOutput& source, float weight, bool motion, bool human,
                      const HumanPoseMask& mask)
{
    // Full weight copies exactly, without interpolation rounding, and weights above 1 cannot
    // overshoot the source.
    if (weight >= 1.0f)
    {
        CopyMotionOutput(destination, source, motion, human, mask);
        return;
    }
    if (VelocitiesTakePart(motion, human, mask))
    {
        destination.m_Velocity = LerpVector(destination.m_Velocity, source.m_Velocity, weight);
        destination.m_AngularVelocity = LerpVector(destination.m_AngularVelocity, source.m_AngularVelocity, weight);
        destination.m_GravityWeight = LerpWeight(destination.m_GravityWeight, source.m_GravityWeight, weight);
    }
    if (motion)
        for (TransformField field : kMotionTransforms)
            destination.*field = LerpTransform(destination.*field, source.*field, weight);
    if (human)
    {
        TransformField fields[4];
        const uint32_t count = HumanTransforms(mask, fields);
        for (uint32_t i = 0; i < count; ++i)
            destination.*fields[i] = LerpTransform(destination.*fields[i], source.*fields[i], weight);
        destination.m_PivotXZWeight = LerpWeight(destination.m_PivotXZWeight, source.m_PivotXZWeight, weight);
    }
}
