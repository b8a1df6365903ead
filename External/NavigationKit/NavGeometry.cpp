/*
 * Answers point, segment, triangle and polygon questions with plain arithmetic and no shared
 * state. The 2D functions drop y and work in the x-z plane; the polygon loops walk edges as the
 * pair j to i, with j starting at the last vertex so that the closing edge comes first.
 * PointInConvexPoly and ClipSegmentToPoly rely on the winding for which TriArea2D is positive,
 * while the crossing rule in DistPointPolyEdgesSqr works for either winding.
 */
#include "External/NavigationKit/NavGeometry.h"
#include <cmath>
#include "Runtime/Foundation/Math/Vector2.h"

// Sorts p into the region of a corner, an edge or the face by the signs of dot products and
// returns at the first region that fits. The corners and edges go first, so the last step is left
// with points that project into the face.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc, and vb and va below, are the unnormalised barycentric weights of c, b and a. A weight at
    // or below zero puts p on the outer side of the edge opposite that corner.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool HeightOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height)
{
    const float e1x = b.x - a.x, e1z = b.z - a.z, e2x = c.x - a.x, e2z = c.z - a.z;
    const float dx = p.x - a.x, dz = p.z - a.z;
    const float d11 = e1x * e1x + e1z * e1z, d12 = e1x * e2x + e1z * e2z, d22 = e2x * e2x + e2z * e2z;
    const float d1p = e1x * dx + e1z * dz, d2p = e2x * dx + e2z * dz;
    const float denom = d11 * d22 - d12 * d12;
    // A triangle without area in x-z, such as a vertical one, has no single height at p. The
    // height is left unwritten whenever the result is false.
    if (denom == 0.0f)
        return false;
    const float u = (d22 * d1p - d12 * d2p) / denom;
    const float v = (d11 * d2p - d12 * d1p) / denom;
    const float kEpsilon = 0.0001f;
    // The tolerance keeps points on a shared edge from missing both triangles through rounding.
    // With a = (0,1,0), b = (1,3,0), c = (0,1,1) and p at x 0.5, z 0.25, u is 0.5 and v is 0.25,
    // so the height is 1 + 0.5 * 2 + 0.25 * 0 = 2.
    if (u >= -kEpsilon && v >= -kEpsilon && u + v <= 1.0f + kEpsilon)
    {
        height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
        return true;
    }
    return false;
}

bool PointInConvexPoly(const Vector3f& p, const Vector3f* verts, int count)
{
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f& vi = verts[i];
        const Vector3f& vj = verts[j];
        // True when TriArea2D(vj, vi, p) is negative, which puts p outside this edge. The
        // comparison is strict, so points on the boundary count as inside.
        if ((vi.x - vj.x) * (p.z - vj.z) > (vi.z - vj.z) * (p.x - vj.x))
            return false;
    }
    return true;
}

void OrientedBoxCorners(const Vector3f& center, const Vector3f& extents, const Vector3f axes[3], Vector3f corners[8])
{
    for (int k = 0; k < 8; ++k)
    {
        // Corner 5 has bits 0 and 2 set, so it takes plus on axes 0 and 2 and minus on axis 1.
        const float s0 = (k & 1) ? 1.0f : -1.0f, s1 = (k & 2) ? 1.0f : -1.0f, s2 = (k & 4) ? 1.0f : -1.0f;
        corners[k] = center + axes[0] * (s0 * extents.x) + axes[1] * (s1 * extents.y) + axes[2] * (s2 * extents.z);
    }
}

bool ClipSegmentToPoly(const Vector3f& p0, const Vector3f& p1, const Vector3f* verts, int count, SegmentClip& clip)
{
    clip = SegmentClip();
    const Vector3f dir = p1 - p0;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f edge = verts[i] - verts[j];
        const Vector3f diff = p0 - verts[j];
        // The numerator is the signed side of p0 against the edge, positive inside. Along the
        // segment that side is numerator - t * denominator, so a negative denominator means the
        // segment is entering and a positive one that it is leaving.
        const float numerator = edge.z * diff.x - diff.z * edge.x;
        const float denominator = dir.z * edge.x - dir.x * edge.z;
        if (std::fabs(denominator) < 1e-8f)
        {
            // A parallel segment does not cross this edge line, so it is either wholly outside or
            // not limited by this edge.
            if (numerator < 0.0f)
                return false;
            continue;
        }
        const float t = numerator / denominator;
        if (denominator < 0.0f)
        {
            if (t > clip.tmin)
            {
                // Entries raise tmin and exits lower tmax. In a unit square, a segment from x -1
                // to x 3 enters at t = 0.25 and leaves at t = 0.5. The edge indices stay -1 where
                // an end of the segment itself is the limit.
                clip.tmin = t;
                clip.entryEdge = j;
                if (clip.tmin > clip.tmax)
                    return false;
            }
        }
        else if (t < clip.tmax)
        {
            clip.tmax = t;
            clip.exitEdge = j;
            if (clip.tmax < clip.tmin)
                return false;
        }
    }
    return true;
}

namespace
{
float ClampUnit(float t) { return t > 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f); }
} // namespace

float DistPointSegSqr2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float lengthSqr = abx * abx + abz * abz;
    // A segment without length in x-z gives t = 0, so the distance is measured to a.
    t = lengthSqr > 0.0f ? ClampUnit((abx * (p.x - a.x) + abz * (p.z - a.z)) / lengthSqr) : 0.0f;
    const float dx = a.x + t * abx - p.x, dz = a.z + t * abz - p.z;
    return dx * dx + dz * dz;
}

