/*
 * Rebuilds an agent's list of nearby walls from the polygons around it. Update empties the list,
 * gathers the neighbourhood through the query and hands each blocking segment within range to
 * AddSegment, which keeps the array sorted and bounded. The centre doubles as the set flag: Reset
 * stores FLT_MAX there, while Update stores the position even when it finds no wall.
 */
#include "External/NavigationKit/LocalBoundary.h"
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
constexpr int kBoundaryPolys = 16;
constexpr int kBoundaryPolySegments = 18;
} // namespace

void LocalBoundary::Reset()
{
    m_Center = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    m_Count = 0;
}

void LocalBoundary::AddSegment(float distanceSqr, const Vector3f& start, const Vector3f& end)
{
    int at;
    if (m_Count == 0)
        at = 0;
    else if (distanceSqr >= m_Segments[m_Count - 1].distanceSqr)
    {
        if (m_Count >= kMaxSegments)
            return;
        at = m_Count;
    }
    else
    {
        // Stops at the first entry that is not nearer than the new one. With distances 1, 4, 9 and
        // a new 5, at becomes 2.
        at = 0;
        while (at < m_Count && distanceSqr > m_Segments[at].distanceSqr)
            ++at;
    }
    // In a full list the shift starts at the final slot, so the farthest segment is overwritten.
    const int last = m_Count < kMaxSegments ? m_Count : kMaxSegments - 1;
    for (int i = last; i > at; --i)
        m_Segments[i] = m_Segments[i - 1];
    m_Segments[at] = Segment{start, end, distanceSqr};
    if (m_Count < kMaxSegments)
        ++m_Count;
}

void LocalBoundary::Update(PolyRef ref, const Vector3f& position, float range, NavMeshQuery& query,
                           const QueryFilter& filter)
{
    if (ref == 0)
    {
        Reset();
        return;
    }
    m_Center = position;
    m_Count = 0;
    PolyRef polys[kBoundaryPolys];
    int polyCount = 0;
    query.FindLocalNeighbourhood(ref, position, range, filter, polys, nullptr, polyCount, kBoundaryPolys);
    const NavMesh* mesh = query.GetNavMesh();
    const float rangeSqr = range * range;
    for (int p = 0; p < polyCount; ++p)
    {
        // Six floats per segment: start x, y, z, then end x, y, z.
        float segments[kBoundaryPolySegments * 6];
        PolyRef refs[kBoundaryPolySegments];
        int segmentCount = 0;
        query.GetPolyWallSegments(polys[p], filter, segments, refs, segmentCount, kBoundaryPolySegments);
        for (int k = 0; k < segmentCount; ++k)
        {
            // A portal to a polygon the agent may enter is no wall.
            if (refs[k] != 0 && filter.Passes(mesh->PolyFlags(refs[k])))
                continue;
            const Vector3f start(segments[k * 6], segments[k * 6 + 1], segments[k * 6 + 2]);
            const Vector3f end(segments[k * 6 + 3], segments[k * 6 + 4], segments[k * 6 + 5]);
            float t;
            const float distanceSqr = DistPointSegSqr2D(position, start, end, t);
            if (distanceSqr <= rangeSqr)
                AddSegment(distanceSqr, start, end);
        }
    }
}
