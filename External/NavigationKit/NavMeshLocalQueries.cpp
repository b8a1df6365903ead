// The query's local questions: nearest polygon, closest point and height on a polygon, walking
// along the surface, raycasts over polygons, wall segments and the distance to the nearest wall.
#include <cfloat>
#include <cmath>
#include <utility>
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshNodePool.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/NavTileGeometry.h"

namespace
{
// Row width of the neighbour table that PolyOutline fills: edge 2 uses entries 8 to 11.
constexpr int kMaxNeighboursPerEdge = 4;
constexpr int kLocalQueueSize = 48;
// Counts steps in a row without progress. Progress sets the count back to zero, and the 65th such
// step is the last.
constexpr int kMaxStalledRaySteps = 64;

// The triangles that carry a polygon's height: its detail triangles, or a fan over its corners
// when it has none.
template<typename Visit> void ForEachHeightTriangle(const NavMeshTile& tile, const NavMeshPoly& poly, Visit visit)
{
    const NavMeshDetailMesh& detail = tile.detailMeshes[PolyIndexInTile(tile, poly)];
    if (detail.triCount == 0)
    {
        // Corner 0 is part of each triangle: five corners give 0-1-2, 0-2-3 and 0-3-4, and fewer
        // than three give none.
        for (int k = 1; k + 1 < poly.vertCount; ++k)
        {
            if (visit(PolyVertex(tile, poly, 0), PolyVertex(tile, poly, k), PolyVertex(tile, poly, k + 1)))
                return;
        }
        return;
    }
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const NavMeshDetailTri& tri = tile.detailTris[detail.triBase + t];
        if (visit(DetailTriVertex(tile, poly, detail, tri.verts[0]), DetailTriVertex(tile, poly, detail, tri.verts[1]),
                  DetailTriVertex(tile, poly, detail, tri.verts[2])))
            return;
    }
}

// Keeps the nearest polygon that passes the filter, across however many Process calls the mesh
// makes. It holds references to the query and the filter, so both must outlive it.
class NearestPolyFinder : public NavMeshPolyCollector
{
public:
    NearestPolyFinder(const NavMeshQuery& query, const QueryFilter& filter, const Vector3f& center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }

    void Process(const NavMeshTile& tile, const PolyRef* refs, const NavMeshPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (!m_Filter.Passes(polys[i]->flags))
                continue;
            Vector3f closest = ClosestPointOnPolyBoundary(m_Center, tile, *polys[i]);
            float height;
            // The surface height goes in before the distance is taken, so stacked floors are told
            // apart by their real height at that point. If the lookup fails, the point keeps the
            // height it had.
            if (!NavStatusFailed(m_Query.GetPolyHeight(refs[i], closest, height)))
                closest.y = height;
            const float distance = SqrMagnitude(closest - m_Center);
            // Strictly less, so of two polygons at the same distance the one seen first stays.
            if (distance < m_BestDistance)
            {
                m_BestDistance = distance;
                m_Best = refs[i];
                m_BestPoint = closest;
            }
        }
    }

    PolyRef best() const { return m_Best; }
    const Vector3f& bestPoint() const { return m_BestPoint; }

private:
    const NavMeshQuery& m_Query;
    const QueryFilter& m_Filter;
    Vector3f m_Center;
    float m_BestDistance = FLT_MAX;
    PolyRef m_Best = 0;
    Vector3f m_BestPoint = Vector3f::zero;
};
} // namespace

// Fills whichever outputs are not null. When no polygon is found, the ref is 0 and the point is
// zero while the status is still the one from CollectPolys, so a caller has to test the ref as
// well.
NavMeshStatus NavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& halfExtents,
                                            const QueryFilter& filter, PolyRef* outRef, Vector3f* outPoint) const
{
    NearestPolyFinder finder(*this, filter, center);
    const NavMeshStatus status = m_NavMesh->CollectPolys(center, halfExtents, finder);
    if (outRef)
        *outRef = finder.best();
    if (outPoint)
        *outPoint = finder.bestPoint();
    return status;
}

