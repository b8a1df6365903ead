/*
 * Lays out the strips of the tree imposter atlas and works out the billboard shader's pitch
 * values, both as pure functions of their arguments.
 */
#include "Runtime/Terrain/TreeImposterLayout.h"
#include <algorithm>
#include <cmath>

ImposterAtlasLayout ComputeImposterAtlasLayout(const dynamic_array<float>& aspectRatios)
{
    ImposterAtlasLayout layout;
    layout.areas = dynamic_array<Rectf>(aspectRatios.size(), Rectf(0, 0, 0, 0), kMemTerrain);
    float total = 0;
    for (float aspect : aspectRatios)
        total += std::min(aspect, 1.0f) * float(kImposterAtlasHeight) + 1.0f;
    // Aspects 1 and 0.5 give 257 + 129 = 386, so the power reaches 512; 256 is 130 away and 512
    // only 126, so 512 stays. An empty list ends with width 1.
    const int wanted = int(total + 0.5f);
    int power = 1;
    while (power < wanted && power < (1 << 30))
        power <<= 1;
    // The nearer of the two powers of two around the wanted width; a tie keeps the larger.
    if (wanted - power / 2 < power - wanted)
        power /= 2;
    layout.width = std::max(1, std::min(power, kImposterAtlasMaxWidth));
    const float texel = 1.0f / float(layout.width);
    float x = 0;
    for (size_t i = 0; i < aspectRatios.size(); ++i)
    {
        const float strip = std::min(aspectRatios[i], 1.0f) * float(kImposterAtlasHeight) / total;
        layout.areas[i] = Rectf(x + texel, 0, strip - 2 * texel, 1);
        x += strip;
    }
    return layout;
}

BillboardTiltParams ComputeBillboardTiltParams(float pitchRadians)
{
    // An Euler angle of 350 degrees becomes -10, a slight look the other way.
    float degrees = pitchRadians * 57.2957795f;
    if (degrees > 90)
        degrees -= 360;
    BillboardTiltParams params;
    params.offset = 1 - std::cos(degrees * 0.0174532925f);
    float u = 0;
    if (std::fabs(degrees) >= 40)
    {
        // At 65 degrees v is 0.5 and so is u.
        const float v = std::clamp((std::fabs(degrees) - 40) / 50, 0.0f, 1.0f);
        u = 3 * v * v - 2 * v * v * v;
    }
    params.tilt = u > 0.1f ? u : 0.1f;
    return params;
}
