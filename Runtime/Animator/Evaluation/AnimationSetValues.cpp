// The clip-to-values copies of AnimationSet.h.
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// The first of `width` curves at the index, or −1 when the index is none or runs past the count.
int32_t CurveIndex(const int16_t* indices, uint32_t i, uint32_t width, uint32_t curveCount)
{
    // A clip without a table for this kind of value, or with −1 in the slot, does not animate the
    // value.
    if (indices == nullptr || indices[i] < 0)
        return -1;
    const uint32_t first = uint32_t(indices[i]);
    // The whole run has to fit: index 5 with width 3 needs curves 5 to 7, so a count of 7 gives −1
    // rather than a partly read vector.
    return first + width <= curveCount ? int32_t(first) : -1;
}

// Reads width curves (the rest of the vector keeps w) from a per-curve source.
template<class Read> float4 ReadVector(Read read, int32_t first, uint32_t width, float w)
{
    // Three curves are read whatever the width, so callers pass a first index that CurveIndex has
    // accepted for a width of 3 or 4.
    float4 v{read(first), read(first + 1), read(first + 2), w};
    if (width == 4)
        v.w = read(first + 3);
    return v;
}

// Member pointers that let one loop body serve positions, rotations and scales, both for sampled
// values and for start and stop values.
struct VectorKind
{
    BlobArray<float4> ValueArray::*values;
    BlobArray<bool> ValueArrayMask::*mask;
    const int16_t* AnimationSetClip::*indices;
    uint32_t width;
    // Fills the fourth component when width is 3; with width 4 the fourth curve replaces it.
    float w;
};

constexpr VectorKind kVectorKinds[] = {
    {&ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues, &AnimationSetClip::m_PositionIndices, 3, 0.0f},
    {&ValueArray::m_QuaternionValues, &ValueArrayMask::m_QuaternionValues, &AnimationSetClip::m_RotationIndices, 4,
     1.0f},
    {&ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues, &AnimationSetClip::m_ScaleIndices, 3, 1.0f},
};
} // namespace

// Loop lengths come from values alone, so defaults, mask and the clip's index arrays need at least
// as many entries of each type. Every position, rotation, scale, float and integer entry is
// written, along with its mask element, so nothing from an earlier clip remains in them.
void ValuesFromClip(const ValueArray& defaults, const AnimationSetClip& clip, const float* sampled, uint32_t curveCount,
                    ValueArray& values, ValueArrayMask& mask, bool defaultWritten)
{
    auto read = [sampled](int32_t k) { return sampled[k]; };
    // Plain pointers in the loops: a store through an offset pointer makes the compiler read the
    // pointer again for the next element.
    for (const VectorKind& kind : kVectorKinds)
    {
        float4* out = (values.*kind.values).begin();
        const float4* fallback = (defaults.*kind.values).begin();
        bool* written = (mask.*kind.mask).begin();
        for (uint32_t i = 0, n = (values.*kind.values).count; i < n; ++i)
        {
            // The bound is the number of curves in the sampled buffer, so a value whose curves lie
            // past it takes its default instead of reading beyond the buffer.
            const int32_t first = CurveIndex(clip.*kind.indices, i, kind.width, curveCount);
            out[i] = first < 0 ? fallback[i] : ReadVector(read, first, kind.width, kind.w);
            written[i] = first < 0 ? defaultWritten : true;
        }
    }
    float* floats = values.m_FloatValues.begin();
    const float* floatDefaults = defaults.m_FloatValues.begin();
    bool* floatsWritten = mask.m_FloatValues.begin();
    const uint32_t floatCount = values.m_FloatValues.count;
    if (const int16_t* indices = clip.m_FloatIndices)
        for (uint32_t i = 0; i < floatCount; ++i)
        {
            // One unsigned test covers both the missing curve (−1) and one past the sampled curves.
            const uint32_t k = uint32_t(int32_t(indices[i]));
            const bool animated = k < curveCount;
            floats[i] = animated ? sampled[k] : floatDefaults[i];
            floatsWritten[i] = animated || defaultWritten;
        }
    else
    {
        // Without a float index table the clip animates no float, so the defaults are copied in
        // one go.
        std::copy_n(floatDefaults, floatCount, floats);
        std::fill_n(floatsWritten, floatCount, defaultWritten);
    }
    for (uint32_t i = 0; i < values.m_IntValues.count; ++i)
    {
        const int32_t k = CurveIndex(clip.m_IntegerIndices, i, 1, curveCount);
        if (k < 0)
        {
            values.m_IntValues[i] = defaults.m_IntValues[i];
            mask.m_IntValues[i] = defaultWritten;
            continue;
        }
        // A key outside the table (or NaN) reads 0.
        const float key = std::trunc(sampled[k]);
        // The range is tested on the float, before the cast, because converting a negative, NaN or
        // too large float to an unsigned integer is undefined. With a table of 3 entries, 2.9
        // truncates to 2 and picks the last one, while 3.0 gives 0.
        const bool inTable = key >= 0.0f && key < float(clip.m_IntegerTableCount);
        values.m_IntValues[i] = inTable ? clip.m_IntegerTable[uint32_t(key)] : 0;
        // The clip animates this value even when its key misses the table, so the resulting 0
        // counts as written.
        mask.m_IntValues[i] = true;
    }
}

// Reads each curve's stored start and stop from the clip's constant, so no sampling is needed. The
// mask is only read here, and stopValues is indexed with the counts of startValues, so both need
// the same layout.
void ClipDeltasToValues(const AnimationSetClip& clip, const ValueArrayMask& mask, ValueArray& startValues,
                        ValueArray& stopValues)
{
    if (clip.m_Constant == nullptr)
        return;
    const BlobArray<ValueDelta>& deltas = clip.m_Constant->m_ValueArrayDelta;
    auto start = [&deltas](int32_t k) { return deltas[uint32_t(k)].m_Start; };
    auto stop = [&deltas](int32_t k) { return deltas[uint32_t(k)].m_Stop; };
    for (const VectorKind& kind : kVectorKinds)
        for (uint32_t i = 0; i < (startValues.*kind.values).count; ++i)
        {
            // The deltas are stored per curve, so their count takes the place of the sampled curve
            // count as the bound.
            const int32_t first = CurveIndex(clip.*kind.indices, i, kind.width, deltas.count);
            if (!(mask.*kind.mask)[i] || first < 0)
                continue;
            (startValues.*kind.values)[i] = ReadVector(start, first, kind.width, kind.w);
            (stopValues.*kind.values)[i] = ReadVector(stop, first, kind.width, kind.w);
        }
    for (uint32_t i = 0; i < startValues.m_FloatValues.count; ++i)
    {
        const int32_t k = CurveIndex(clip.m_FloatIndices, i, 1, deltas.count);
        // Skipped entries stay as they were in both arrays, so a caller that wants a known value
        // there has to set it beforehand.
        if (!mask.m_FloatValues[i] || k < 0)
            continue;
        startValues.m_FloatValues[i] = deltas[uint32_t(k)].m_Start;
        stopValues.m_FloatValues[i] = deltas[uint32_t(k)].m_Stop;
    }
}
