// The blends and differences of ValueArrayOps.h.
#include <cmath>
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"

namespace
{
// a + b·w in double precision, rounded back to float.
float AddScaled(float a, float b, float w) { return float(double(a) + double(b) * double(w)); }

// r, sign-flipped when it lies in the other hemisphere from the running sum.
float4 AlignedWith(const float4& r, const float4& sum) { return std::signbit(Dot4(r, sum)) ? -r : r; }
} // namespace

uint32_t ArgMaxWeight(uint32_t count, const float* weights)
{
    uint32_t best = 0;
    for (uint32_t k = 1; k < count; ++k)
        if (weights[k] > weights[best])
            best = k;
    return best;
}

void ValueArrayBlend(const ValueArray* defaults, ValueArray& output, const ValueArray* const* sources,
                     const float* weights, uint32_t count, const ValueArrayMask& mask)
{
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        sum += weights[k];
    const bool fillFromDefaults = defaults != nullptr && sum < 1.0f;
    const float missing = 1.0f - sum;

    auto blendLinear = [&](BlobArray<float4> ValueArray::*array, BlobArray<bool> ValueArrayMask::*flags) {
        for (uint32_t i = 0; i < (output.*array).count; ++i)
        {
            if (!(mask.*flags)[i])
                continue;
            float4 c{};
            for (uint32_t k = 0; k < count; ++k)
                c = c + (sources[k]->*array)[i] * weights[k];
            if (fillFromDefaults)
                c = c + (defaults->*array)[i] * missing;
            (output.*array)[i] = c;
        }
    };
    blendLinear(&ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues);
    blendLinear(&ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues);

    for (uint32_t i = 0; i < output.m_QuaternionValues.count; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        float4 g{};
        for (uint32_t k = 0; k < count; ++k)
            g = g + AlignedWith(sources[k]->m_QuaternionValues[i], g) * weights[k];
        if (fillFromDefaults)
            g = g + AlignedWith(defaults->m_QuaternionValues[i], g) * missing;
        output.m_QuaternionValues[i] = NormalizeFast(g);
    }

    for (uint32_t i = 0; i < output.m_FloatValues.count; ++i)
    {
        if (!mask.m_FloatValues[i])
            continue;
        float c = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
            c = AddScaled(c, sources[k]->m_FloatValues[i], weights[k]);
        if (fillFromDefaults)
            c = AddScaled(c, defaults->m_FloatValues[i], missing);
        output.m_FloatValues[i] = c;
    }

    if (count == 0)
        return;
    const ValueArray& strongest = *sources[ArgMaxWeight(count, weights)];
    for (uint32_t i = 0; i < output.m_IntValues.count; ++i)
        if (mask.m_IntValues[i])
            output.m_IntValues[i] = strongest.m_IntValues[i];
}