// An off-mesh connection has no area, so the answer is its nearer attached end, or the second end
// on a tie. For a ground polygon the point is returned without a lookup in the height triangles,
// unlike in ClosestPointOnPoly.
NavMeshStatus NavMeshQuery::ClosestPointOnPolyBoundary(PolyRef ref, const Vector3f& pos, Vector3f& out) const
{
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        const OffMeshConnection* connection = m_NavMesh->OffMeshConnectionByRef(ref);
        if (!connection)
            return kStatusFailure | kStatusInvalidParam;
        const Vector3f& start = connection->ends[0].attachedPosition;
        const Vector3f& end = connection->ends[1].attachedPosition;
        out = SqrMagnitude(pos - start) < SqrMagnitude(pos - end) ? start : end;
        return kStatusSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(m_NavMesh->TileAndPolyByRef(ref, &tile, &poly)))
        return kStatusFailure | kStatusInvalidParam;
    out = ::ClosestPointOnPolyBoundary(pos, *tile, *poly);
    return kStatusSuccess;
}

NavMeshStatus NavMeshQuery::ClosestPointOnPoly(PolyRef ref, const Vector3f& pos, Vector3f& out) const
{
    // The ends of a connection carry their own height, so the boundary version already gives the
    // full answer.
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        if (!m_NavMesh->OffMeshConnectionByRef(ref))
            return kStatusFailure;
        return ClosestPointOnPolyBoundary(ref, pos, out);
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(m_NavMesh->TileAndPolyByRef(ref, &tile, &poly)))
        return kStatusFailure | kStatusInvalidParam;
    out = ::ClosestPointOnPolyBoundary(pos, *tile, *poly);
    // x and z are final here; only y is replaced, by the height of the surface at the point just
    // found.
    out.y = DetailHeight(*tile, *poly, out);
    return kStatusSuccess;
}

// Looks twice: first for a triangle that holds pos, then, for a point that lies in none, for the
// triangle edge nearest to it in the ground plane. With no triangles at all, the height of pos
// comes back.
float NavMeshQuery::DetailHeight(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& pos) const
{
    float height = pos.y;
    bool found = false;
    ForEachHeightTriangle(tile, poly, [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        found = HeightOnTriangle(pos, a, b, c, height);
        // The first triangle that holds the point settles the height, so the visit ends there.
        return found;
    });
    if (found)
        return height;
    float best = FLT_MAX;
    ForEachHeightTriangle(tile, poly, [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        const Vector3f corners[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& from = corners[k];
            const Vector3f& to = corners[(k + 1) % 3];
            float t;
            const float distance = DistPointSegSqr2D(pos, from, to, t);
            if (distance < best)
            {
                best = distance;
                // t runs from 0 at from to 1 at to: between heights 2 and 4, a t of 0.25 gives
                // 2.5.
                height = from.y + (to.y - from.y) * t;
            }
        }
        // The visit goes on to the end, because a later triangle may have a nearer edge.
        return false;
    });
    return height;
}

NavMeshStatus NavMeshQuery::GetPolyHeight(PolyRef ref, const Vector3f& pos, float& outHeight) const
{
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        const OffMeshConnection* connection = m_NavMesh->OffMeshConnectionByRef(ref);
        if (!connection)
            return kStatusFailure | kStatusInvalidParam;
        const Vector3f& start = connection->ends[0].attachedPosition;
        const Vector3f& end = connection->ends[1].attachedPosition;
        const float toStart = Magnitude(pos - start), toEnd = Magnitude(pos - end);
        const float sum = toStart + toEnd;
        // The height is blended by the share of the distance to the start. With ends at heights 2
        // and 6, a point 1 from the start and 3 from the end gets 2 + 4 * 0.25 = 3. When both
        // distances are zero, the start's height is used and no division takes place.
        outHeight = start.y + (end.y - start.y) * (sum > 0.0f ? toStart / sum : 0.0f);
        return kStatusSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(m_NavMesh->TileAndPolyByRef(ref, &tile, &poly)))
        return kStatusFailure | kStatusInvalidParam;
    outHeight = DetailHeight(*tile, *poly, pos);
    return kStatusSuccess;
}

