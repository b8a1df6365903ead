/*
 * Rebuilds one baked tile with obstacles cut out of it. `CarveTile` turns each shape into a volume
 * and then into regions, cuts the polygons, puts new corners back on the surface, cleans up, and
 * writes a new blob with matching detail meshes. Work is done relative to the tile's centre;
 * detail vertices return to world space once welded, and polygon vertices when the blob is
 * written. Polygon numbers change in the clean-up, so the detail records, which are indexed by
 * polygon, are made only after it.
 */
#include "External/NavigationKit/CarveTile.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "External/NavigationKit/CarvePolySet.h"
#include "External/NavigationKit/CarveRegions.h"
#include "External/NavigationKit/CarveVolume.h"
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMeshAllocator.h"
#include "External/NavigationKit/ObstacleShape.h"
#include "External/NavigationKit/PolygonCarving.h"
#include "External/NavigationKit/TileSurface.h"

namespace
{
constexpr float kCarveGrowth = 1.415f;
constexpr float kBorderTolerance = 0.01f;

// Clips each handed surface triangle to the polygon and welds the rest into the record.
class DetailMeshCollector : public SurfaceTriangleCollector
{
public:
    DetailMeshCollector(const std::vector<CarvePlane>& planes, CarveDetailMesh& record, PointWeldSet& weld)
        : m_Planes(planes), m_Record(record), m_Weld(weld)
    {
    }
    void Process(const TileSurface& surface, const SurfacePoly& poly, const int* triangles, int count) override
    {
        Vector3f polygon[kMaxClipVertices], scratch[kMaxClipVertices];
        for (int i = 0; i < count; ++i)
        {
            int n = 3;
            for (int c = 0; c < 3; ++c)
                polygon[c] = surface.TriangleVertex(poly, triangles[i], c);
            ClipPolygonByPlanes(polygon, n, m_Planes, scratch);
            // A single point is dropped. Two points are welded into the record but form no
            // triangle.
            if (n < 2)
                continue;
            const int w0 = m_Weld.Add(polygon[0]);
            int previous = m_Weld.Add(polygon[1]);
            for (int j = 2; j < n; ++j)
            {
                const int current = m_Weld.Add(polygon[j]);
                // The clipped polygon is split into a fan around its first point: five points give
                // 0-1-2, 0-2-3 and 0-3-4. Welding can merge neighbouring points, and a triangle
                // with two equal corners is left out while the fan moves on.
                if (w0 != previous && previous != current && w0 != current)
                {
                    m_Record.indices.push_back(uint16_t(w0));
                    m_Record.indices.push_back(uint16_t(previous));
                    m_Record.indices.push_back(uint16_t(current));
                }
                previous = current;
            }
        }
    }

private:
    const std::vector<CarvePlane>& m_Planes;
    CarveDetailMesh& m_Record;
    PointWeldSet& m_Weld;
};

// The records belong to the caller's list and many entries are null, which `delete` accepts.
void FreeRecords(std::vector<CarveDetailMesh*>& records)
{
    for (CarveDetailMesh*& record : records)
    {
        delete record;
        record = nullptr;
    }
}

// Border sides: 0 at max x, 2 at max z, 4 at min x, 6 at min z, in the edge's direction.
void FlagBorderEdges(NavMeshPoly* polys, int polyCount, const float* verts, const NavMeshTileHeader& baked)
{
    const auto near = [](float a, float b, float limit) {
        return std::fabs(a - limit) < kBorderTolerance && std::fabs(b - limit) < kBorderTolerance;
    };
    for (int i = 0; i < polyCount; ++i)
    {
        NavMeshPoly& poly = polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            // An edge with a neighbour inside the tile is never a border edge, so the links from
            // the clean-up must be in place by now.
            if (poly.neighbours[k] != 0)
                continue;
            const float* a = verts + 3 * poly.verts[k];
            const float* b = verts + 3 * poly.verts[(k + 1) % poly.vertCount];
            const float dx = b[0] - a[0], dz = b[2] - a[2];
            if (dz < 0.0f && near(a[0], b[0], baked.boundsMax[0]))
                poly.neighbours[k] = 0x8000;
            else if (dx > 0.0f && near(a[2], b[2], baked.boundsMax[2]))
                poly.neighbours[k] = 0x8002;
            else if (dz > 0.0f && near(a[0], b[0], baked.boundsMin[0]))
                poly.neighbours[k] = 0x8004;
            else if (dx < 0.0f && near(a[2], b[2], baked.boundsMin[2]))
                poly.neighbours[k] = 0x8006;
        }
    }
}
} // namespace

