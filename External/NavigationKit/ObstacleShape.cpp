/*
 * Measures how deep an agent's circle reaches into a box or capsule within a height band, working
 * in the x-z plane. A box is cut to the band as a set of points and wrapped in a convex hull,
 * which is either pushed outward edge by edge or tested for penetration. A capsule is reduced to a
 * circle or a thick segment, and its test is a plain distance. The side tests and outward normals
 * rely on the hull's winding.
 */
#include "External/NavigationKit/ObstacleShape.h"
#include <algorithm>
#include <cmath>
#include "External/NavigationKit/NavGeometry.h"

// The extern declaration in the header must come first, since a namespace-scope const is otherwise
// internal to its file.
const int kBoxEdges[12][2] = {{1, 0}, {3, 1}, {2, 3}, {0, 2}, {5, 4}, {7, 5},
                              {6, 7}, {4, 6}, {4, 0}, {5, 1}, {6, 2}, {7, 3}};

namespace
{
Vector3f Flat(const Vector3f& v) { return Vector3f(v.x, 0.0f, v.z); }

float DistancePointToSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    float t;
    return std::sqrt(DistPointSegSqr2D(p, a, b, t));
}

Vector3f ShapeLerp(const Vector3f& from, const Vector3f& to, float t) { return to * t + from * (1.0f - t); }
} // namespace

// Extents (0.5, 1.25, 0.5) give radius 0.5 and halfSegment 0.75; a height at or below the radius
// gives 0, a sphere.
void CapsuleRadiusAndSegment(const Vector3f& extents, float& radius, float& halfSegment)
{
    radius = std::max(extents.x, extents.z);
    halfSegment = extents.y - radius > 0.0f ? extents.y - radius : 0.0f;
}

Vector3f CapsuleHalfSize(const Vector3f& extents, const Vector3f& axisY)
{
    float r, s;
    CapsuleRadiusAndSegment(extents, r, s);
    return Vector3f(s * std::fabs(axisY.x) + r, s * std::fabs(axisY.y) + r, s * std::fabs(axisY.z) + r);
}

Vector3f BoxHalfSize(const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ)
{
    const auto component = [&](float x, float y, float z) {
        return std::fabs(x) * extents.x + std::fabs(y) * extents.y + std::fabs(z) * extents.z;
    };
    return Vector3f(component(axisX.x, axisY.x, axisZ.x), component(axisX.y, axisY.y, axisZ.y),
                    component(axisX.z, axisY.z, axisZ.z));
}

bool ComparePointsXZ(const Vector3f& a, const Vector3f& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); }

// Sweeps the sorted points forward and then back, popping the last corner while it fails to make a
// positive turn. A single point yields an empty hull and points on one line yield two, so callers
// test for at least 3.
std::vector<Vector3f> ConvexHull2D(std::vector<Vector3f> points)
{
    std::vector<Vector3f> hull;
    if (points.empty())
        return hull;
    hull.reserve(points.size() + 1);
    std::sort(points.begin(), points.end(), ComparePointsXZ);
    for (const Vector3f& point : points)
    {
        while (hull.size() >= 2 && TriArea2D(hull[hull.size() - 2], hull.back(), point) <= 0.0f)
            hull.pop_back();
        hull.push_back(point);
    }
    const size_t lower = hull.size();
    for (size_t i = points.size() - 1; i-- > 0;)
    {
        // The bound keeps the return sweep from popping the far end of the forward chain.
        while (hull.size() >= lower + 1 && TriArea2D(hull[hull.size() - 2], hull.back(), points[i]) <= 0.0f)
            hull.pop_back();
        hull.push_back(points[i]);
    }
    hull.pop_back();
    return hull;
}

