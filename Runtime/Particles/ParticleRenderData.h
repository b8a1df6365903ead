#pragma once
// ParticleRenderData: what the render pass gathers per particle for drawing: the output colour
// (the start colour with the colour modules multiplied in), the output size (the start size
// scaled by the size modules) and, while the texture-sheet module is enabled, the sheet
// fraction. Index i belongs to particle i of the storage; the arrays grow to the particle count.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"

namespace Particles
{
struct ParticleRenderData
{
    dynamic_array<ColorRGBA32> colors;
    dynamic_array<float> sizes;
    dynamic_array<float> sheetFractions; // empty while the texture sheet is disabled
};
} // namespace Particles