// Gives each corner of a new polygon the height of the surface it was cut from. Corners used only
// by baked polygons keep their height. The vertices are not put into new weld buckets, so no
// welding may follow.
void SnapVerticesToSurface(CarvePolySet& set, const TileSurface& surface)
{
    std::vector<int> owner(set.vertices.size(), -1);
    for (size_t i = 0; i < set.polys.size(); ++i)
    {
        if (set.polys[i].isNew != 1)
            continue;
        // A corner shared by several new polygons is sampled on the source of the last one, so it
        // gets one height and the pieces stay joined.
        for (int k = 0; k < set.polys[i].vertCount; ++k)
            owner[set.polys[i].verts[k]] = set.sourcePoly[i];
    }
    for (size_t v = 0; v < owner.size(); ++v)
    {
        if (owner[v] < 0 || size_t(owner[v]) >= surface.polys.size())
            continue;
        Vector3f& p = set.vertices[v];
        SurfaceHeightSampler sampler(p, p.y, 3.4028235e38f);
        // Looks 0.1 to each side in x and z, so a corner on the rim of its source polygon still
        // has triangles near it.
        QuerySurfaceTriangles(surface, surface.polys[size_t(owner[v])], Vector3f(p.x - 0.1f, p.y, p.z - 0.1f),
                              Vector3f(p.x + 0.1f, p.y, p.z + 0.1f), sampler);
        p.y = sampler.Height();
    }
}

// `records` must hold one null entry for each polygon. An entry left null for a new polygon tells
// `WriteCarvedTile` to build a plain fan. False means a mesh too large for 16-bit numbers; records
// made up to then stay in the list for the caller to free.
bool BuildDetailMeshes(std::vector<CarveDetailMesh*>& records, const CarvePolySet& set, const TileSurface& surface,
                       const Vector3f& tileCenter, float tolerance)
{
    for (size_t i = 0; i < set.polys.size(); ++i)
    {
        const CarvePoly& poly = set.polys[i];
        if (poly.isNew != 1 || size_t(set.sourcePoly[i]) >= surface.polys.size())
            continue;
        const SurfacePoly& source = surface.polys[size_t(set.sourcePoly[i])];
        if (poly.vertCount == source.vertexCount)
            continue; // a fan over its own corners
        const std::vector<Vector3f> corners = set.GetPolyVertices(int(i));
        std::vector<CarvePlane> planes;
        AppendOutlinePlanes(corners, planes);
        Vector3f lo = corners[0], hi = corners[0];
        for (const Vector3f& c : corners)
        {
            lo = Min(lo, c);
            hi = Max(hi, c);
        }
        // Widened sideways by two tolerances, so triangles lying along the polygon's outline are
        // not missed through rounding. The height range stays that of the corners.
        lo.x -= 2.0f * tolerance;
        lo.z -= 2.0f * tolerance;
        hi.x += 2.0f * tolerance;
        hi.z += 2.0f * tolerance;
        CarveDetailMesh* record = new CarveDetailMesh();
        // Listed before it is filled, so the early return below cannot leak it.
        records[i] = record;
        record->poly = int(i);
        PointWeldSet weld(tolerance, &record->vertices);
        DetailMeshCollector collector(planes, *record, weld);
        QuerySurfaceTriangles(surface, source, lo, hi, collector);
        // Moved to world space only after the query: the planes and the weld grid work in the
        // local frame.
        for (Vector3f& v : record->vertices)
            v += tileCenter;
        // Detail triangles number the polygon's corners first: both counts must stay 16-bit.
        if (record->vertices.size() + poly.vertCount > 0xFFFFu || record->indices.size() / 3 > 0xFFFFu)
            return false;
    }
    return true;
}

