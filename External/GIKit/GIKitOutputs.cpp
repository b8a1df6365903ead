/*
 * Packs a colour or a mean direction into one 32-bit texel, and turns a packed colour back.
 * EncodeRgbm8 picks the alpha byte first and then divides the channels by the multiplier that byte
 * decodes to, so DecodeRgbm8 undoes it when given the same range and exponent. Nothing is kept
 * between calls.
 */
#include "External/GIKit/GIKitOutputs.h"
#include <algorithm>
#include <cmath>

namespace GIKit
{
namespace
{
float UsableChannel(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
} // namespace

uint32_t EncodeRgbm8(const Rgb& color, float range, float alphaExponent)
{
    const float r = UsableChannel(color.r), g = UsableChannel(color.g), b = UsableChannel(color.b);
    const float largest = std::max(r, std::max(g, b));
    if (largest <= 0.0f || !(range > 0.0f) || !(alphaExponent > 0.0f))
        return 0;
    // The multiplier the alpha byte stores, as the decode reads it back.
    const float wanted = std::min(1.0f, largest / range);
    // Rounding up keeps the multiplier at or above the largest channel while that is within range:
    // with range 4, exponent 1 and a largest channel of 1, 63.75 becomes 64, the multiplier about
    // 1.004 and the byte 254.
    int alpha = int(std::ceil(std::pow(wanted, 1.0f / alphaExponent) * 255.0f));
    alpha = std::clamp(alpha, 1, 255);
    const float multiplier = range * std::pow(float(alpha) / 255.0f, alphaExponent);
    auto byte = [multiplier](float v) {
        return uint32_t(std::clamp(int(std::lround(v / multiplier * 255.0f)), 0, 255));
    };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | uint32_t(alpha) << 24;
}

uint32_t EncodeDirection8(const Vec3& direction)
{
    const auto usable = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const float x = usable(direction.x), y = usable(direction.y), z = usable(direction.z);
    const auto byte = [](float v) { return uint32_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); };
    return byte(0.5f + 0.5f * x) | byte(0.5f + 0.5f * y) << 8 | byte(0.5f + 0.5f * z) << 16 |
           byte(std::sqrt(x * x + y * y + z * z)) << 24;
}

Rgb DecodeRgbm8(uint32_t texel, float range, float alphaExponent)
{
    const float multiplier = range * std::pow(float(texel >> 24) / 255.0f, alphaExponent);
    return {multiplier * float(texel & 0xFF) / 255.0f, multiplier * float((texel >> 8) & 0xFF) / 255.0f,
            multiplier * float((texel >> 16) & 0xFF) / 255.0f};
}
} // namespace GIKit
