#pragma once
// Writes one baked tile (Recast's polygon and detail meshes, described without Recast's types) as
// a tile blob in the engine's format, with a node tree over the polygons' detail bounds.
//
// Invariants:
// - Border edges become sides 0 to 7 of the tile grid; walls become neighbour 0; internal edges
//   name the neighbouring polygon's index + 1.
// - Detail vertices exclude each polygon's own corners, which the detail triangles name by
//   position.
#include <cstdint>
#include <vector>

struct BakedTileGeometry
{
    int tileX = 0, tileY = 0;
    float cellSize = 0.0f, cellHeight = 0.0f;
    float boundsMin[3] = {}, boundsMax[3] = {};
    int vertexCount = 0;
    const uint16_t* vertices = nullptr; // 3 per vertex, in cells from boundsMin
    int polyCount = 0;
    const uint16_t* polys = nullptr;    // 2 x maxVertsPerPoly per polygon: corners, then neighbours
    const uint8_t* polyAreas = nullptr; // 1 + the area (0 to 31)
    int maxVertsPerPoly = 0;
    const uint32_t* detailMeshes = nullptr; // 4 per polygon: first vertex, count, first triangle, count
    const float* detailVertices = nullptr;
    const uint8_t* detailTriangles = nullptr; // 4 per triangle: three corners and the edge flags
};

std::vector<unsigned char> WriteBakedTile(const BakedTileGeometry& geometry);
