// The navigation mesh's polygon lookups: outlines with their neighbours, the grid cell of a world
// position and the polygons overlapping a box (through a tile's node tree when it has one).
#include <climits>
#include <cmath>
#include "External/NavigationKit/NavMesh.h"

// Turns a query box into a range of grid cells, visits the tiles found in each and tests their
// polygons by node tree or by vertex bounds. Matches pass through a PolyBatch, so the collector
// receives groups that each belong to one tile, the last sent by a closing Flush. PolyOutline
// stands apart: it returns 0 when the reference is not a ground polygon or does not resolve,
// otherwise the vertex count. The caller's arrays must hold that many vertices and that many rows
// of maxPerEdge neighbours.
int NavMesh::PolyOutline(PolyRef ref, Vector3f* outVerts, PolyRef* outNeighbours, int maxPerEdge) const
{
    if (PolyRefKind(ref) != PolyKind::kGround)
        return 0;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(TileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    const int count = poly->vertCount;
    if (outVerts)
    {
        for (int k = 0; k < count; ++k)
            outVerts[k] = PolyVertex(*tile, *poly, k);
    }
    if (outNeighbours && maxPerEdge > 0)
    {
        // Zero marks a free slot for the search below and tells the caller where a row ends, so
        // every row is cleared first.
        for (int i = 0; i < count * maxPerEdge; ++i)
            outNeighbours[i] = 0;
        for (const NavMeshLink* link = FirstLinkOf(ref); link; link = NextLink(*link))
        {
            // The edge test also keeps the row offset inside the caller's array.
            if (PolyRefKind(link->target) != PolyKind::kGround || link->edge >= count)
                continue;
            // With maxPerEdge 4, the neighbours of edge 2 occupy slots 8 to 11; links beyond the
            // fourth are dropped.
            PolyRef* row = outNeighbours + link->edge * maxPerEdge;
            for (int i = 0; i < maxPerEdge; ++i)
            {
                if (row[i] == 0)
                {
                    row[i] = link->target;
                    break;
                }
            }
        }
    }
    return count;
}

namespace
{
int32_t TileCoordinate(float position, float tileSize)
{
    const float quotient = position / tileSize;
    const float limit = float(kMaxTileCoordinate);
    // NaN and the values beyond the limits land on the limits, so the conversion stays defined.
    const float clamped = quotient > limit ? limit : (quotient >= -limit ? quotient : -limit);
    // Floor rather than a bare cast, which rounds towards zero: position -5 with tile size 10
    // gives -0.5 and must land in cell -1, not 0.
    return int32_t(std::floor(clamped));
}

// A world coordinate of the query box on one axis, quantised into a tile's node space and kept
// within the 16-bit range the nodes use.
int32_t QuantiseNodeCoordinate(float offset, float factor, bool upper)
{
    // Lower bounds round down to even and upper bounds up to odd, so the box only widens. Offset
    // 2.5 with factor 10 gives 25, which becomes 24 as a lower bound and 27 as an upper one.
    float value = offset * factor + (upper ? 1.0f : 0.0f);
    value = value > 65535.0f ? 65535.0f : (value >= 0.0f ? value : 0.0f);
    const int32_t quantised = int32_t(value);
    return upper ? (quantised | 1) : (quantised & 0xFFFE);
}

// Gathers matches in fixed arrays and passes them on when full. There is no flush on destruction,
// so the owner must call Flush after the last Add. It keeps pointers to the polygons, not copies.
class PolyBatch
{
public:
    PolyBatch(const NavMeshTile& tile, NavMeshPolyCollector& collector) : m_Tile(tile), m_Collector(collector) {}

    void Add(PolyRef ref, const NavMeshPoly& poly)
    {
        if (m_Count == kPolyCollectBatch)
            Flush();
        m_Refs[m_Count] = ref;
        m_Polys[m_Count] = &poly;
        ++m_Count;
    }

    void Flush()
    {
        // An empty batch never reaches the collector.
        if (m_Count > 0)
            m_Collector.Process(m_Tile, m_Refs, m_Polys, m_Count);
        m_Count = 0;
    }

private:
    const NavMeshTile& m_Tile;
    NavMeshPolyCollector& m_Collector;
    PolyRef m_Refs[kPolyCollectBatch];
    const NavMeshPoly* m_Polys[kPolyCollectBatch];
    int m_Count = 0;
};
} // namespace

void NavMesh::WorldToTile(const Vector3f& position, int32_t& outX, int32_t& outY) const
{
    outX = TileCoordinate(position.x, m_Params.tileSize);
    // The grid's second coordinate comes from world z; height plays no part in choosing a cell.
    outY = TileCoordinate(position.z, m_Params.tileSize);
}

NavMeshStatus NavMesh::CollectPolysInTile(const NavMeshTile& tile, const Vector3f& center, const Vector3f& halfExtents,
                                          NavMeshPolyCollector& collector) const
{
    const NavMeshTileHeader& header = *tile.header;
    const Vector3f boxMin = center - halfExtents, boxMax = center + halfExtents;
    const PolyRef base = RefOfTile(&tile);
    PolyBatch batch(tile, collector);
    if (tile.bvNodes)
    {
        const float tileMin[3] = {header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]};
        const float queryMin[3] = {boxMin.x, boxMin.y, boxMin.z}, queryMax[3] = {boxMax.x, boxMax.y, boxMax.z};
        int32_t quantMin[3], quantMax[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // Both ends are clamped to the tile's bounds before the subtraction, so offsets are
            // measured within the tile's own extent.
            const float lo = queryMin[axis] < header.boundsMin[axis]   ? header.boundsMin[axis]
                             : queryMin[axis] > header.boundsMax[axis] ? header.boundsMax[axis]
                                                                       : queryMin[axis];
            const float hi = queryMax[axis] < header.boundsMin[axis]   ? header.boundsMin[axis]
                             : queryMax[axis] > header.boundsMax[axis] ? header.boundsMax[axis]
                                                                       : queryMax[axis];
            quantMin[axis] = QuantiseNodeCoordinate(lo - tileMin[axis], header.bvQuantFactor, false);
            quantMax[axis] = QuantiseNodeCoordinate(hi - tileMin[axis], header.bvQuantFactor, true);
        }
        for (int32_t i = 0; i < header.bvNodeCount;)
        {
            const NavMeshBVNode& node = tile.bvNodes[i];
            bool overlap = true;
            for (int axis = 0; axis < 3; ++axis)
                overlap = overlap && node.boundsMax[axis] >= quantMin[axis] && node.boundsMin[axis] <= quantMax[axis];
            // An index of zero or more is a leaf's polygon; a negative one is an inner node's skip
            // distance.
            const bool leaf = node.index >= 0;
            if (leaf && overlap)
                batch.Add(base | PolyRef(node.index), tile.polys[node.index]);
            // Nodes lie parent first, so stepping by one descends. An inner node that misses the
            // box jumps its whole subtree: at i = 3 with index -5, the walk resumes at 8.
            i += (overlap || leaf) ? 1 : -node.index;
        }
    }
    else
    {
        for (int32_t p = 0; p < header.polyCount; ++p)
        {
            const NavMeshPoly& poly = tile.polys[p];
            Vector3f lo = PolyVertex(tile, poly, 0), hi = lo;
            for (int k = 1; k < poly.vertCount; ++k)
            {
                lo = Min(lo, PolyVertex(tile, poly, k));
                hi = Max(hi, PolyVertex(tile, poly, k));
            }
            // Touching counts as overlap. This compares unquantised bounds, so it can be tighter
            // than the tree's test.
            if (lo.x <= boxMax.x && hi.x >= boxMin.x && lo.y <= boxMax.y && hi.y >= boxMin.y && lo.z <= boxMax.z &&
                hi.z >= boxMin.z)
                batch.Add(base | PolyRef(p), poly);
        }
    }
    batch.Flush();
    return kStatusSuccess;
}