// Searches breadth first from the start polygon. If a visited polygon holds endPos, the move ends
// there with endPos unchanged, its height included; otherwise it ends at the point nearest to
// endPos on an edge that led no further. outVisited receives the chain of polygons from the start
// to that place. On failure outPos is not written.
NavMeshStatus NavMeshQuery::MoveAlongSurface(PolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                             const QueryFilter& filter, Vector3f& outPos, PolyRef* outVisited,
                                             int& outVisitedCount, int maxVisited)
{
    outVisitedCount = 0;
    if (!startRef || !m_NavMesh->IsValidRef(startRef))
        return kStatusFailure | kStatusInvalidParam;
    if (!filter.Passes(m_NavMesh->PolyFlags(startRef)))
        return kStatusFailure;

    // This pool is scratch memory shared with FindLocalNeighbourhood, so one query object can run
    // only one of these searches at a time.
    m_SmallPool->Clear();
    NavMeshNode* start = m_SmallPool->Get(startRef);
    // The plain assignment leaves the start without a parent, which ends the walk back along the
    // chain further down.
    start->parentAndFlags = NavMeshNode::kClosed;
    NavMeshNode* queue[kLocalQueueSize];
    int head = 0, size = 0;
    queue[size++] = start;

    // The search is held to a circle around the middle of the move: for points 10 apart the radius
    // is 5.001. The small extra keeps the radius above zero when both points are the same.
    const Vector3f center = (startPos + endPos) * 0.5f;
    const float reach = Magnitude(endPos - startPos) * 0.5f + 0.001f;
    const float radiusSqr = reach * reach;
    Vector3f bestPos = startPos;
    float bestDistance = FLT_MAX;
    NavMeshNode* bestNode = nullptr;

    while (size > 0)
    {
        NavMeshNode* current = queue[head];
        head = (head + 1) % kLocalQueueSize;
        --size;
        Vector3f verts[kMaxVertsPerPoly];
        PolyRef neighbours[kMaxVertsPerPoly * kMaxNeighboursPerEdge];
        const int count = m_NavMesh->PolyOutline(current->ref, verts, neighbours, kMaxNeighboursPerEdge);
        if (count == 0)
            continue;
        // Nothing can be nearer than the end point itself, so the polygons still waiting are
        // dropped.
        if (PointInConvexPoly(endPos, verts, count))
        {
            bestPos = endPos;
            bestNode = current;
            break;
        }
        // j trails i by one, so edge j runs from corner j to corner i and its neighbours are in
        // row j. The first round handles the closing edge from the last corner to corner 0.
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            int counted = 0;
            for (int n = 0; n < kMaxNeighboursPerEdge; ++n)
            {
                const PolyRef neighbour = neighbours[j * kMaxNeighboursPerEdge + n];
                if (!neighbour)
                    continue;
                NavMeshNode* node = m_SmallPool->Get(neighbour);
                if (!node || node->IsClosed() || !filter.Passes(m_NavMesh->PolyFlags(neighbour)))
                    continue;
                float t;
                if (DistPointSegSqr2D(center, verts[j], verts[i], t) > radiusSqr)
                    continue;
                // Counted even when the ring is full, so an edge with a usable neighbour is not
                // taken for a place to stop.
                ++counted;
                if (size < kLocalQueueSize)
                {
                    // Only a neighbour that gets a place in the ring is marked, so one turned away
                    // now can still enter over another edge. The flags are assigned before the
                    // parent index, since the assignment overwrites both.
                    node->parentAndFlags = NavMeshNode::kClosed;
                    node->SetParentIndex(m_SmallPool->IndexOf(current));
                    queue[(head + size) % kLocalQueueSize] = node;
                    ++size;
                }
            }
            // An edge with nothing counted is a candidate to stop at. Besides plain walls, this
            // includes edges whose neighbours are filtered out, already visited or out of reach.
            if (counted == 0)
            {
                float t;
                const float distance = DistPointSegSqr2D(endPos, verts[j], verts[i], t);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    bestPos = Lerp(verts[j], verts[i], t);
                    bestNode = current;
                }
            }
        }
    }

    outPos = bestPos;
    NavMeshStatus status = kStatusSuccess;
    // Without a best node the position stays at startPos and the visited count at 0.
    if (bestNode)
    {
        int length = 0;
        // The parent links run from the end back to the start, so the length has to be known
        // before the entries can be placed in start-first order.
        for (NavMeshNode* node = bestNode; node; node = m_SmallPool->Parent(*node))
            ++length;
        outVisitedCount = length < maxVisited ? length : maxVisited;
        if (length > maxVisited)
            status |= kStatusBufferTooSmall;
        // Entry k is the k-th polygon from the start; what does not fit is cut at the far end.
        int at = length - 1;
        // With five polygons and room for three, at starts at 4: entries 4 and 3 are skipped, then
        // 2, 1 and 0 are written.
        for (NavMeshNode* node = bestNode; node; node = m_SmallPool->Parent(*node), --at)
        {
            if (at < outVisitedCount)
                outVisited[at] = node->ref;
        }
    }
    return status;
}

