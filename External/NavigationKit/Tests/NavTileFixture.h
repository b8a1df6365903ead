#pragma once
// Small hand-made tile blobs for the navigation mesh tests: a tile of n x n square polygons on a
// plane, wound and linked as baked tiles are (internal neighbours inside, border sides on the
// tile's edges), each square with two detail triangles over its own corners, optionally with a
// node tree (one leaf per polygon under one root).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshTileFormat.h"

namespace NavTest
{
struct TileSpec
{
    int32_t x = 0, y = 0;
    float tileSize = 10.0f;
    int squares = 1; // squares per side
    float height = 0.0f;
    bool withNodes = true;
    uint32_t flags = 1;
    uint8_t area = 0;
};

// The blob's parts, editable before they are packed.
struct TileParts
{
    NavMeshTileHeader header{};
    std::vector<Vector3f> verts;
    std::vector<NavMeshPoly> polys;
    std::vector<NavMeshDetailMesh> detailMeshes;
    std::vector<Vector3f> detailVerts;
    std::vector<NavMeshDetailTri> detailTris;
    std::vector<NavMeshBVNode> nodes;
};

// The navigation mesh parameters of the grid tiles (10 m tiles, a 0.5 m agent).
inline NavMeshParams GridParams()
{
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.cellSize = 0.2f;
    return params;
}

inline TileSpec GridTile(int32_t x, int32_t y, int squares = 1, float height = 0.0f)
{
    TileSpec spec;
    spec.x = x;
    spec.y = y;
    spec.squares = squares;
    spec.height = height;
    return spec;
}

TileParts MakeGridTile(const TileSpec& spec);
// Packs the parts, setting the header's counts from the arrays.
std::vector<unsigned char> PackTile(const TileParts& parts);
inline std::vector<unsigned char> GridTileBlob(const TileSpec& spec) { return PackTile(MakeGridTile(spec)); }

uint32_t ReadWordAt(const std::vector<unsigned char>& blob, size_t offset);
void WriteWordAt(std::vector<unsigned char>& blob, size_t offset, uint32_t value);
} // namespace NavTest
