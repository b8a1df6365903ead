/*
 * Computes the values between two ends of a mixer transition and turns decibels into gains, as
 * plain functions without state that the runtime calls on every update.
 */
#include "Runtime/Audio/mixer/AudioMixerTransitions.h"
#include <algorithm>
#include <cmath>

float EvaluateMixerTransition(unsigned type, float from, float to, float fraction)
{
    if (from == to)
        return to;
    switch (type)
    {
        case 0: return from + (to - from) * fraction;
        case 1:
        {
            const float c = std::clamp(fraction, 0.0f, 1.0f);
            return from + (to - from) * (3.0f * c * c - 2.0f * c * c * c);
        }
        case 2: return from + (to - from) * fraction * fraction;
        case 3: return from + (to - from) * std::sqrt(std::max(fraction, 0.0f));
        case 4: return fraction > 1e-9f ? to : from;
        case 5: return fraction >= 1.0f ? to : from;
        default: return 0.0f;
    }
}

float FastPow10(float x)
{
    // 10^x = 2^(x log2 10); 2^f on [0, 1) by a quadratic.
    // A NaN gives silence and the exponent stays within a float's (hostile mixer data).
    if (std::isnan(x))
        return 0.0f;
    // For -6 dB, x is -0.3 and y about -0.997, so n is -1 and f about 0.003, which gives about
    // 0.501.
    const float y = std::clamp(x * 3.322996f, -127.0f, 128.0f);
    const float n = std::floor(y);
    const float f = y - n;
    return std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, int(n));
}

float DecibelToLinear(float decibels)
{
    // The exact 0 matters: ApplyBypass compares the wet level with 0 to bypass an effect that is
    // turned fully down.
    if (decibels <= -80.0f)
        return 0.0f;
    return FastPow10(float(double(decibels) * 0.05));
}
