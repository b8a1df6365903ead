#pragma once
// The walking surface of one baked tile for carving: the polygons' own vertices and detail
// vertices in the tile's local frame (minus the tile centre), the detail triangles, and per
// polygon with more than 6 triangles a small bounding-volume tree. Lives for one tile carve.
//
// Invariants:
// - A polygon's surface vertices are its own vertices followed by its detail vertices, so vertex
//   number k of one of its triangles is `vertices[firstVertex + k]`, as in the blob.
// - Triangle t of the blob occupies `triangles[4t .. 4t + 3]` (three vertex numbers and the
//   edge-flags word).
// - Tree nodes are depth-first, each inner node before its left, then its right subtree; a leaf's
//   index is a triangle number within its polygon, an inner node's is minus the number of nodes
//   in its subtree below it.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMeshTileFormat.h"

// The header and arrays of a native tile blob.
struct ParsedTile
{
    const NavMeshTileHeader* header = nullptr;
    NavMeshTileArrays arrays{};
};
// True for a native blob with the right magic and version whose length matches its header, whose
// indices stay in range and whose positions are finite.
bool ParseTileBlob(const unsigned char* blob, int64_t size, ParsedTile& parsed);
Vector3f ParsedTileVertex(const ParsedTile& tile, int index);
Vector3f ParsedTileCenter(const ParsedTile& tile);

struct SurfacePoly
{
    int firstVertex = 0, vertexCount = 0;
    int firstTriangle = 0, triangleCount = 0;
    int firstNode = 0, nodeCount = 0;
};

struct SurfaceBVNode
{
    Vector3f boundsMin, boundsMax;
    int index = 0;
};

struct TileSurface
{
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> triangles;
    std::vector<SurfacePoly> polys;
    std::vector<SurfaceBVNode> nodes;

    Vector3f TriangleVertex(const SurfacePoly& poly, int triangle, int corner) const
    {
        return vertices[size_t(poly.firstVertex + triangles[size_t(4 * triangle + corner)])];
    }
};

// Receives the polygon's triangles (blob triangle numbers) that may overlap a box, at most 32
// at a time.
class SurfaceTriangleCollector
{
public:
    virtual ~SurfaceTriangleCollector() = default;
    virtual void Process(const TileSurface& surface, const SurfacePoly& poly, const int* triangles, int count) = 0;
};
constexpr int kSurfaceTriangleBatch = 32;

// The weld grid cell of a coordinate: truncated toward zero, held within +-2^30 for any input.
inline int WeldGridCell(float v, float cell)
{
    const float q = v / cell;
    return q > -1073741824.0f ? (q < 1073741824.0f ? int(q) : 1073741824) : -1073741824;
}

void BuildTileSurface(TileSurface& surface, const ParsedTile& tile, const Vector3f& tileCenter);
void SurfacePolyBounds(const TileSurface& surface, int poly, Vector3f& boundsMin, Vector3f& boundsMax);
// Hands over the triangles whose tree boxes overlap the box in x and z (touching counts).
void QuerySurfaceTriangles(const TileSurface& surface, const SurfacePoly& poly, const Vector3f& boundsMin,
                           const Vector3f& boundsMax, SurfaceTriangleCollector& collector);

// The surface height under a point: the last triangle containing it, or else the nearest edge
// point in 2D. Start with height = the point's y and best = FLT_MAX.
class SurfaceHeightSampler : public SurfaceTriangleCollector
{
public:
    SurfaceHeightSampler(const Vector3f& point, float height, float best)
        : m_Point(point), m_Height(height), m_Best(best)
    {
    }
    void Process(const TileSurface& surface, const SurfacePoly& poly, const int* triangles, int count) override;
    float Height() const { return m_Height; }

private:
    Vector3f m_Point;
    float m_Height;
    float m_Best;
};
