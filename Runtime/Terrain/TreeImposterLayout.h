#pragma once
// The arithmetic of the tree imposter texture: one strip per prototype across an atlas 256 pixels
// high, as wide as the strips need rounded to a power of two (at most 2048), and the two values
// the billboard shader takes from the viewing pitch: how far billboards move down to stay on the
// ground and how much they tilt toward a camera looking down.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Rect.h"

constexpr int kImposterAtlasHeight = 256;
constexpr int kImposterAtlasMaxWidth = 2048;

struct ImposterAtlasLayout
{
    int width = 0;
    dynamic_array<Rectf> areas; // per prototype, in texture coordinates, a texel in from each side
};

// The layout for prototypes of these aspect ratios (width over height).
ImposterAtlasLayout ComputeImposterAtlasLayout(const dynamic_array<float>& aspectRatios);

struct BillboardTiltParams
{
    float offset; // 1 - cos(pitch)
    float tilt;   // 0.1 up to 40 degrees of pitch, then a smooth step to 1 at 90
};
// pitchRadians: the camera's pitch as its Euler angle x (angles past 90 degrees count as negative).
BillboardTiltParams ComputeBillboardTiltParams(float pitchRadians);
