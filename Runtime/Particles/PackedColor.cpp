#include "Runtime/Particles/PackedColor.h"
#include <algorithm>
#include "Runtime/Foundation/Math/Gradient.h"

namespace Particles
{
namespace
{
int Channel(ColorRGBA32 color, int index)
{
    switch (index)
    {
        case 0: return color.r;
        case 1: return color.g;
        case 2: return color.b;
        default: return color.a;
    }
}

// floor(a / 256) for a negative a too (an arithmetic shift of a two's-complement value).
int FloorDivide256(int value) { return value >= 0 ? value / 256 : -((-value + 255) / 256); }
} // namespace

ColorRGBA32 LerpColor(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t weight)
{
    const int w = static_cast<int>(std::min(weight, 256u));
    uint8_t out[4];
    for (int i = 0; i < 4; ++i)
    {
        const int from = Channel(c0, i);
        out[i] = static_cast<uint8_t>(from + FloorDivide256((Channel(c1, i) - from) * w));
    }
    return ColorRGBA32(out[0], out[1], out[2], out[3]);
}

ColorRGBA32 MultiplyColor(ColorRGBA32 particle, ColorRGBA32 module)
{
    uint8_t out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>((Channel(particle, i) * (Channel(module, i) + 1)) >> 8);
    return ColorRGBA32(out[0], out[1], out[2], out[3]);
}

ColorRGBA32 EvaluatePackedGradient(const GradientSamples& samples, float t)
{
    const int count = std::min(samples.count, 16);
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    // NaN clamps to 0 as well: only a value above 0 is kept.
    const float clamped = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    uint32_t t16 = static_cast<uint32_t>(clamped * 65535.0f + 0.5f);
    t16 = std::clamp(t16, samples.times[0], samples.times[count - 1]);
    int i = 1;
    while (i < count - 1 && samples.times[i] < t16)
        ++i;
    const uint32_t weight = ((t16 - samples.times[i - 1]) * samples.reciprocals[i]) >> 16;
    return LerpColor(ColorRGBA32::FromUInt32(samples.colors[i - 1]), ColorRGBA32::FromUInt32(samples.colors[i]),
                     weight);
}
} // namespace Particles