NavMeshStatus NavMesh::CollectPolys(const Vector3f& center, const Vector3f& halfExtents,
                                    NavMeshPolyCollector& collector) const
{
    int32_t minX, minY, maxX, maxY;
    WorldToTile(center - halfExtents, minX, minY);
    WorldToTile(center + halfExtents, maxX, maxY);
    // Limiting the range to the mesh's own tile extent keeps a huge box from walking empty cells;
    // a box wholly outside leaves min above max and the loops do not run.
    minX = minX > m_MinTileX ? minX : m_MinTileX;
    minY = minY > m_MinTileY ? minY : m_MinTileY;
    maxX = maxX < m_MaxTileX ? maxX : m_MaxTileX;
    maxY = maxY < m_MaxTileY ? maxY : m_MaxTileY;
    const NavMeshTile* tiles[kMaxTilesPerCell];
    // The 64-bit counters can step past a 32-bit maximum without overflowing.
    for (int64_t y = minY; y <= maxY; ++y)
    {
        for (int64_t x = minX; x <= maxX; ++x)
        {
            const int count = TilesAt(int32_t(x), int32_t(y), tiles, kMaxTilesPerCell);
            for (int i = 0; i < count; ++i)
                CollectPolysInTile(*tiles[i], center, halfExtents, collector);
        }
    }
    return kStatusSuccess;
}
