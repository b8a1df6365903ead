/*
 * Turns one obstacle volume into the vertical prisms that will cut a tile. Polygons whose surface
 * bounds overlap the grown obstacle box are gathered into connected patches, and each patch's
 * surface triangles are clipped by the volume. The surviving points are welded, flattened and
 * wrapped in a convex outline, whose sides become the region's planes. The exact height of the
 * volume therefore matters only while points are collected, not in the resulting prism.
 */
#include "External/NavigationKit/CarveRegions.h"
#include <algorithm>
#include <cmath>
#include "External/NavigationKit/ObstacleShape.h"
#include "External/NavigationKit/TileSurface.h"

namespace
{
int WeldCell(float v, float cell) { return WeldGridCell(v, cell); }

// Clips each handed triangle by the volume and welds what is left; notes whether any remained.
class VolumePointCollector : public SurfaceTriangleCollector
{
public:
    VolumePointCollector(const CarveVolume& volume, PointWeldSet& points) : m_Volume(volume), m_Points(points) {}
    // Points gather across all polygons of a patch, while `touched` belongs to one collector, so
    // the caller makes a new collector for each polygon it wants an answer about. A triangle that
    // meets the volume in a single point still counts as touched.
    void Process(const TileSurface& surface, const SurfacePoly& poly, const int* triangles, int count) override
    {
        Vector3f polygon[kMaxClipVertices], scratch[kMaxClipVertices];
        for (int i = 0; i < count; ++i)
        {
            int n = 3;
            for (int c = 0; c < 3; ++c)
                polygon[c] = surface.TriangleVertex(poly, triangles[i], c);
            ClipPolygonByPlanes(polygon, n, m_Volume, scratch);
            for (int k = 0; k < n; ++k)
                m_Points.Add(polygon[k]);
            if (n > 0)
                touched = true;
        }
    }
    bool touched = false;

private:
    const CarveVolume& m_Volume;
    PointWeldSet& m_Points;
};
} // namespace

bool CarveBoxesOverlap(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    for (int i = 0; i < 3; ++i)
    {
        const float centreDistance = std::fabs((aMin[i] + aMax[i]) - (bMin[i] + bMax[i])) * 0.5f;
        const float halfSizes = ((aMax[i] - aMin[i]) + (bMax[i] - bMin[i])) * 0.5f;
        // Boxes from 0 to 2 and from 2 to 4 have centres 2 apart and half sizes adding up to 2, so
        // they do not overlap. The negated test also turns a NaN into no overlap.
        if (!(centreDistance < halfSizes))
            return false;
    }
    return true;
}

// A vector passed in is emptied here and then filled by `Add`. It must outlive the set, and its
// points must not be moved or removed while welding goes on, since the chains refer to them by
// index and by grid cell.
PointWeldSet::PointWeldSet(float tolerance, std::vector<Vector3f>* points)
    : m_Tolerance(tolerance), m_Points(points ? points : &m_OwnPoints)
{
    Clear();
}

void PointWeldSet::Clear()
{
    m_Points->clear();
    m_Next.clear();
    std::fill(std::begin(m_Heads), std::end(m_Heads), -1);
}

int PointWeldSet::Add(const Vector3f& p)
{
    const float cell = 10.0f * m_Tolerance;
    const float toleranceSq = m_Tolerance * m_Tolerance;
    const int x0 = WeldCell(p.x - m_Tolerance, cell), x1 = WeldCell(p.x + m_Tolerance, cell);
    const int y0 = WeldCell(p.y - m_Tolerance, cell), y1 = WeldCell(p.y + m_Tolerance, cell);
    const int z0 = WeldCell(p.z - m_Tolerance, cell), z1 = WeldCell(p.z + m_Tolerance, cell);
    for (int iz = z0; iz <= z1; ++iz)
    {
        for (int iy = y0; iy <= y1; ++iy)
        {
            for (int ix = x0; ix <= x1; ++ix)
            {
                for (int i = m_Heads[Bucket(ix, iy, iz)]; i != -1; i = m_Next[size_t(i)])
                {
                    if (SqrMagnitude((*m_Points)[size_t(i)] - p) < toleranceSq)
                        return i;
                }
            }
        }
    }
    // `m_Next` grows in step with the points: entry i links point i to the one that headed its
    // bucket before.
    const int index = int(m_Points->size());
    m_Points->push_back(p);
    const int bucket = Bucket(WeldCell(p.x, cell), WeldCell(p.y, cell), WeldCell(p.z, cell));
    m_Next.push_back(m_Heads[bucket]);
    m_Heads[bucket] = index;
    return index;
}

