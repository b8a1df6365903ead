#pragma once
// The polygons of one tile while it is carved: the baked polygons first, then the pieces that
// replace the cut ones. Vertices are shared and welded within a tolerance tied to the tile size,
// so pieces of different cuts meet exactly. The clean-up removes slivers and unused vertices and
// links the neighbours for the new blob. Everything is in the tile's local frame.
//
// Invariants:
// - `sourcePoly` runs parallel to `polys`: the baked polygon each polygon is or was cut from.
// - Polygons have 3 to 6 vertices once cleaned up; `neis` is 0 (none) or a polygon index + 1.
// - Vertex and polygon numbers are 16-bit: `AddVertex` and the carving refuse to pass 65535
//   vertices, and a carved tile holds at most 32767 polygons (bit 15 of a neighbour value marks
//   border edges); `Overflowed` tells whether a limit was hit.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

struct ParsedTile;

struct CarvePoly
{
    uint16_t neis[6];
    uint16_t verts[6];
    uint8_t vertCount;
    uint8_t isNew;
};
static_assert(sizeof(CarvePoly) == 26);

constexpr int kCarveWeldBuckets = 2048;
constexpr int kMaxCarveVertices = 65535;
constexpr int kMaxCarvePolys = 32767;

class CarvePolySet
{
public:
    void Init(float tolerance);
    void AddTile(const ParsedTile& tile, const Vector3f& tileCenter);
    // The new vertex's index, or -1 (and the overflow flag) past 65535 vertices.
    int AddVertex(const Vector3f& point);
    // An existing vertex strictly closer than the tolerance, else a new one.
    int WeldVertex(const Vector3f& point);
    void AddPoly(const uint16_t* verts, int count, int source);
    std::vector<Vector3f> GetPolyVertices(int poly) const;
    void CleanUp();
    void Destroy();

    // The low eleven bits of ix * 835 + iy * 65 + iz * 799 (two's complement, wrapping).
    static int Bucket(int ix, int iy, int iz)
    {
        return int((uint32_t(ix) * 835u + uint32_t(iy) * 65u + uint32_t(iz) * 799u) & (kCarveWeldBuckets - 1u));
    }
    bool Overflowed() const { return overflow; }

    std::vector<CarvePoly> polys;
    std::vector<Vector3f> vertices;
    std::vector<int> sourcePoly;
    float weldTolerance = 0.0f;
    float clipTolerance = 0.0f;
    bool overflow = false;

    // Clean-up passes, in the order `CleanUp` runs them.
    bool IsDegeneratePoly(const CarvePoly& poly) const;
    void RemoveDegeneratePolys();
    void CollapsePoly(int poly);
    void RemoveDuplicateVertices();
    void CompactVertices();
    void BuildPolyAdjacency();

private:
    void ReplaceVertexIndex(uint16_t from, uint16_t to);
    std::vector<int> m_Heads;
    std::vector<int> m_Next;
};
