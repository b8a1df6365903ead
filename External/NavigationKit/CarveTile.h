#pragma once
// Carving one tile: from its baked blob and the shapes of the obstacles overlapping it, the blob
// of the carved tile (the tile format's layout, no node tree), or word to restore or remove the
// tile. Runs on a job worker; all memory but the finished blob is its own temporary memory.
//
// Invariants:
// - The baked blob is only read.
// - Polygons untouched by carving keep their baked detail meshes; pieces get a fan or a detail
//   mesh cut from the baked detail triangles under them.
// - A carve that would pass the clip buffers or the 16-bit vertex, polygon or detail limits is
//   refused: the tile is restored rather than written partly cut.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

struct CarveShape;
class CarvePolySet;
struct ParsedTile;
struct TileSurface;

enum CarveTileStatus
{
    kCarveTileReplace = 0, // remove the tile and add the new blob when there is one
    kCarveTileRestore = 1, // nothing was cut (or the carve was refused): the baked blob again
    kCarveTileRemove = 2,  // the baked blob was refused
};

struct CarveDetailMesh
{
    int poly = 0;
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
};

int CarveTile(unsigned char** outData, int* outSize, const unsigned char* bakedBlob, int bakedSize, int shapeCount,
              const CarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize);

void SnapVerticesToSurface(CarvePolySet& set, const TileSurface& surface);
// One record per new polygon that needs its own detail mesh (null for a fan); false when a record
// would pass the 16-bit detail limits.
bool BuildDetailMeshes(std::vector<CarveDetailMesh*>& records, const CarvePolySet& set, const TileSurface& surface,
                       const Vector3f& tileCenter, float tolerance);
// The new blob from NavAlloc, or null (size 0) when it cannot be allocated.
unsigned char* WriteCarvedTile(const Vector3f& tileCenter, const CarvePolySet& set, int& outSize,
                               const std::vector<CarveDetailMesh*>& records, const ParsedTile& baked);
