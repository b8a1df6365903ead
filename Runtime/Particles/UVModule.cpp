/*
 * Turns each particle's age into a fraction of a texture sheet and splits such a fraction into a
 * tile and a blend. Update evaluates the frame curve, repeats it over the cycles and keeps the
 * fractional part, which covers the whole sheet or is squeezed into one row. CheckConsistency must
 * run on loaded values first, as Update divides by the tile counts unchecked.
 */
#include "Runtime/Particles/UVModule.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"

namespace Particles
{
namespace
{
// The largest cycle count kept exactly: a hostile count stays a finite whole number.
constexpr float kMaxCycles = 1000000.0f;
} // namespace

SheetFrame SheetFrameAndBlend(float fraction, int32_t tilesX, int32_t tilesY)
{
    // A fraction of 0.3 on a 4 by 2 sheet gives position 2.4: tile 2, blend 0.4.
    const float position = fraction * static_cast<float>(tilesX) * static_cast<float>(tilesY);
    const float whole = std::floor(position);
    return {static_cast<int32_t>(whole), position - whole};
}

void UVModule::Update(const ParticleArrays& particles, float* fractions, size_t from, size_t to) const
{
    if (animationType != kSheetAllFrames && animationType != kSheetOneRow)
        return;
    const float rowHeight = static_cast<float>(double(1.0f / static_cast<float>(tilesX * tilesY)) * double(tilesX));
    for (size_t i = from; i < to; ++i)
    {
        const float value = EvaluateModuleCurve(frameOverTime, NormalizedAge(particles, i),
                                                ParticleRandomFor(frameOverTime, particles, i, kSheetFrameSeedOffset));
        const float c = cycles * value;
        // Three cycles at value 0.5 give 1.5, so phase 0.5. A whole c wraps to phase 0, the first
        // tile.
        const float phase = c - std::floor(c);
        if (animationType == kSheetAllFrames)
        {
            fractions[i] = phase;
            continue;
        }
        int32_t row = rowIndex;
        if (randomRow)
        {
            const float u = ParticleRandom(particles, i, kSheetRowSeedOffset);
            // The minimum keeps a draw of exactly 1 in the last row.
            row = std::min(static_cast<int32_t>(std::floor(u * static_cast<float>(tilesY))), tilesY - 1);
        }
        const float start = static_cast<float>(row) * rowHeight;
        fractions[i] = (1.0f - phase) * start + phase * (start + rowHeight);
    }
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, int32_t(kSheetAllFrames), int32_t(kSheetOneRow));
    // A sheet of more than 2^15 tiles a side is no sheet a texture holds; the product of the
    // two counts stays within an int.
    tilesX = std::clamp(tilesX, 1, 32768);
    tilesY = std::clamp(tilesY, 1, 32768);
    // The test fails for NaN too, which becomes 1; 2.7 becomes 2.
    cycles = cycles >= 1.0f ? std::trunc(std::min(cycles, kMaxCycles)) : 1.0f;
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    const float scalar = frameOverTime.scalar;
    frameOverTime.SetScalar(scalar > 0.0f ? std::min(scalar, 1.0f) : 0.0f);
}
} // namespace Particles
