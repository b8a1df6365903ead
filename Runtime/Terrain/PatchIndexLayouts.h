#pragma once
// The sixteen index layouts of a terrain patch. A patch is a grid of 17 x 17 vertices, vertex
// (i, j) at index 17 * i + j (i along x, j along z), covering 16 x 16 cells. Each of its four edges
// either meets a neighbour of the same level or finer (the edge uses all 17 of its vertices) or a
// neighbour one level coarser (the edge is stitched: it uses only its even vertices, which lie on
// the coarser neighbour's edge, so no crack opens between them).
//
// The edge mask says which edges are plain: bit 0 left (i = 0), bit 1 right (i = 16), bit 2 top
// (j = 16), bit 3 bottom (j = 0); 15 is the plain grid, 0 stitches every edge. Every layout is a
// triangle list that covers each cell once, every triangle turning the same way (counter-clockwise
// seen from above, +y), with 1536 - 24 x (stitched edges) indices.
#include <cstdint>
#include <vector>

namespace TerrainPatches
{
constexpr int kPatchEdgeLeft = 1;
constexpr int kPatchEdgeRight = 2;
constexpr int kPatchEdgeTop = 4;
constexpr int kPatchEdgeBottom = 8;
constexpr int kPatchEdgesPlain = 15;
constexpr int kPatchLayoutCount = 16;

// The triangle list of an edge mask (taken modulo 16).
std::vector<uint16_t> BuildPatchTriangles(int edgeMask);
// The same, built once per process on first request (main thread only).
const std::vector<uint16_t>& GetPatchTriangles(int edgeMask);
} // namespace TerrainPatches
