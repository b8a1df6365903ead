#include "Runtime/Foundation/Math/Color.h"

#include <atomic>
#include <cmath>

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return powf((value + 0.055f) / 1.055f, 2.4f);
    return powf(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * powf(value, 0.41666f) - 0.055f;
    return powf(value, 0.45454547f);
}

ColorRGBAf GammaToLinearSpaceColor(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

ColorRGBAf LinearToGammaSpaceColor(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}

namespace
{
// Read from any thread (light-probe jobs, the render thread), installed by the player.
std::atomic<ActiveColorSpaceHook> s_ActiveColorSpaceHook{nullptr};
}

void SetActiveColorSpaceHook(ActiveColorSpaceHook hook)
{
    s_ActiveColorSpaceHook.store(hook, std::memory_order_release);
}

int GetActiveColorSpace()
{
    const ActiveColorSpaceHook hook = s_ActiveColorSpaceHook.load(std::memory_order_acquire);
    return hook != nullptr ? hook() : kUninitializedColorSpace;
}