// Inside means a distance of zero or less. `count` may be at most `kMaxClipVertices`, the size of
// the distance table.
int ClipPolygonByPlane(const Vector3f* polygon, int count, const CarvePlane& plane, Vector3f* output, int& outputCount)
{
    float distances[kMaxClipVertices];
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (int i = 0; i < count; ++i)
    {
        distances[i] = plane.Distance(polygon[i]);
        lo = std::min(lo, distances[i]);
        hi = std::max(hi, distances[i]);
    }
    // An empty polygon also ends here, because `hi` keeps its negative start value; it stays empty
    // and is reported as inside.
    if (hi <= 0.0f)
        return -1;
    if (lo > 0.0f)
        return 1;
    outputCount = 0;
    const auto emit = [&](const Vector3f& v) {
        if (outputCount < kMaxClipVertices)
            output[outputCount++] = v;
    };
    for (int i = 0; i < count; ++i)
    {
        const int prev = (i + count - 1) % count;
        const float dp = distances[prev], dc = distances[i];
        if (dp > 0.0f && dc < 0.0f)
        {
            // The weight t belongs to the outside corner in both branches, so an edge shared by
            // two triangles is cut by the same arithmetic whichever way it is walked. With
            // distances 3 and -1, t is 0.25 and the point is a quarter of the outside corner plus
            // three quarters of the inside one.
            const float t = -dc / (dp - dc);
            emit(polygon[prev] * t + polygon[i] * (1.0f - t));
        }
        else if (dp < 0.0f && dc > 0.0f)
        {
            const float t = -dp / (dc - dp);
            emit(polygon[i] * t + polygon[prev] * (1.0f - t));
        }
        // A corner exactly on the plane is kept here and starts no crossing above, so it is not
        // doubled. A polygon that only touches the plane from outside shrinks to those corners,
        // which can leave one or two points.
        if (dc <= 0.0f)
            emit(polygon[i]);
    }
    return 0;
}

void ClipPolygonByPlanes(Vector3f* polygon, int& count, const std::vector<CarvePlane>& planes, Vector3f* scratch)
{
    for (const CarvePlane& plane : planes)
    {
        int clipped = 0;
        const int r = ClipPolygonByPlane(polygon, count, plane, scratch, clipped);
        // Only a cut result is copied back; on -1 the scratch buffer holds nothing new and the
        // polygon stands as it is.
        if (r == 1)
        {
            count = 0;
            return;
        }
        if (r == 0)
        {
            std::copy(scratch, scratch + clipped, polygon);
            count = clipped;
        }
    }
}

bool BuildCarveRegions(std::vector<CarveRegion>& regions, const CarveVolume& volume, const Vector3f& grownMin,
                       const Vector3f& grownMax, const TileSurface& surface, const ParsedTile& tile)
{
    // Flags run from 0 (out of the box) through 1 (waiting) to 2 (taken). This relies on the
    // surface and the tile numbering their polygons alike.
    const size_t polyCount = surface.polys.size();
    std::vector<uint8_t> flags(polyCount, 0);
    for (size_t i = 0; i < polyCount; ++i)
    {
        Vector3f lo, hi;
        SurfacePolyBounds(surface, int(i), lo, hi);
        if (CarveBoxesOverlap(lo, hi, grownMin, grownMax))
            flags[i] = 1;
    }
    // Connected patches of overlapping polygons, through internal neighbours.
    std::vector<CarveRegion> found;
    std::vector<int> stack;
    for (size_t i = 0; i < polyCount; ++i)
    {
        if (flags[i] != 1)
            continue;
        flags[i] = 2;
        CarveRegion region;
        stack.assign(1, int(i));
        while (!stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            region.polys.push_back(p);
            const NavMeshPoly& poly = tile.arrays.polys[p];
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const uint16_t nb = poly.neighbours[k];
                if (nb == 0 || (nb & kBorderEdgeBit) != 0 || size_t(nb - 1) >= polyCount)
                    continue;
                if (flags[nb - 1u] == 1)
                {
                    // Marked when pushed, not when popped, so a polygon reached from two sides
                    // enters the stack once.
                    flags[nb - 1u] = 2;
                    stack.push_back(nb - 1);
                }
            }
        }
        found.push_back(std::move(region));
    }
    if (found.empty())
        return false;

    regions.reserve(regions.size() + found.size());
    PointWeldSet points(0.01f);
    for (CarveRegion& region : found)
    {
        points.Clear();
        for (size_t j = 0; j < region.polys.size();)
        {
            VolumePointCollector collector(volume, points);
            QuerySurfaceTriangles(surface, surface.polys[size_t(region.polys[j])], grownMin, grownMax, collector);
            // Overlapping bounds were only a first guess: a polygon the volume itself misses is
            // swapped out, and j stays to test its replacement. The patch is not split again if
            // this removes a polygon linking two others.
            if (collector.touched)
                ++j;
            else
            {
                region.polys[j] = region.polys.back();
                region.polys.pop_back();
            }
        }
        std::vector<Vector3f> outline;
        if (!points.Points().empty())
        {
            std::vector<Vector3f> flat;
            flat.reserve(points.Points().size());
            for (const Vector3f& p : points.Points())
                flat.emplace_back(p.x, 0.0f, p.z);
            outline = ConvexHull2D(std::move(flat));
            SimplifyPolygon2D(outline, 0.01f);
            // The offset of 0.011 is just above the 0.01 used for welding and simplifying.
            if (outline.size() >= 3)
                outline = OffsetPolygon2D(outline, 0.011f);
        }
        // Also catches an outline lost in the offset. The region is still appended, but without
        // polygons it has nothing to cut.
        if (outline.size() < 3)
        {
            region.polys.clear();
            outline.clear();
        }
        AppendOutlinePlanes(outline, region.planes);
        regions.push_back(std::move(region));
    }
    return true;
}
