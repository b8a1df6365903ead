// The heightmap's per-patch level-of-detail data: the largest height error of drawing each
// patch at its level and its lowest and highest height, kept up to date over edited rectangles.
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/HeightmapLayout.h"

using namespace TerrainPatches;

namespace
{
// Half-height floor for patch bounds, so that a flat patch still gets a box with some thickness.
constexpr float kSmallestBoundsHeight = 0.0001f;
} // namespace

// Fills 17 x 17 heights with x along the rows and z along the columns, the order in which the
// callers index them. The last row and column are the first ones of the next patch: at level 1,
// patch 0 reads x = 0, 2, ..., 32 and patch 1 starts at 32.
void Heightmap::GetPatchHeights(int px, int pz, int level, float* heights) const
{
    const int step = 1 << level;
    const int x0 = kPatchStepsAtFinestLevel * px * step;
    const int z0 = kPatchStepsAtFinestLevel * pz * step;
    for (int r = 0; r < kPatchVertexSide; ++r)
        for (int c = 0; c < kPatchVertexSide; ++c)
            heights[r * kPatchVertexSide + c] = GetHeight(x0 + r * step, z0 + c * step);
}

float Heightmap::ComputeMaximumHeightError(int px, int pz, int level) const
{
    // At the finest level every sample is itself a vertex, so nothing can deviate.
    if (level == 0)
        return 0;
    const int step = 1 << level;
    float patch[kPatchVertexCount];
    GetPatchHeights(px, pz, level, patch);
    const auto at = [&patch](int r, int c) { return patch[r * kPatchVertexSide + c]; };
    // The drawn surface between vertices is bilinear over the patch's own vertices; each
    // full-resolution sample under it is compared with it.
    const float perSample = 1.0f / static_cast<float>(kPatchVertexSide * step);
    const int x0 = kPatchStepsAtFinestLevel * px * step;
    const int z0 = kPatchStepsAtFinestLevel * pz * step;
    float largest = 0;
    for (int i = 0; i <= kPatchStepsAtFinestLevel * step; ++i)
    {
        // Position in vertex units, i / step: at level 1, sample i = 3 gives m = 1.5, so it lies
        // halfway between vertex rows 1 and 2.
        const float m = (i * perSample) * kPatchVertexSide;
        const int r0 = static_cast<int>(m);
        const float rf = m - r0;
        // On the far border m reaches 16 and there is no row 17; the clamp keeps the read inside
        // the patch array, and the same holds for the columns below.
        const int r1 = std::min(r0 + 1, kPatchStepsAtFinestLevel);
        for (int j = 0; j <= kPatchStepsAtFinestLevel * step; ++j)
        {
            const float q = (j * perSample) * kPatchVertexSide;
            const int c0 = static_cast<int>(q);
            const float cf = q - c0;
            const int c1 = std::min(c0 + 1, kPatchStepsAtFinestLevel);
            const float drawn =
                (at(r1, c0) * rf + at(r0, c0) * (1 - rf)) * (1 - cf) + (at(r1, c1) * rf + at(r0, c1) * (1 - rf)) * cf;
            // The absolute difference counts peaks cut off and hollows filled in alike, in the
            // units GetHeight returns.
            largest = std::max(largest, std::fabs(GetHeight(x0 + i, z0 + j) - drawn));
        }
    }
    return largest;
}

// Takes the range over the patch's own 289 vertices, which bounds the triangles drawn between them
// at this level, not the samples skipped in between.
void Heightmap::RecomputeMinMaxHeights(int px, int pz, int level)
{
    float patch[kPatchVertexCount];
    GetPatchHeights(px, pz, level, patch);
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    for (float height : patch)
    {
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    const int index = PatchIndex(px, pz, level, m_Levels);
    // Stored without the vertical scale; GetPatchBounds multiplies it back in, so both places must
    // keep the same convention.
    m_MinMaxPatchHeights[2 * index] = lowest / m_Scale.y;
    m_MinMaxPatchHeights[2 * index + 1] = highest / m_Scale.y;
}

// Builds the box from the stored height range, so the range must have been computed before. The
// box is relative to the terrain's own corner: at level 1 with an x scale of 2, patch px = 1 spans
// 32 samples and reaches from x = 64 to 128.
AABB Heightmap::GetPatchBounds(int px, int pz, int level) const
{
    const float span = static_cast<float>(kPatchStepsAtFinestLevel * (1 << level));
    const int index = PatchIndex(px, pz, level, m_Levels);
    const Vector3f lowest(span * px * m_Scale.x, m_MinMaxPatchHeights[2 * index] * m_Scale.y, span * pz * m_Scale.z);
    const Vector3f highest(span * (px + 1) * m_Scale.x, m_MinMaxPatchHeights[2 * index + 1] * m_Scale.y,
                           span * (pz + 1) * m_Scale.z);
    Vector3f extent = (highest - lowest) * 0.5f;
    extent.y = std::max(extent.y, kSmallestBoundsHeight);
    return AABB((highest + lowest) * 0.5f, extent);
}

// Refreshes the patches of every level that the edited rectangle may touch. With delay set, the
// costly error scan is put off by storing infinity, which RecomputeInvalidPrecomputedError later
// looks for; the height range is updated at once either way, so bounds follow the edit
// immediately.
void Heightmap::UpdatePatchErrors(int x0, int z0, int w, int h, bool delay)
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int step = 1 << level;
        const int span = kPatchStepsAtFinestLevel * step;
        const int perSide = PatchesPerSide(level, m_Levels);
        for (int pz = 0; pz < perSide; ++pz)
        {
            // Both comparisons let touching patches through, since neighbours share border
            // samples, and the reach of 17 steps adds one step of margin. At level 0 an edit with
            // z0 = 40 and h = 10 keeps pz = 2 (32 + 17 >= 40) and pz = 3 (48 <= 50), and skips 1
            // and 4.
            if (span * pz + kPatchVertexSide * step < z0 || span * pz > z0 + h)
                continue;
            for (int px = 0; px < perSide; ++px)
            {
                if (span * px + kPatchVertexSide * step < x0 || span * px > x0 + w)
                    continue;
                m_PrecomputedError[PatchIndex(px, pz, level, m_Levels)] =
                    delay ? std::numeric_limits<float>::infinity() : ComputeMaximumHeightError(px, pz, level);
                RecomputeMinMaxHeights(px, pz, level);
            }
        }
    }
}

// Finishes the work of delayed updates and reports which patches changed. The loops follow the
// table layout, so the indices come out in ascending order, and a second call with no edit in
// between returns an empty list.
void Heightmap::RecomputeInvalidPrecomputedError(std::vector<int>& recomputed)
{
    recomputed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int perSide = PatchesPerSide(level, m_Levels);
        for (int pz = 0; pz < perSide; ++pz)
            for (int px = 0; px < perSide; ++px)
            {
                const int index = PatchIndex(px, pz, level, m_Levels);
                // Infinity is the marker for a postponed error; finite entries are still valid and
                // are left alone.
                if (!std::isinf(m_PrecomputedError[index]))
                    continue;
                m_PrecomputedError[index] = ComputeMaximumHeightError(px, pz, level);
                RecomputeMinMaxHeights(px, pz, level);
                recomputed.push_back(index);
            }
    }
}
