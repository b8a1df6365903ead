/*
 * Derives a grid's size and patch indices from its level count, so the sample, per-side, total and
 * index formulas must change together.
 */
#include "Runtime/Terrain/HeightmapLayout.h"
#include <cmath>

namespace TerrainPatches
{
namespace
{
int BitLength(int value)
{
    int bits = 0;
    for (; value > 0; value >>= 1)
        ++bits;
    return bits;
}
} // namespace

HeightmapGridSize GridSizeForRequest(int requestedResolution)
{
    // Requests are in samples; 17 samples make one patch of the finest level.
    const int patchesMinusOne = requestedResolution / kPatchVertexSide - 1;
    // A request of 513 gives 513 / 17 - 1 = 29, five bits long, hence 16 x 32 + 1 = 513 samples; a
    // request of 0 gives -1, whose length 0 is raised to 1.
    int levels = BitLength(patchesMinusOne);
    if (levels < 1)
        levels = 1;
    return {levels, SamplesForLevels(levels)};
}

HeightmapGridSize GridSizeForResolution(int requestedResolution)
{
    if (requestedResolution < 0)
        requestedResolution = 0;
    if (requestedResolution > kMaximumResolutionRequest)
        requestedResolution = kMaximumResolutionRequest;
    return GridSizeForRequest(requestedResolution);
}

int SamplesForLevels(int levels) { return kPatchStepsAtFinestLevel * (1 << levels) + 1; }

int PatchesPerSide(int level, int levels) { return 1 << (levels - level); }

// The root comes last, so its index plus one is the total: 20 + 1 for two levels.
int PatchCount(int levels) { return PatchIndex(0, 0, levels, levels) + 1; }

int PatchIndex(int px, int pz, int level, int levels)
{
    // The finer levels hold 4^L + 4^(L-1) + ... + 4^(L-level+1) patches, a geometric sum.
    const int finer = ((1 << (2 * (levels + 1))) - (1 << (2 * (levels - level + 1)))) / 3;
    return finer + pz * PatchesPerSide(level, levels) + px;
}

int16_t HeightToSample(float normalizedHeight)
{
    // The negated comparison also catches NaN, for which > is false.
    if (!(normalizedHeight > 0))
        return 0;
    const float scaled = static_cast<float>(normalizedHeight * kHeightSampleMaximum) + 0.5f;
    // Tested before the cast, because converting an out-of-range float to int is undefined.
    if (scaled >= static_cast<float>(kHeightSampleMaximum))
        return kHeightSampleMaximum;
    return static_cast<int16_t>(static_cast<int>(scaled));
}
} // namespace TerrainPatches