// Follows the ray from polygon to polygon through the edge it leaves by, until it ends inside one
// or meets an edge with no passable neighbour. t is the fraction of the ray covered so far. There
// is a single way to follow, so no node pool is used.
NavMeshStatus NavMeshQuery::Raycast(PolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                    const QueryFilter& filter, NavMeshRaycastHit& outHit, PolyRef* outPath,
                                    int* outPathCount, int maxPath) const
{
    outHit = NavMeshRaycastHit();
    int pathCount = 0;
    if (outPathCount)
        *outPathCount = 0;
    if (!startRef || !m_NavMesh->IsValidRef(startRef))
        return kStatusFailure | kStatusInvalidParam;
    NavMeshStatus status = kStatusSuccess;
    float t = 0.0f, costSum = 0.0f;
    PolyRef current = startRef, last = startRef, blocking = 0;
    bool wall = false;
    // Polygons that overlap or repeat (damaged or hostile data) could hand the ray round in a
    // circle without it moving on: a ray that stops advancing ends there.
    int stalledSteps = 0;
    while (current && stalledSteps <= kMaxStalledRaySteps)
    {
        Vector3f verts[kMaxVertsPerPoly];
        const int count = m_NavMesh->PolyOutline(current, verts, nullptr, 0);
        if (count == 0)
            break;
        SegmentClip clip;
        if (!ClipSegmentToPoly(startPos, endPos, verts, count, clip) && clip.exitEdge != -1)
            break;
        if (clip.tmax > t)
        {
            // Costs are summed over fractions of the ray and scaled by its length at the end. On a
            // ray 10 long, 0.4 of it at cost 1 and 0.6 at cost 2 sum to 1.6, which gives a path
            // cost of 16. The mask keeps the area index below kMaxAreas.
            costSum += filter.areaCosts[m_NavMesh->PolyArea(current) & (kMaxAreas - 1)] * (clip.tmax - t);
            t = clip.tmax;
            stalledSteps = 0;
        }
        else
            ++stalledSteps;
        last = current;
        if (outPath && pathCount < maxPath)
            outPath[pathCount++] = current;
        else
            status |= kStatusBufferTooSmall;
        if (clip.exitEdge == -1)
        {
            // Set to exactly 1, so a ray that was not stopped does not report a rounded value just
            // below it.
            t = 1.0f;
            break;
        }

        const Vector3f& a = verts[clip.exitEdge];
        const Vector3f& b = verts[(clip.exitEdge + 1) % count];
        PolyRef next = 0;
        for (const NavMeshLink* link = m_NavMesh->FirstLinkOf(current); link; link = m_NavMesh->NextLink(*link))
        {
            // Only links on the exit edge count, and off-mesh connections are left out because the
            // ray stays on the ground surface.
            if (link->edge != clip.exitEdge || PolyRefKind(link->target) != PolyKind::kGround)
                continue;
            // A link that covers the whole edge needs no position test.
            if (link->side == kLinkSideNone || (link->rangeMin == 0 && link->rangeMax == 255))
            {
                next = link->target;
                break;
            }
            // Other links cover part of the edge, in steps of 1/255 from a to b. On an edge from z
            // 10 to z 20, the range 51 to 102 covers z 12 to 14, so a ray crossing at z 13 takes
            // this link and one at z 15 goes on to the next.
            const bool alongZ = BorderSideRunsAlongZ(link->side);
            const float from = alongZ ? a.z : a.x, to = alongZ ? b.z : b.x;
            float lo = from + (to - from) * (link->rangeMin / 255.0f);
            float hi = from + (to - from) * (link->rangeMax / 255.0f);
            // An edge can run towards smaller coordinates, which would turn the range round and
            // make the test below fail.
            if (lo > hi)
                std::swap(lo, hi);
            const float at = alongZ ? startPos.z + (endPos.z - startPos.z) * clip.tmax
                                    : startPos.x + (endPos.x - startPos.x) * clip.tmax;
            if (lo <= at && at <= hi)
            {
                next = link->target;
                break;
            }
        }
        if (next && filter.Passes(m_NavMesh->PolyFlags(next)))
        {
            current = next;
            continue;
        }
        // The normal is the edge direction turned by a right angle: an edge from (0, 0) to (0, 4)
        // in x and z gives (1, 0). An edge of no length leaves the normal as it was, which avoids
        // a division by zero.
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f)
        {
            outHit.normalX = dz / length;
            outHit.normalZ = -dx / length;
        }
        // This is the polygon the filter refused, or 0 where no link matched the crossing point.
        blocking = next;
        wall = true;
        break;
    }
    outHit.t = t;
    outHit.pathCost = costSum * Magnitude(endPos - startPos);
    outHit.lastPoly = last;
    // When no wall was met, blockingRef repeats the last polygon, so 0 is left to mean an edge
    // with nothing passable to name behind it.
    outHit.blockingRef = wall ? blocking : last;
    if (outPathCount)
        *outPathCount = pathCount;
    return status;
}

