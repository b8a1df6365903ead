#pragma once
// Bakes a navigation mesh from walkable geometry with Recast (Debian's librecast-dev) and writes
// it as tile blobs in the engine's tile format, one per grid cell of `tileSize` metres from the
// world origin: the same grid the navigation mesh places tiles on.
//
// Invariants:
// - Every blob written passes the navigation mesh's tile checks and carries a node tree.
// - Polygon areas are the triangles' areas (0 to 31); polygon flags are 1 << area.
// - Triangles steeper than the slope limit, and triangles marked not walkable (area 255), only
//   block; cells without any walkable polygon get no tile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "External/NavigationKit/NavMesh.h"

constexpr uint8_t kBakeNotWalkable = 255;

struct NavMeshBakeSettings
{
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f; // degrees
    float cellSize = 1.0f / 6.0f;
    float cellHeight = 0.1f;
    int tileSizeCells = 48;
    float minRegionArea = 2.0f; // square metres
};

struct NavMeshBakeInput
{
    std::vector<float> vertices;    // x, y, z per vertex
    std::vector<int32_t> triangles; // three vertex indices per triangle
    std::vector<uint8_t> areas;     // one per triangle: 0 to 31, or kBakeNotWalkable
    // Boxes (minimum x, y, z, then maximum x, y, z) inside which no agent stands, whatever
    // triangles lie there: the inside of a closed blocking shape, which its faces alone leave open.
    std::vector<std::array<float, 6>> blockingBoxes;
};

struct NavMeshBakeResult
{
    NavMeshParams params;
    std::vector<std::vector<unsigned char>> tiles;
};

// False with a message when the settings or the input are unusable (no triangles, an index past
// the vertices, a non-finite value, sizes out of range) or Recast fails.
bool BakeNavMesh(const NavMeshBakeInput& input, const NavMeshBakeSettings& settings, NavMeshBakeResult& result,
                 std::string& error);
