// The sixteen patch index layouts, checked as geometry: for every edge mask the triangles cover
// each of the 16 x 16 cells exactly once, all turn the same way, a stitched edge touches only its
// even vertices and a plain edge all of them; the index counts are pinned per mask.
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include "Runtime/Terrain/PatchIndexLayouts.h"

using namespace TerrainPatches;

namespace
{
struct Point
{
    double x, z;
};

Point VertexPosition(int index) { return {static_cast<double>(index / 17), static_cast<double>(index % 17)}; }

// Twice the signed area in the xz plane, positive when the triangle turns counter-clockwise seen
// from +y (x to the right, z away from the viewer: the cross product of its edges points up).
double TwiceSignedArea(Point a, Point b, Point c) { return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z); }

bool Contains(Point a, Point b, Point c, Point p)
{
    const double area = TwiceSignedArea(a, b, c);
    const double u = TwiceSignedArea(p, b, c) / area, v = TwiceSignedArea(a, p, c) / area;
    return u > 0 && v > 0 && u + v < 1;
}

bool EdgeIsStitched(int mask, int edge) { return (mask & edge) == 0; }
} // namespace

TEST(PatchIndexLayouts, EveryMaskCoversEachCellOnceTurningOneWay)
{
    // Points inside each cell, off its diagonals and off the stitching fans' edges: each must lie
    // in exactly one triangle, and the areas must add up to the patch, so nothing overlaps.
    const Point offsets[] = {{0.5, 0.3}, {0.3, 0.55}, {0.7, 0.45}, {0.45, 0.8}, {0.2, 0.1}, {0.85, 0.9}};
    for (int mask = 0; mask < kPatchLayoutCount; ++mask)
    {
        const std::vector<uint16_t> indices = BuildPatchTriangles(mask);
        ASSERT_EQ(indices.size() % 3, 0u);
        double totalArea = 0;
        std::vector<int> hits(16 * 16 * std::size(offsets), 0);
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const Point a = VertexPosition(indices[t]), b = VertexPosition(indices[t + 1]),
                        c = VertexPosition(indices[t + 2]);
            const double area = TwiceSignedArea(a, b, c) / 2;
            ASSERT_GT(area, 0) << "mask " << mask << " triangle " << t / 3;
            totalArea += area;
            for (int cell = 0; cell < 256; ++cell)
                for (size_t o = 0; o < std::size(offsets); ++o)
                {
                    const Point p{cell / 16 + offsets[o].x, cell % 16 + offsets[o].z};
                    if (Contains(a, b, c, p))
                        ++hits[cell * std::size(offsets) + o];
                }
        }
        EXPECT_DOUBLE_EQ(totalArea, 256) << "mask " << mask;
        for (size_t h = 0; h < hits.size(); ++h)
            EXPECT_EQ(hits[h], 1) << "mask " << mask << " cell " << h / std::size(offsets);
    }
}

TEST(PatchIndexLayouts, StitchedEdgesUseOnlyEvenVerticesAndPlainEdgesAll)
{
    const struct
    {
        int edge;
        int (*vertex)(int k); // vertex k (0 .. 16) along the edge
    } edges[] = {
        {kPatchEdgeLeft, [](int k) { return k; }},
        {kPatchEdgeRight, [](int k) { return 17 * 16 + k; }},
        {kPatchEdgeTop, [](int k) { return 17 * k + 16; }},
        {kPatchEdgeBottom, [](int k) { return 17 * k; }},
    };
    for (int mask = 0; mask < kPatchLayoutCount; ++mask)
    {
        const std::vector<uint16_t> indices = BuildPatchTriangles(mask);
        const std::set<int> used(indices.begin(), indices.end());
        for (const auto& edge : edges)
            for (int k = 0; k <= 16; ++k)
            {
                const bool expected = !EdgeIsStitched(mask, edge.edge) || k % 2 == 0;
                EXPECT_EQ(used.count(edge.vertex(k)) == 1, expected)
                    << "mask " << mask << " edge " << edge.edge << " vertex " << k;
            }
    }
}

TEST(PatchIndexLayouts, IndexCountsPerMask)
{
    // 1536 for the plain grid, 24 fewer per stitched edge.
    const size_t counts[kPatchLayoutCount] = {1440, 1464, 1464, 1488, 1464, 1488, 1488, 1512,
                                              1464, 1488, 1488, 1512, 1488, 1512, 1512, 1536};
    for (int mask = 0; mask < kPatchLayoutCount; ++mask)
    {
        EXPECT_EQ(BuildPatchTriangles(mask).size(), counts[mask]) << mask;
        EXPECT_EQ(GetPatchTriangles(mask), BuildPatchTriangles(mask)) << mask;
    }
    EXPECT_EQ(GetPatchTriangles(14 + 16), BuildPatchTriangles(14));
}