// Writes the edges of one ground polygon as segments. Passing outSegmentRefs also asks for
// portals, the stretches shared with a neighbour; each carries the neighbour's ref, and walls
// carry 0. When the buffer is full, further segments are dropped and the status says so.
NavMeshStatus NavMeshQuery::GetPolyWallSegments(PolyRef ref, const QueryFilter& filter, float* outSegments,
                                                PolyRef* outSegmentRefs, int& outCount, int maxSegments) const
{
    outCount = 0;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (PolyRefKind(ref) != PolyKind::kGround || NavStatusFailed(m_NavMesh->TileAndPolyByRef(ref, &tile, &poly)))
        return kStatusFailure | kStatusInvalidParam;
    NavMeshStatus status = kStatusSuccess;
    auto emit = [&](const Vector3f& from, const Vector3f& to, PolyRef segmentRef) {
        if (outCount >= maxSegments)
        {
            status |= kStatusBufferTooSmall;
            return;
        }
        // Each segment takes six floats, so segment 2 starts at index 12.
        float* segment = outSegments + 6 * outCount;
        segment[0] = from.x;
        segment[1] = from.y;
        segment[2] = from.z;
        segment[3] = to.x;
        segment[4] = to.y;
        segment[5] = to.z;
        if (outSegmentRefs)
            outSegmentRefs[outCount] = segmentRef;
        ++outCount;
    };
    const PolyRef base = m_NavMesh->RefOfTile(tile);
    const bool storePortals = outSegmentRefs != nullptr;
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const Vector3f vj = PolyVertex(*tile, *poly, j), vi = PolyVertex(*tile, *poly, i);
        const uint16_t neighbour = poly->neighbours[j];
        // An edge on the tile border can have several neighbours, each along a part of it. Their
        // ranges are gathered first, and the gaps between them are the walls.
        if (neighbour & kBorderEdgeBit)
        {
            NavInterval intervals[kMaxIntervals];
            int intervalCount = 0;
            for (const NavMeshLink* link = m_NavMesh->FirstLinkOf(ref); link; link = m_NavMesh->NextLink(*link))
            {
                if (link->edge != j || PolyRefKind(link->target) != PolyKind::kGround ||
                    !filter.Passes(m_NavMesh->PolyFlags(link->target)))
                    continue;
                InsertInterval(intervals, intervalCount, link->rangeMin, link->rangeMax, link->target);
            }
            // These two end markers let the loop below find the gaps before the first link and
            // after the last. With one link over 51 to 102, the walls are 0 to 51 and 102 to 255,
            // which is 0 to 0.2 and 0.4 to 1 of the edge.
            InsertInterval(intervals, intervalCount, -1, 0, 0);
            InsertInterval(intervals, intervalCount, 255, 256, 0);
            for (int k = 1; k < intervalCount; ++k)
            {
                // The portal of interval k goes out before the wall in front of it, so the
                // segments do not follow the order along the edge.
                if (storePortals && intervals[k].ref)
                    emit(Lerp(vj, vi, intervals[k].tmin / 255.0f), Lerp(vj, vi, intervals[k].tmax / 255.0f),
                         intervals[k].ref);
                const int wallStart = intervals[k - 1].tmax, wallEnd = intervals[k].tmin;
                // Ranges that touch leave no gap, and a link over 0 to 255 meets both end markers,
                // so no wall of zero length is written.
                if (wallStart != wallEnd)
                    emit(Lerp(vj, vi, wallStart / 255.0f), Lerp(vj, vi, wallEnd / 255.0f), 0);
            }
            continue;
        }
        PolyRef segmentRef = 0;
        if (neighbour != 0)
        {
            // Neighbours inside the tile are stored plus one so that 0 can mean none: a stored 3
            // is polygon 2 of the same tile.
            const PolyRef neighbourRef = base | PolyRef(neighbour - 1);
            if (storePortals || filter.Passes(m_NavMesh->PolyFlags(neighbourRef)))
            {
                if (!storePortals)
                    continue;
                segmentRef = neighbourRef;
            }
        }
        emit(vj, vi, segmentRef);
    }
    return status;
}