std::vector<Vector3f> BoxSlabFootprint(const Vector3f* corners, int cornerCount, float ymin, float ymax)
{
    std::vector<Vector3f> points;
    if (cornerCount != 8)
        return points;
    points.reserve(12);
    for (int i = 0; i < 8; ++i)
    {
        if (corners[i].y > ymin && corners[i].y < ymax)
            points.push_back(Flat(corners[i]));
    }
    for (const auto& edge : kBoxEdges)
    {
        const Vector3f& a = corners[edge[0]];
        const Vector3f& b = corners[edge[1]];
        const Vector3f& hi = a.y > b.y ? a : b;
        const Vector3f& lo = a.y > b.y ? b : a;
        for (const float level : {ymax, ymin})
        {
            // Strict comparisons skip level edges, so the divisor is positive. An edge from y 0 to
            // 2 crosses ymax 1.5 at t = 0.75 and ymin 0.5 at t = 0.25.
            if (level > lo.y && level < hi.y)
                points.push_back(Flat(ShapeLerp(lo, hi, (level - lo.y) / (hi.y - lo.y))));
        }
    }
    return points;
}

int BoxFootprintSegments(const Vector3f* corners, int cornerCount, float ymin, float ymax, float r,
                         std::vector<Vector3f>& segmentStarts, std::vector<Vector3f>& segmentEnds,
                         std::vector<Vector3f>& hull)
{
    segmentStarts.clear();
    segmentEnds.clear();
    hull = ConvexHull2D(BoxSlabFootprint(corners, cornerCount, ymin, ymax));
    if (hull.size() < 3)
        return 0;
    for (size_t k = 0; k < hull.size(); ++k)
    {
        const Vector3f& a = hull[k];
        const Vector3f& b = hull[(k + 1) % hull.size()];
        const Vector3f d = b - a;
        const float length = std::sqrt(d.x * d.x + d.z * d.z);
        // With the hull's winding this normal points outward: d = (0, 0, 2) gives (-1, 0, 0), and
        // r = 0.5 shifts the edge by -0.5 in x. Each edge moves on its own, so offset neighbours
        // no longer share an end. A near-zero edge stays in place instead of being divided by its
        // length.
        const Vector3f n = length > 0.00001f ? Vector3f(-d.z, 0.0f, d.x) / length : Vector3f::zero;
        segmentStarts.push_back(a + n * r);
        segmentEnds.push_back(b + n * r);
    }
    return int(hull.size());
}

// The mean of the corners lies inside a convex polygon, and ConvexPolygonPenetration needs such a
// point to split it into wedges.
Vector3f PolygonCentroid2D(const std::vector<Vector3f>& polygon)
{
    Vector3f sum = Vector3f::zero;
    for (const Vector3f& v : polygon)
        sum += v;
    return polygon.empty() ? sum : sum * (1.0f / float(polygon.size()));
}

bool ConvexPolygonPenetration(const std::vector<Vector3f>& polygon, const Vector3f& p, float r, float& depth)
{
    depth = 0.0f;
    if (polygon.empty())
        return false;
    const Vector3f c = PolygonCentroid2D(polygon);
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& a = polygon[(i + n - 1) % n];
        const Vector3f& b = polygon[i];
        // Looks for the wedge from c between a and b that holds p; the first match decides the
        // result, and only its edge is measured.
        if (!(TriArea2D(c, a, p) >= 0.0f && TriArea2D(c, b, p) <= 0.0f))
            continue;
        const Vector3f ab = Flat(b - a);
        const float lengthSqr = ab.x * ab.x + ab.z * ab.z;
        const float t = lengthSqr > 0.0f ? ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / lengthSqr : 0.0f;
        const Vector3f q = lengthSqr == 0.0f || t <= 0.0f ? a : (t >= 1.0f ? b : a + ab * t);
        const float d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z));
        // Inside, the depth is the distance to the edge plus the radius: d = 0.2 and r = 0.5 give
        // 0.7. Outside, the same numbers give 0.3, and a circle that just touches does not count.
        if (TriArea2D(a, b, p) > 0.0f)
        {
            depth = d + r;
            return true;
        }
        if (r * r <= d * d)
            return false;
        depth = r - d;
        return true;
    }
    return false;
}