float DistPointSegSqr(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const Vector3f ab = b - a;
    const float lengthSqr = SqrMagnitude(ab);
    t = lengthSqr > 0.0f ? ClampUnit(Dot(p - a, ab) / lengthSqr) : 0.0f;
    return SqrMagnitude(a + ab * t - p);
}

bool DistPointPolyEdgesSqr(const Vector3f& p, const Vector3f* verts, int count, float* edgeDistSqr, float* edgeT)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f& vi = verts[i];
        const Vector3f& vj = verts[j];
        // The half-open z comparison counts a shared vertex for one of its edges, not both, and
        // guarantees that vj.z - vi.z is not zero in the division.
        if (((vi.z > p.z) != (vj.z > p.z)) && (p.x < (vj.x - vi.x) * (p.z - vi.z) / (vj.z - vi.z) + vi.x))
            inside = !inside;
        edgeDistSqr[j] = DistPointSegSqr2D(p, vj, vi, edgeT[j]);
    }
    return inside;
}

namespace
{
void ProjectPoly2D(const Vector3f& axis, const Vector3f* verts, int count, float& lo, float& hi)
{
    lo = hi = axis.x * verts[0].x + axis.z * verts[0].z;
    for (int i = 1; i < count; ++i)
    {
        const float d = axis.x * verts[i].x + axis.z * verts[i].z;
        lo = d < lo ? d : lo;
        hi = d > hi ? d : hi;
    }
}

bool SeparatedOnEdgeNormals(const Vector3f* edges, int edgeCount, const Vector3f* a, int countA, const Vector3f* b,
                            int countB)
{
    const float kMargin = 0.0001f;
    for (int i = 0, j = edgeCount - 1; i < edgeCount; j = i++)
    {
        // The normal is not normalised, so projections and the margin scale with edge length: for
        // an edge 2 long, 0.0001 stands for 0.00005 units of overlap. Polygons that merely touch
        // count as separated.
        const Vector3f normal(edges[i].z - edges[j].z, 0.0f, -(edges[i].x - edges[j].x));
        float minA, maxA, minB, maxB;
        ProjectPoly2D(normal, a, countA, minA, maxA);
        ProjectPoly2D(normal, b, countB, minB, maxB);
        if (minA + kMargin > maxB || minB > maxA - kMargin)
            return true;
    }
    return false;
}

float HeightAt(const Vector2f& from, const Vector2f& to, float along)
{
    const float span = to.x - from.x;
    return span > 0.0f ? from.y + (to.y - from.y) * ((along - from.x) / span) : from.y;
}
} // namespace

bool OverlapConvexPolys2D(const Vector3f* a, int countA, const Vector3f* b, int countB)
{
    if (countA <= 0 || countB <= 0)
        return false;
    // Two convex shapes are disjoint exactly when an edge normal of either one separates them, so
    // both edge sets have to be tried.
    return !SeparatedOnEdgeNormals(a, countA, a, countA, b, countB) &&
           !SeparatedOnEdgeNormals(b, countB, a, countA, b, countB);
}

bool OverlapProfiles(const Vector2f* a, int countA, const Vector2f* b, int countB, float shrink, float halfTolerance)
{
    if (countA < 2 || countB < 2)
        return false;
    const float limitSqr = (2.0f * halfTolerance) * (2.0f * halfTolerance);
    for (int i = 0; i + 1 < countA; ++i)
    {
        for (int j = 0; j + 1 < countB; ++j)
        {
            // Each interval is narrowed, not just the profile's ends. An interval shorter than
            // twice the shrink turns empty and matches nothing, and edges that meet only at a
            // corner do not overlap.
            const float aStart = a[i].x + shrink, aEnd = a[i + 1].x - shrink;
            const float bStart = b[j].x + shrink, bEnd = b[j + 1].x - shrink;
            const float lo = aStart > bStart ? aStart : bStart;
            const float hi = aEnd < bEnd ? aEnd : bEnd;
            if (!(lo <= hi))
                continue;
            const float d0 = HeightAt(a[i], a[i + 1], lo) - HeightAt(b[j], b[j + 1], lo);
            const float d1 = HeightAt(a[i], a[i + 1], hi) - HeightAt(b[j], b[j + 1], hi);
            // The height difference is linear over the stretch, so opposite signs at its ends
            // prove a crossing. With halfTolerance 0.1, a constant gap of 0.15 also passes, since
            // 0.0225 <= 0.04.
            if (d0 * d1 < 0.0f || d0 * d0 <= limitSqr || d1 * d1 <= limitSqr)
                return true;
        }
    }
    return false;
}

float TriArea2D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Twice the signed area: corners (0,0), (0,1), (1,1) in x, z give 1 for a triangle of area
    // 0.5, and swapping two corners flips the sign.
    return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
}

bool PointsEqual(const Vector3f& a, const Vector3f& b) { return SqrMagnitude(a - b) < 3.7252903e-9f; }

void InsertInterval(NavInterval* intervals, int& count, short tmin, short tmax, PolyRef ref)
{
    if (count >= kMaxIntervals)
        return;
    int at = 0;
    // Comparing against the new tmax yields an order by tmin as long as the intervals do not
    // overlap. Inserting 10 to 20 between 0 to 10 and 20 to 30 stops at index 1. A full list drops
    // the new interval silently.
    while (at < count && intervals[at].tmin < tmax)
        ++at;
    for (int i = count; i > at; --i)
        intervals[i] = intervals[i - 1];
    intervals[at] = NavInterval{ref, tmin, tmax};
    ++count;
}