// Expands polygons outward from the start, nearest first by the way travelled, and keeps the
// closest edge that has no passable neighbour. Distances to edges are measured from center in the
// ground plane. The node pool and the open list are cleared, so results of an earlier search in
// them are lost.
NavMeshStatus NavMeshQuery::FindDistanceToWall(PolyRef startRef, const Vector3f& center, const QueryFilter& filter,
                                               WallHit& outHit)
{
    outHit = WallHit();
    // Stays at this value when no wall is met, so a caller can compare distances without testing
    // found first.
    outHit.distance = FLT_MAX;
    if (!m_NodePool || !startRef || !m_NavMesh->IsValidRef(startRef))
        return kStatusFailure | kStatusInvalidParam;
    m_NodePool->Clear();
    m_Open->Clear();
    NavMeshNode* start = m_NodePool->Get(startRef);
    start->position = center;
    start->cost = 0.0f;
    start->total = 0.0f;
    start->parentAndFlags = NavMeshNode::kOpen;
    m_Open->Push(start);

    NavMeshStatus status = kStatusSuccess;
    float bestSqr = FLT_MAX;
    while (!m_Open->Empty())
    {
        NavMeshNode* current = m_Open->Pop();
        // Changes only the two flags; the parent index in the same field is still needed by the
        // lookup below.
        current->parentAndFlags = (current->parentAndFlags & ~NavMeshNode::kOpen) | NavMeshNode::kClosed;
        const NavMeshNode* parent = m_NodePool->Parent(*current);
        const PolyRef parentRef = parent ? parent->ref : 0;
        Vector3f verts[kMaxVertsPerPoly];
        PolyRef neighbours[kMaxVertsPerPoly * kMaxNeighboursPerEdge];
        const int count = m_NavMesh->PolyOutline(current->ref, verts, neighbours, kMaxNeighboursPerEdge);
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            const PolyRef* row = neighbours + j * kMaxNeighboursPerEdge;
            // One usable neighbour is enough to make the whole edge passable, even if others on it
            // are refused by the filter.
            bool passable = false;
            for (int n = 0; n < kMaxNeighboursPerEdge; ++n)
                passable = passable || (row[n] && filter.Passes(m_NavMesh->PolyFlags(row[n])));
            float t;
            const float edgeSqr = DistPointSegSqr2D(center, verts[j], verts[i], t);
            if (!passable)
            {
                if (edgeSqr <= bestSqr)
                {
                    bestSqr = edgeSqr;
                    outHit.found = true;
                    outHit.position = Lerp(verts[j], verts[i], t);
                    outHit.flags = m_NavMesh->PolyFlags(current->ref);
                }
                continue;
            }
            for (int n = 0; n < kMaxNeighboursPerEdge; ++n)
            {
                // Whatever lies behind an edge is taken to be no nearer than the edge. Once a wall
                // at distance 3 is known (bestSqr 9), an edge at distance 4 (16) is not crossed.
                // This is what ends the search before it covers the whole mesh.
                const PolyRef neighbour = row[n];
                if (!neighbour || neighbour == parentRef || edgeSqr > bestSqr ||
                    !filter.Passes(m_NavMesh->PolyFlags(neighbour)))
                    continue;
                NavMeshNode* node = m_NodePool->Get(neighbour);
                if (!node)
                {
                    status |= kStatusOutOfNodes;
                    continue;
                }
                if (node->IsClosed())
                    continue;
                // An open node keeps the edge midpoint it was first given, so a second way to it
                // is compared at the same position.
                if (!node->IsOpen())
                    node->position = (verts[j] + verts[i]) * 0.5f;
                // The totals only decide the order of the visits; the reported distance comes from
                // the edges alone.
                const float total = current->total + Magnitude(current->position - node->position);
                if (node->IsOpen() && node->total <= total)
                    continue;
                node->ref = neighbour;
                node->SetParentIndex(m_NodePool->IndexOf(current));
                node->total = total;
                // An entry already in the list has to be moved after its total dropped, while a
                // new one is flagged open and then pushed.
                if (node->IsOpen())
                    m_Open->Modify(node);
                else
                {
                    node->parentAndFlags |= NavMeshNode::kOpen;
                    m_Open->Push(node);
                }
            }
        }
    }
    if (outHit.found)
    {
        outHit.distance = std::sqrt(bestSqr);
        // The normal lies flat and points from the wall to center. When center is on the wall it
        // has no direction and becomes zero instead of dividing by zero.
        const Vector3f away(center.x - outHit.position.x, 0.0f, center.z - outHit.position.z);
        const float length = Magnitude(away);
        outHit.normal = length > 0.0f ? away / length : Vector3f::zero;
    }
    return status;
}
