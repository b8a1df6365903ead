#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/PackedColor.h"

namespace Particles
{
void MinMaxGradient::BuildPackedGradients(PackedGradientPair& out) const
{
    maxGradient.BuildSamples(out.max);
    if (minMaxState == kGradientRandomGradients)
        minGradient.BuildSamples(out.min);
    else
        out.min.count = 0;
}

ColorRGBA32 MinMaxGradient::Evaluate(const PackedGradientPair& packed, float t, uint32_t weight) const
{
    switch (minMaxState)
    {
        case kGradientGradient: return EvaluatePackedGradient(packed.max, t);
        case kGradientRandomColors: return LerpColor(minColor, maxColor, weight);
        case kGradientRandomGradients: return EvaluateRandomPackedGradients(packed, t, weight);
        default: return maxColor;
    }
}

bool MinMaxGradient::SetState(int state)
{
    if (state < kGradientColor || state > kGradientRandomGradients)
        return false;
    minMaxState = static_cast<int16_t>(state);
    return true;
}

ColorRGBA32 EvaluateRandomPackedGradients(const PackedGradientPair& packed, float t, uint32_t weight)
{
    return LerpColor(EvaluatePackedGradient(packed.min, t), EvaluatePackedGradient(packed.max, t), weight);
}

ColorRGBA32 EvaluateRandomGradients(const MinMaxGradient& gradient, float t, uint32_t weight)
{
    return LerpColor(gradient.minGradient.Evaluate(t), gradient.maxGradient.Evaluate(t), weight);
}
} // namespace Particles
