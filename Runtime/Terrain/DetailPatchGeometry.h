#pragma once
// The geometry of one detail patch in one render mode: every object the patch's counts ask for,
// merged into one vertex list. Each object stands at a random point of its sample cell on the
// heightmap (the generator re-seeded per sample, so a patch always rebuilds identically), sized
// and coloured by a smooth noise between the prototype's dry and healthy ends; meshes are also
// turned by a random angle about the vertical axis. A density below 1 thins the objects evenly
// by an ordered 8 x 8 dither. Counting and building follow one rule, so a patch never emits more
// than was counted and never more than kMaximumDetailPatchVertices vertices.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

class DetailDatabase;
class Heightmap;

// The detail layers' render modes (a prototype's renderMode).
enum DetailRenderMode
{
    kDetailBillboardGrass = 0, // camera-facing quads that wave
    kDetailVertexLit = 1,      // meshes that do not wave
    kDetailWavingGrass = 2,    // waving grass and waving meshes
    kDetailRenderModeCount = 3
};

constexpr int kMaximumDetailPatchVertices = 50000;

struct DetailPatchTotals
{
    int vertices = 0;
    int indices = 0;
};

struct DetailPatchGeometry
{
    std::vector<Vector3f> positions; // terrain-local; billboards: every corner at the object's base
    std::vector<Vector3f> normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;        // in the detail atlas
    std::vector<Vector2f> terrainUVs; // the object's base across the terrain, 0..1
    std::vector<Vector4f> tangents;   // billboards only: x, y the corner's offset right and up
    std::vector<uint16_t> indices;
    float largestHalfWidth = 0; // billboards: of the widest quad
    float largestHeight = 0;    // billboards: of the tallest quad
};

// The ordered dither value (1 .. 64) of sample (sx, sz).
int DetailDitherValue(int sx, int sz);
// The objects a sample of count n draws at the density (0 .. 1).
int DetailObjectsOfSample(int count, float density, int sx, int sz);

// The vertices and indices the patch's objects of that render mode need at the density.
DetailPatchTotals CountDetailPatch(const DetailDatabase& database, int px, int py, int renderMode, float density);
// The patch's objects of that render mode; false (and geometry empty) when there are none. The
// heightmap's size places them; the database's generator is re-seeded per sample.
bool BuildDetailPatch(DetailDatabase& database, const Heightmap& heightmap, int px, int py, int renderMode,
                      float density, DetailPatchGeometry& geometry);
// The local bounds of the geometry: billboards grow so that quads turning to the camera stay inside.
AABB DetailPatchBounds(const DetailPatchGeometry& geometry, int renderMode);
