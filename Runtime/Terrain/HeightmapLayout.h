#pragma once
// The fixed arithmetic of heightmap grids: which resolution a request gives, how many patches
// the level-of-detail quadtree holds, where a patch sits in the per-patch tables, and how a
// normalized height becomes a stored sample.
//
// A grid made by a resolution request is square with 16 x 2^L + 1 samples per side, L >= 1
// levels above the finest; level l has 2^(L - l) patches per side, each covering 16 x 2^l
// sample steps. Per-patch tables list every level-0 patch first (row by row along z), then
// level 1, ..., the root last. A sample holds 0 .. 32766; its normalized height is s / 32766.
#include <cstdint>

namespace TerrainPatches
{
constexpr int kHeightSampleMaximum = 32766;
// 1 / 32766 in single precision, the factor every normalized read uses.
constexpr float kNormalizedPerSample = 3.0519441e-05f;
// The largest request honoured: larger ones give the largest grid, 32769 samples per side.
constexpr int kMaximumResolutionRequest = 34816;
// The most levels a stored grid may claim (32769 samples per side).
constexpr int kMaximumLevels = 11;
// Vertices per patch side and sample steps per patch side at level 0.
constexpr int kPatchVertexSide = 17;
constexpr int kPatchStepsAtFinestLevel = 16;
constexpr int kPatchVertexCount = kPatchVertexSide * kPatchVertexSide;

// The grid a resolution request gives.
struct HeightmapGridSize
{
    int levels;  // L, at least 1
    int samples; // samples per side, 16 x 2^L + 1
};

// The grid for a request as given (no clamping); requests below 51 give the smallest grid.
HeightmapGridSize GridSizeForRequest(int requestedResolution);
// The grid that setting the resolution makes: the request clamped to [0, 34816] first.
HeightmapGridSize GridSizeForResolution(int requestedResolution);

// Samples per side of a grid of L levels.
int SamplesForLevels(int levels);
// Patches per side at level l of a grid of L levels.
int PatchesPerSide(int level, int levels);
// Patches of all levels of a grid of L levels.
int PatchCount(int levels);
// Where patch (px, pz) of level l sits in the per-patch tables.
int PatchIndex(int px, int pz, int level, int levels);

// A normalized coordinate brought into [0, 1] before it picks samples (beyond the border the
// samples clamp anyway); NaN gives 0, so no float ever converts to an index out of range.
inline float ClampToUnit(float value) { return !(value > 0) ? 0.0f : (value < 1 ? value : 1.0f); }

// A normalized height as a stored sample: rounded half up, NaN and values below 0 give 0,
// values from 1 up give 32766.
int16_t HeightToSample(float normalizedHeight);
} // namespace TerrainPatches