void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, float w,
                          bool additive, ValueArray& output, ValueArrayMask& defaultFlags)
{
    // Visits each selected element with its base (the default while the flag is set) and clears
    // the flag once the element is written.
    auto forSelected = [&](auto ValueArray::*array, BlobArray<bool> ValueArrayMask::*flags, auto blend) {
        // Plain pointers: a store through an offset pointer makes the compiler read the pointer
        // again for the next element.
        auto* out = (output.*array).begin();
        const auto* from = (layer.*array).begin();
        const auto* fallback = (defaults.*array).begin();
        const bool* selected = (layerMask.*flags).begin();
        bool* fromDefaults = (defaultFlags.*flags).begin();
        for (uint32_t i = 0, n = (output.*array).count; i < n; ++i)
        {
            if (!selected[i])
                continue;
            const auto base = fromDefaults[i] ? fallback[i] : out[i];
            out[i] = blend(base, from[i]);
            fromDefaults[i] = false;
        }
    };
    auto vectorBlend = [&](const float4& base, const float4& v) {
        if (additive)
            return base + v * w;
        return w < 1.0f ? base + (v - base) * w : v;
    };
    forSelected(&ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues, vectorBlend);
    forSelected(&ValueArray::m_QuaternionValues, &ValueArrayMask::m_QuaternionValues,
                [&](const float4& base, const float4& v) {
                    if (additive)
                        return NormalizeFast(QuaternionMul(base, QuaternionWeight(v, w)));
                    return w < 1.0f ? QuaternionLerp(base, v, float4{w, w, w, w}) : v;
                });
    forSelected(&ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues, vectorBlend);
    // Floats and integers, the bulk of generic values, in branch-free loops with the blend chosen
    // once: an unselected element keeps its value and its flag.
    auto forEachScalar = [&](auto ValueArray::*array, BlobArray<bool> ValueArrayMask::*flags, auto blend) {
        auto* out = (output.*array).begin();
        const auto* from = (layer.*array).begin();
        const auto* fallback = (defaults.*array).begin();
        const bool* selected = (layerMask.*flags).begin();
        bool* fromDefaults = (defaultFlags.*flags).begin();
        for (uint32_t i = 0, n = (output.*array).count; i < n; ++i)
        {
            const bool use = selected[i], fallBack = fromDefaults[i];
            const auto blended = blend(fallBack ? fallback[i] : out[i], from[i]);
            out[i] = use ? blended : out[i];
            fromDefaults[i] = fallBack && !use;
        }
    };
    const double wide = double(w);
    if (additive)
        forEachScalar(&ValueArray::m_FloatValues, &ValueArrayMask::m_FloatValues,
                      [w](float base, float v) { return base + v * w; });
    else if (w < 1.0f)
        forEachScalar(&ValueArray::m_FloatValues, &ValueArrayMask::m_FloatValues,
                      [wide](float base, float v) { return float((1.0 - wide) * double(base) + wide * double(v)); });
    else
        forEachScalar(&ValueArray::m_FloatValues, &ValueArrayMask::m_FloatValues, [](float, float v) { return v; });
    const bool takeLayer = w > 0.5f;
    forEachScalar(&ValueArray::m_IntValues, &ValueArrayMask::m_IntValues,
                  [takeLayer](int32_t base, int32_t v) { return takeLayer ? v : base; });
}

void ValueArraySub(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    for (uint32_t i = 0; i < values.m_PositionValues.count; ++i)
        if (mask.m_PositionValues[i])
            values.m_PositionValues[i] = values.m_PositionValues[i] - reference.m_PositionValues[i];
    for (uint32_t i = 0; i < values.m_QuaternionValues.count; ++i)
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = NormalizeFast(
                QuaternionMul(QuaternionConjugate(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    for (uint32_t i = 0; i < values.m_ScaleValues.count; ++i)
        if (mask.m_ScaleValues[i])
            values.m_ScaleValues[i] = values.m_ScaleValues[i] - reference.m_ScaleValues[i];
    for (uint32_t i = 0; i < values.m_FloatValues.count; ++i)
        if (mask.m_FloatValues[i])
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

void ValueArrayAddDelta(const ValueArray& a, const ValueArray& b, ValueArray& output, float w,
                        const ValueArrayMask& mask)
{
    for (uint32_t i = 0; i < output.m_PositionValues.count; ++i)
        if (mask.m_PositionValues[i])
            output.m_PositionValues[i] =
                output.m_PositionValues[i] + (a.m_PositionValues[i] - b.m_PositionValues[i]) * w;
    for (uint32_t i = 0; i < output.m_QuaternionValues.count; ++i)
        if (mask.m_QuaternionValues[i])
        {
            const float4 delta = QuaternionMul(QuaternionConjugate(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
            output.m_QuaternionValues[i] =
                NormalizeFast(QuaternionMul(output.m_QuaternionValues[i], QuaternionWeight(delta, w)));
        }
    for (uint32_t i = 0; i < output.m_ScaleValues.count; ++i)
        if (mask.m_ScaleValues[i])
            output.m_ScaleValues[i] = output.m_ScaleValues[i] + (a.m_ScaleValues[i] - b.m_ScaleValues[i]) * w;
    for (uint32_t i = 0; i < output.m_FloatValues.count; ++i)
        if (mask.m_FloatValues[i])
            output.m_FloatValues[i] += (a.m_FloatValues[i] - b.m_FloatValues[i]) * w;
}
