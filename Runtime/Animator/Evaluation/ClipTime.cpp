#include "Runtime/Animator/Evaluation/ClipTime.h"
#include <algorithm>
#include <cmath>

ClipTime ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                         bool reverse)
{
    ClipTime result;
    // A NaN time or offset plays the clip from its start.
    if (std::isnan(normalizedTime))
        normalizedTime = 0.0f;
    if (std::isnan(cycleOffset))
        cycleOffset = 0.0f;
    const float shifted = normalizedTime + cycleOffset;
    result.cycles = std::floor(shifted);
    // floor keeps a negative time inside [0, 1); a tiny negative value can round up to 1.
    float wrapped = shifted - result.cycles;
    if (wrapped >= 1.0f)
        wrapped = 0.0f;
    float g = loop ? wrapped : std::clamp(normalizedTime, 0.0f, 1.0f);
    if (reverse)
        g = 1.0f - g;
    result.normalized = g;
    result.seconds = startTime + g * (stopTime - startTime);
    return result;
}
