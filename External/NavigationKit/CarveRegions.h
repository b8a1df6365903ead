#pragma once
// Where an obstacle's carve volume meets a tile's walking surface: one region per connected patch
// of contact, a vertical prism (side planes only) with the tile polygons it may cut. A volume out
// of reach above the surface cuts nothing; one touching two separate floors gives two regions.
// Everything is in the tile's local frame.
//
// Invariants:
// - A region's polygons are indices of the baked tile, each listed once; an empty list cuts
//   nothing.
// - Clipping keeps at most `kMaxClipVertices` vertices; a polygon that would pass the limit is
//   cut off there (its remaining clip planes are not applied to the lost part).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/CarveVolume.h"

struct ParsedTile;
struct TileSurface;

constexpr int kMaxClipVertices = 32;

struct CarveRegion
{
    std::vector<CarvePlane> planes;
    std::vector<int> polys;
};

// Points welded within a tolerance, found through 64 hashed grid buckets.
class PointWeldSet
{
public:
    explicit PointWeldSet(float tolerance = 0.01f, std::vector<Vector3f>* points = nullptr);
    void Clear();
    // The index of an existing point closer than the tolerance, else the new point's index.
    int Add(const Vector3f& p);
    const std::vector<Vector3f>& Points() const { return *m_Points; }
    // The low six bits of iz * 31 + ix * 3 + iy (two's complement, wrapping).
    static int Bucket(int ix, int iy, int iz)
    {
        return int((uint32_t(iz) * 31u + uint32_t(ix) * 3u + uint32_t(iy)) & 63u);
    }

private:
    float m_Tolerance;
    std::vector<Vector3f> m_OwnPoints;
    std::vector<Vector3f>* m_Points;
    int m_Heads[64];
    std::vector<int> m_Next;
};

// Appends the regions of one volume; false when no polygon's surface bounds overlap the grown
// obstacle bounds.
bool BuildCarveRegions(std::vector<CarveRegion>& regions, const CarveVolume& volume, const Vector3f& grownMin,
                       const Vector3f& grownMax, const TileSurface& surface, const ParsedTile& tile);

// -1: all inside (output untouched); 1: all outside; 0: clipped into output.
int ClipPolygonByPlane(const Vector3f* polygon, int count, const CarvePlane& plane, Vector3f* output, int& outputCount);
// Clips in place (up to kMaxClipVertices) by every plane; empties it when it falls outside one.
void ClipPolygonByPlanes(Vector3f* polygon, int& count, const std::vector<CarvePlane>& planes, Vector3f* scratch);

// Strict box overlap: boxes that only touch do not overlap.
bool CarveBoxesOverlap(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax);
