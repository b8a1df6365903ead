// Links across tile borders: a border edge is sampled along its detail profile and matched with
// the opposite tile's edges of the facing side whose profiles overlap within the cell size.
#include <cmath>
#include "Runtime/Foundation/Math/Vector2.h"
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMesh.h"

namespace
{
// The point limit sizes the profile arrays on both sides of a match, so BorderEdgePoints must be
// called with no more than this as its maximum.
constexpr int kMaxEdgePoints = 16;
constexpr int kMaxEdgeCandidates = 64;
constexpr int kMaxBorderMatches = 4;

struct EdgePoint
{
    // Position along the edge in x-z, from 0 at the first corner to 1 at the second.
    float t;
    Vector3f position;
};

// The edge's corners with the polygon's detail vertices that lie on it, in order along the edge,
// thinned to at most `max` points by dropping the inner points that bend it least.
int BorderEdgePoints(const NavMeshTile& tile, const NavMeshPoly& poly, int edge, Vector3f* out, int max)
{
    const Vector3f va = PolyVertex(tile, poly, edge);
    const Vector3f vb = PolyVertex(tile, poly, (edge + 1) % poly.vertCount);
    EdgePoint points[kMaxEdgeCandidates];
    int count = 2;
    // The two corners stay in the first and last slots; detail vertices are inserted between them.
    points[0] = EdgePoint{0.0f, va};
    points[1] = EdgePoint{1.0f, vb};

    const float edgeLength = std::sqrt((vb.x - va.x) * (vb.x - va.x) + (vb.z - va.z) * (vb.z - va.z));
    // An edge without length gets 0 here, so every t below becomes 0 and no detail vertex is
    // taken.
    const float inverseLength = edgeLength > 0.0f ? 1.0f / edgeLength : 0.0f;
    const NavMeshDetailMesh& detail = tile.detailMeshes[PolyIndexInTile(tile, poly)];
    for (int i = 0; i < detail.vertCount && count < kMaxEdgeCandidates; ++i)
    {
        const float* v = tile.detailVerts + 3 * (detail.vertBase + uint32_t(i));
        const Vector3f p(v[0], v[1], v[2]);
        float segmentT;
        // The limit is squared, so a vertex must lie within 0.01 units of the edge in x-z. Height
        // is ignored on purpose of the profile: a detail vertex above or below the straight edge
        // is what gives it its shape.
        if (DistPointSegSqr2D(p, va, vb, segmentT) >= 0.0001f)
            continue;
        const float t = std::sqrt((p.x - va.x) * (p.x - va.x) + (p.z - va.z) * (p.z - va.z)) * inverseLength;
        // Drops vertices that coincide with a corner, which is already in the list.
        if (t < 0.0001f || t > 0.9999f)
            continue;
        int at = 1;
        // Stopping at count - 1 keeps the second corner last; a vertex with an equal t goes after
        // the one already there.
        while (at < count - 1 && points[at].t <= t)
            ++at;
        for (int k = count; k > at; --k)
            points[k] = points[k - 1];
        points[at] = EdgePoint{t, p};
        ++count;
    }

    // Each round removes one point and measures again, because a removal changes the neighbours of
    // the points beside it. With max at least 2 the loop runs only while an inner point exists, so
    // both corners survive.
    while (count > max)
    {
        int weakest = 1;
        float weakestDistance = 0.0f;
        for (int i = 1; i < count - 1; ++i)
        {
            float t;
            // The distance is taken in 3D, so a point that changes the height of the edge counts
            // as bending it.
            const float d = DistPointSegSqr(points[i].position, points[i - 1].position, points[i + 1].position, t);
            if (i == 1 || d < weakestDistance)
            {
                weakest = i;
                weakestDistance = d;
            }
        }
        for (int i = weakest; i < count - 1; ++i)
            points[i] = points[i + 1];
        --count;
    }
    for (int i = 0; i < count; ++i)
        out[i] = points[i].position;
    return count;
}

// The profile of an edge as (along-edge coordinate, height), ascending along the edge.
void FlattenProfile(const Vector3f* points, int count, int side, Vector2f* out)
{
    for (int i = 0; i < count; ++i)
    {
        if (BorderSideRunsAlongZ(side))
            out[i] = Vector2f(points[i].z, points[i].y);
        else if (BorderSideRunsAlongX(side))
            out[i] = Vector2f(points[i].x, points[i].y);
        else
            out[i] = Vector2f(0.0f, 0.0f);
    }
    // Facing edges of two tiles can run in opposite directions. Both are brought into ascending
    // order, since OverlapProfiles and the overlap limits in FindBorderMatches compare coordinates
    // from low to high.
    if (count > 1 && out[0].x > out[count - 1].x)
    {
        for (int i = 0, j = count - 1; i < j; ++i, --j)
        {
            const Vector2f swapped = out[i];
            out[i] = out[j];
            out[j] = swapped;
        }
    }
}

// The coordinate that stays the same along a border edge: x for an edge along z, otherwise z.
float EdgeConstant(const Vector3f& p, int side) { return BorderSideRunsAlongZ(side) ? p.x : p.z; }

struct BorderMatch
{
    PolyRef ref;
    // The shared stretch in along-edge coordinates, x or z according to the side; LinkBorderEdges
    // turns it into bytes.
    float start, end;
};

// Scans every polygon of the target until max matches are found. The side passed in is the one the
// target's edges must carry, that is, the opposite of the source edge's side.
int FindBorderMatches(const Vector3f* points, int count, const NavMeshTile& target, PolyRef targetBase, int side,
                      float cellSize, BorderMatch* out, int max)
{
    if (count < 2)
        return 0;
    Vector2f profile[kMaxEdgePoints];
    FlattenProfile(points, count, side, profile);
    const float constant = EdgeConstant(points[0], side);
    const uint16_t wanted = uint16_t(kBorderEdgeBit | side);
    int found = 0;
    for (int32_t p = 0; p < target.header->polyCount && found < max; ++p)
    {
        const NavMeshPoly& poly = target.polys[p];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            if (poly.neighbours[edge] != wanted)
                continue;
            // Both edges must lie on the same border line to within 0.01 units; the profiles
            // compared below do not contain this coordinate.
            if (std::fabs(EdgeConstant(PolyVertex(target, poly, edge), side) - constant) > 0.01f)
                continue;
            Vector3f targetPoints[kMaxEdgePoints];
            const int targetCount = BorderEdgePoints(target, poly, edge, targetPoints, kMaxEdgePoints);
            Vector2f targetProfile[kMaxEdgePoints];
            FlattenProfile(targetPoints, targetCount, side, targetProfile);
            // OverlapProfiles doubles the half tolerance, so heights may differ by one full cell
            // size: 0.2 for a cell size of 0.2. The shrink of 0.01 keeps out edges that meet only
            // at their ends.
            if (!OverlapProfiles(profile, count, targetProfile, targetCount, 0.01f, cellSize * 0.5f))
                continue;
            // The shared stretch runs from the larger start to the smaller end: 0 to 10 against 4
            // to 14 gives 4 to 10.
            const float start = profile[0].x > targetProfile[0].x ? profile[0].x : targetProfile[0].x;
            const float end = profile[count - 1].x < targetProfile[targetCount - 1].x
                                  ? profile[count - 1].x
                                  : targetProfile[targetCount - 1].x;
            // The base reference has polygon index 0, so OR-ing p in selects the polygon.
            out[found++] = BorderMatch{targetBase | PolyRef(p), start, end};
            // One matching edge is enough, so a target polygon appears at most once per source
            // edge.
            break;
        }
    }
    return found;
}