// Returns a blob from `NavAlloc` that the caller then owns, or null with a size of 0. Needs one
// entry in `records` for each polygon, in the set's final order.
unsigned char* WriteCarvedTile(const Vector3f& tileCenter, const CarvePolySet& set, int& outSize,
                               const std::vector<CarveDetailMesh*>& records, const ParsedTile& baked)
{
    outSize = 0;
    const int nv = int(set.vertices.size());
    const int np = int(set.polys.size());
    int64_t detailVerts = 0, detailTris = 0;
    // Must choose between copy, record and fan exactly as the writing loop further down does,
    // since these sums fix the room it writes into. They are 64-bit so that the limit test below
    // sees the true totals.
    for (int i = 0; i < np; ++i)
    {
        const CarvePoly& poly = set.polys[size_t(i)];
        if (poly.isNew == 1 && records[size_t(i)] != nullptr)
        {
            detailVerts += int64_t(records[size_t(i)]->vertices.size());
            detailTris += int64_t(records[size_t(i)]->indices.size() / 3);
        }
        else if (poly.isNew == 1)
            detailTris += poly.vertCount - 2;
        else
        {
            const NavMeshDetailMesh& source = baked.arrays.detailMeshes[set.sourcePoly[size_t(i)]];
            detailVerts += source.vertCount;
            detailTris += source.triCount;
        }
    }
    // Starting from the baked header keeps the fields not set here, the bounds among them. The
    // node count is zeroed because the baked nodes are not carried over.
    NavMeshTileHeader header = *baked.header;
    header.polyCount = np;
    header.vertCount = nv;
    header.detailMeshCount = np;
    header.detailVertCount = int32_t(detailVerts);
    header.detailTriCount = int32_t(detailTris);
    header.bvNodeCount = 0;
    const int64_t size = TileBlobSize(header);
    if (size <= 0 || size > INT32_MAX || detailVerts > INT32_MAX || detailTris > INT32_MAX)
        return nullptr;
    unsigned char* blob = static_cast<unsigned char*>(NavAlloc(size_t(size)));
    if (blob == nullptr)
        return nullptr;
    std::memset(blob, 0, size_t(size));
    outSize = int(size);
    // The header has to be in the blob first, because `LocateTileArrays` is given only the blob to
    // find the arrays from.
    std::memcpy(blob, &header, sizeof(header));
    const NavMeshTileArrays out = LocateTileArrays(blob);

    for (int v = 0; v < nv; ++v)
    {
        const Vector3f world = set.vertices[size_t(v)] + tileCenter;
        out.verts[3 * v] = world.x;
        out.verts[3 * v + 1] = world.y;
        out.verts[3 * v + 2] = world.z;
    }
    for (int i = 0; i < np; ++i)
    {
        const CarvePoly& source = set.polys[size_t(i)];
        NavMeshPoly& poly = out.polys[i];
        // Entries past the corner count keep the zero from the `memset`.
        for (int k = 0; k < source.vertCount; ++k)
        {
            poly.verts[k] = source.verts[k];
            poly.neighbours[k] = source.neis[k];
        }
        poly.vertCount = source.vertCount;
        // A piece inherits the area of the baked polygon it was cut from. The flags hold one bit
        // for that area: a masked value of 3 gives 8.
        poly.area = baked.arrays.polys[set.sourcePoly[size_t(i)]].area;
        poly.flags = 1u << (poly.area & (kMaxAreas - 1));
    }
    // Needs both the world-space vertices and the neighbour links written above.
    FlagBorderEdges(out.polys, np, out.verts, *baked.header);

    uint32_t vb = 0, tb = 0;
    for (int i = 0; i < np; ++i)
    {
        const CarvePoly& source = set.polys[size_t(i)];
        NavMeshDetailMesh& detail = out.detailMeshes[i];
        const int n = source.vertCount;
        const CarveDetailMesh* record = records[size_t(i)];
        if (source.isNew != 1)
        {
            const NavMeshDetailMesh& baseline = baked.arrays.detailMeshes[set.sourcePoly[size_t(i)]];
            // Detail triangles number the polygon's corners first and its extra vertices after
            // them, relative to the mesh's own base. The baked triangles can thus be copied
            // unchanged to a new place, as long as the corner count is the same; `CarveTile` marks
            // polygons that lost a corner as new for this reason.
            detail = NavMeshDetailMesh{vb, tb, baseline.vertCount, baseline.triCount};
            std::memcpy(out.detailVerts + 3 * vb, baked.arrays.detailVerts + 3 * baseline.vertBase,
                        sizeof(float) * 3 * baseline.vertCount);
            std::memcpy(out.detailTris + tb, baked.arrays.detailTris + baseline.triBase,
                        sizeof(NavMeshDetailTri) * baseline.triCount);
            vb += baseline.vertCount;
            tb += baseline.triCount;
        }
        else if (record != nullptr)
        {
            const uint32_t vertexCount = uint32_t(record->vertices.size());
            const uint32_t triCount = uint32_t(record->indices.size() / 3);
            detail = NavMeshDetailMesh{vb, tb, uint16_t(vertexCount), uint16_t(triCount)};
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                out.detailVerts[3 * (vb + v)] = record->vertices[v].x;
                out.detailVerts[3 * (vb + v) + 1] = record->vertices[v].y;
                out.detailVerts[3 * (vb + v) + 2] = record->vertices[v].z;
            }
            // Bit k of a vertex's mask: it lies on the polygon's edge k.
            std::vector<uint32_t> mask(vertexCount, 0);
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                for (int k = 0; k < n; ++k)
                {
                    float t;
                    const Vector3f a = set.vertices[source.verts[k]] + tileCenter;
                    const Vector3f b = set.vertices[source.verts[(k + 1) % n]] + tileCenter;
                    // Measured in x and z only, and squared: 1e-4 means closer than 0.01. A vertex
                    // at a corner lies on two edges and gets both bits.
                    if (DistPointSegSqr2D(record->vertices[v], a, b, t) < 1e-4f)
                        mask[v] |= 1u << k;
                }
            }
            for (uint32_t t = 0; t < triCount; ++t)
            {
                const uint16_t a = record->indices[3 * t], b = record->indices[3 * t + 1],
                               c = record->indices[3 * t + 2];
                NavMeshDetailTri& tri = out.detailTris[tb + t];
                // Record vertices follow the corners: in a quad, record vertex 0 becomes number 4.
                // `BuildDetailMeshes` has checked that the sum fits 16 bits.
                tri.verts[0] = uint16_t(n + a);
                tri.verts[1] = uint16_t(n + b);
                tri.verts[2] = uint16_t(n + c);
                // A triangle side lies on the polygon's outline when both its ends share an edge
                // bit. Each side has two bits of its own, of which the lower is set: 1 for a-b, 4
                // for b-c, 0x10 for c-a. With masks 1, 3 and 4 only a-b shares a bit, so the flags
                // are 1.
                tri.edgeFlags = uint16_t(((mask[a] & mask[b]) ? 1 : 0) | ((mask[b] & mask[c]) ? 4 : 0) |
                                         ((mask[c] & mask[a]) ? 0x10 : 0));
            }
            vb += vertexCount;
            tb += triCount;
        }
        else
        {
            // A fan uses only the polygon's corners, so it has no vertices of its own and `vb`
            // does not advance.
            detail = NavMeshDetailMesh{0, tb, 0, uint16_t(n - 2)};
            for (int k = 2; k < n; ++k)
            {
                NavMeshDetailTri& tri = out.detailTris[tb + uint32_t(k - 2)];
                tri.verts[0] = 0;
                tri.verts[1] = uint16_t(k - 1);
                tri.verts[2] = uint16_t(k);
                // Side b-c is always on the outline; the first triangle adds a-b and the last adds
                // c-a. A quad gets 5 and 0x14, a lone triangle 0x15.
                tri.edgeFlags = uint16_t(4 | (k == 2 ? 1 : 0) | (k == n - 1 ? 0x10 : 0));
            }
            tb += uint32_t(n - 2);
        }
    }
    return blob;
}