bool BoxFootprintPenetration(const Vector3f* corners, int cornerCount, const Vector3f& p, float r, float ymin,
                             float ymax, float& depth)
{
    depth = 0.0f;
    const std::vector<Vector3f> hull = ConvexHull2D(BoxSlabFootprint(corners, cornerCount, ymin, ymax));
    return hull.size() >= 3 && ConvexPolygonPenetration(hull, p, r, depth);
}

CapsuleFootprint CapsuleSlabFootprint(const Vector3f& center, const Vector3f& extents, const Vector3f& axisY,
                                      float ymin, float ymax)
{
    CapsuleFootprint result;
    float r, s;
    CapsuleRadiusAndSegment(extents, r, s);
    // Turning the axis upward makes top the higher end, so span is never negative.
    const Vector3f u = axisY.y < 0.0f ? -axisY : axisY;
    const Vector3f bottom = center - u * s, top = center + u * s;
    const float span = top.y - bottom.y;
    const auto pointAt = [&](float t) {
        return ShapeLerp(bottom, top, span != 0.0f ? std::clamp(t, 0.0f, 1.0f) : 0.0f);
    };
    result.radius = r;
    if (bottom.y <= ymax && top.y >= ymin)
    {
        result.kind = 2;
        // The cut sits (1 - u.y) * r below ymin, which is 0 for an upright capsule. With bottom.y
        // 0, ymin 1, span 3, r 0.5 and u.y 0.6, t is (1 - 0.2) / 3, about 0.27.
        result.p0 =
            bottom.y < ymin ? pointAt(span != 0.0f ? ((ymin - bottom.y) - (1.0f - u.y) * r) / span : 0.0f) : bottom;
        result.p1 = ymax < top.y ? pointAt(span != 0.0f ? ((1.0f - u.y) * r + (ymax - bottom.y)) / span : 1.0f) : top;
        return result;
    }
    if (top.y < ymin)
    {
        const float e = ymin - top.y;
        if (e > r)
            return result;
        // Only a cap can reach the band here, so the radius is that of the sphere's slice at ymin:
        // r = 0.5 and e = 0.3 give 0.4.
        result.radius = std::sqrt(r * r - e * e);
        result.p0 = top;
        if (u.y > 0.99f)
        {
            result.kind = 1;
            return result;
        }
        result.kind = 2;
        result.p1 =
            ymin - bottom.y < r ? bottom : pointAt(span != 0.0f ? ((ymin - bottom.y) - (1.0f - u.y) * r) / span : 0.0f);
        return result;
    }
    // Here the whole segment lies above ymax, so e is positive.
    const float e = bottom.y - ymax;
    if (e > r)
        return result;
    result.radius = std::sqrt(r * r - e * e);
    result.p0 = bottom;
    if (u.y > 0.99f)
    {
        result.kind = 1;
        return result;
    }
    result.kind = 2;
    result.p1 = top.y - ymax < r ? top : pointAt(span != 0.0f ? ((1.0f - u.y) * r + e) / span : 1.0f);
    return result;
}

bool CapsuleFootprintPenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& axisY,
                                 const Vector3f& p, float ra, float ymin, float ymax, float& depth)
{
    depth = 0.0f;
    const CapsuleFootprint footprint = CapsuleSlabFootprint(center, extents, axisY, ymin, ymax);
    float gap;
    if (footprint.kind == 0)
        return false;
    if (footprint.kind == 1)
        gap = std::sqrt((p.x - footprint.p0.x) * (p.x - footprint.p0.x) +
                        (p.z - footprint.p0.z) * (p.z - footprint.p0.z)) -
              footprint.radius - ra;
    else
        gap = DistancePointToSegment2D(Flat(p), Flat(footprint.p0), Flat(footprint.p1)) - footprint.radius - ra;
    // Touching counts here: a gap of 0 returns true with depth 0.
    if (gap > 0.0f)
        return false;
    depth = -gap;
    return true;
}