// The part of an edge's along-coordinate span from `from` to `to` covered by a match, 0 to 255.
uint8_t RangeByte(float value, float from, float to)
{
    // The span may be negative for an edge that runs downwards; the quotient still grows from 0 at
    // from to 1 at to. The conversion truncates, so halfway, 127.5, becomes 127.
    const float span = to - from;
    float t = span != 0.0f ? (value - from) / span : 0.0f;
    t = t > 1.0f ? 1.0f : (t >= 0.0f ? t : 0.0f);
    return uint8_t(t * 255.0f);
}
} // namespace

// Writes links in one direction, from tile to target; the way back takes a second call with the
// tiles exchanged. A side of -1 accepts border edges of every side.
void NavMesh::LinkBorderEdges(NavMeshTile& tile, const NavMeshTile& target, int side)
{
    if (tile.surfaceId != target.surfaceId)
        return;
    const PolyRef targetBase = RefOfTile(&target);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int edge = 0; edge < poly.vertCount; ++edge)
        {
            const uint16_t neighbour = poly.neighbours[edge];
            if (!(neighbour & kBorderEdgeBit))
                continue;
            // The low byte of a border neighbour holds the side, the high part the border bit.
            const int edgeSide = neighbour & 0xFF;
            if (side != -1 && edgeSide != side)
                continue;
            // FlattenProfile would collapse an edge that runs along neither axis to zeros, so such
            // sides are left out.
            if (!BorderSideRunsAlongZ(edgeSide) && !BorderSideRunsAlongX(edgeSide))
                continue;
            Vector3f points[kMaxEdgePoints];
            const int count = BorderEdgePoints(tile, poly, edge, points, kMaxEdgePoints);
            BorderMatch matches[kMaxBorderMatches];
            const int matchCount = FindBorderMatches(points, count, target, targetBase, OppositeTileSide(edgeSide),
                                                     m_Params.cellSize, matches, kMaxBorderMatches);
            const Vector3f va = PolyVertex(tile, poly, edge);
            const Vector3f vb = PolyVertex(tile, poly, (edge + 1) % poly.vertCount);
            for (int m = 0; m < matchCount; ++m)
            {
                const int32_t index = TakeLink();
                // Without a free link this connection is left out and the remaining matches are
                // still tried.
                if (index < 0)
                    continue;
                const float from = BorderSideRunsAlongZ(edgeSide) ? va.z : va.x;
                const float to = BorderSideRunsAlongZ(edgeSide) ? vb.z : vb.x;
                uint8_t a = RangeByte(matches[m].start, from, to);
                uint8_t b = RangeByte(matches[m].end, from, to);
                NavMeshLink& link = m_Links.items[index];
                link.target = matches[m].ref;
                link.edge = uint8_t(edge);
                link.side = uint8_t(edgeSide);
                // On an edge that runs downwards the match's start has the larger byte. For an
                // edge from 10 to 0 and a match from 5 to 10, a is 127 and b is 0, so the range is
                // stored as 0 to 127.
                link.rangeMin = a < b ? a : b;
                link.rangeMax = a < b ? b : a;
                // The link goes to the front of the polygon's list; the old head must be saved in
                // next before it is replaced.
                link.next = tile.firstLink[p];
                tile.firstLink[p] = index;
            }
        }
    }
}