// The outputs are null and 0 unless a blob was written. A replace result with null data is what
// comes back when nothing of the tile is left.
int CarveTile(unsigned char** outData, int* outSize, const unsigned char* bakedBlob, int bakedSize, int shapeCount,
              const CarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize)
{
    *outData = nullptr;
    *outSize = 0;
    if (shapeCount <= 0)
        return kCarveTileRestore;
    ParsedTile tile;
    if (!ParseTileBlob(bakedBlob, bakedSize, tile))
        return kCarveTileRemove;
    const Vector3f center = ParsedTileCenter(tile);
    // The factor is 1/16384, so a tile of size 256 is welded at 0.015625.
    const float tolerance = float(double(tileSize) * 6.103515625e-05);
    TileSurface surface;
    BuildTileSurface(surface, tile, center);

    std::vector<CarveRegion> regions;
    CarveVolume volume;
    volume.reserve(kCarveVolumeReserve);
    for (int s = 0; s < shapeCount; ++s)
    {
        const CarveShape& shape = shapes[s];
        bool built = false;
        // Any other shape value builds nothing and is skipped.
        if (shape.shape == 1)
            built = BuildBoxCarveVolume(shape, center, walkableHeight, walkableRadius, volume);
        else if (shape.shape == 0)
            built = BuildCapsuleCarveVolume(shape, center, walkableHeight, walkableRadius, volume);
        if (!built)
            continue;
        // A surface triangle gains at most one vertex per plane: refuse what the clip buffers
        // could not hold.
        if (3 + volume.size() > size_t(kMaxClipVertices))
            return kCarveTileRestore;
        Vector3f grownMin = shape.boundsMin - center, grownMax = shape.boundsMax - center;
        // With a radius of 0.5 the box grows by 0.7075 on each side, and with a height of 2 it
        // reaches 2.83 further down. The top is not raised, so surface wholly above the obstacle's
        // bounds is not picked.
        grownMin.x -= walkableRadius * kCarveGrowth;
        grownMin.z -= walkableRadius * kCarveGrowth;
        grownMax.x += walkableRadius * kCarveGrowth;
        grownMax.z += walkableRadius * kCarveGrowth;
        grownMin.y -= walkableHeight * kCarveGrowth;
        BuildCarveRegions(regions, volume, grownMin, grownMax, surface, tile);
    }

    CarvePolySet set;
    set.Init(tolerance);
    set.AddTile(tile, center);
    // Overflow is tested before the cut, when the tile itself may be too large, and again after
    // it, since pieces add vertices. In both cases nothing is written.
    if (set.Overflowed() || !CarvePolys(set, regions) || set.Overflowed())
        return kCarveTileRestore;
    if (set.polys.empty())
        return kCarveTileReplace;
    SnapVerticesToSurface(set, surface);
    set.CleanUp();
    if (set.polys.empty())
        return kCarveTileReplace;
    // A baked polygon that lost a corner to a collapsed sliver no longer matches its baked detail
    // mesh: it gets one cut from the surface like a piece.
    for (size_t i = 0; i < set.polys.size(); ++i)
    {
        if (set.polys[i].isNew == 0 && set.polys[i].vertCount != tile.arrays.polys[set.sourcePoly[i]].vertCount)
            set.polys[i].isNew = 1;
    }
    // Sized after the clean-up, which drops and reorders polygons.
    std::vector<CarveDetailMesh*> records(set.polys.size(), nullptr);
    const bool detailFits = BuildDetailMeshes(records, set, surface, center, tolerance);
    if (detailFits)
        *outData = WriteCarvedTile(center, set, *outSize, records, tile);
    // The blob holds copies of the records' data, so they can go now; this also frees those of a
    // build that stopped early.
    FreeRecords(records);
    return detailFits ? kCarveTileReplace : kCarveTileRestore;
}
