/*
 * Turns a box or capsule obstacle into the convex set of planes that carving cuts a tile with. The
 * two shape builders only place points around the obstacle, relative to the tile centre, and hand
 * them to one common routine. That routine flattens the points to a 2D hull, thins it, widens it
 * by the agents' radius and makes a side plane from each edge. Planes across the obstacle's own up
 * direction then close the volume below and above.
 */
#include "External/NavigationKit/CarveVolume.h"
#include <algorithm>
#include <cmath>
#include "External/NavigationKit/ObstacleShape.h"

namespace
{
constexpr float kCarveEpsilon = 0.00001f;

Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kCarveEpsilon ? v / length : Vector3f::zero;
}

// The d term makes Distance zero at the point and positive on the side the normal points to.
CarvePlane PlaneThrough(const Vector3f& normal, const Vector3f& point)
{
    CarvePlane plane;
    plane.nx = normal.x;
    plane.ny = normal.y;
    plane.nz = normal.z;
    plane.d = -Dot(normal, point);
    return plane;
}

// A 2D direction of unit length, or zero when shorter than the tolerance.
Vector3f Direction2D(const Vector3f& from, const Vector3f& to)
{
    const Vector3f d(to.x - from.x, 0.0f, to.z - from.z);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    return length > kCarveEpsilon ? d / length : Vector3f::zero;
}
} // namespace

void AppendOutlinePlanes(const std::vector<Vector3f>& outline, std::vector<CarvePlane>& planes)
{
    const size_t count = outline.size();
    for (size_t k = 0; k < count; ++k)
    {
        const Vector3f& a = outline[k];
        const Vector3f& b = outline[(k + 1) % count];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        CarvePlane plane;
        // The normal is the edge direction turned by a quarter: from (0, 0, 2) to (4, 0, 2) it is
        // (0, 0, 1) with d -2, so z 1 is inside at distance -1. A shorter edge keeps a zero normal
        // and d 0, which excludes no point.
        if (length > kCarveEpsilon)
        {
            plane.nx = -dz / length;
            plane.nz = dx / length;
        }
        plane.d = -(plane.nx * a.x + plane.nz * a.z);
        planes.push_back(plane);
    }
}

void SimplifyPolygon2D(std::vector<Vector3f>& polygon, float tolerance)
{
    size_t i = 0;
    while (i < polygon.size() && polygon.size() > 2)
    {
        const size_t count = polygon.size();
        const Vector3f& p = polygon[(i + count - 1) % count];
        const Vector3f& n = polygon[(i + 1) % count];
        const Vector3f& v = polygon[i];
        const float sx = n.x - p.x, sz = n.z - p.z;
        const float lengthSq = sx * sx + sz * sz;
        float t = 0.0f;
        if (lengthSq > 0.0f)
            t = std::clamp(((v.x - p.x) * sx + (v.z - p.z) * sz) / lengthSq, 0.0f, 1.0f);
        const float ex = p.x + sx * t - v.x, ez = p.z + sz * t - v.z;
        // After an erase the next corner slides into slot i and is tested against its new
        // neighbours, so i stays. The strict comparison means a tolerance of 0 removes nothing.
        if (tolerance * tolerance > ex * ex + ez * ez)
            polygon.erase(polygon.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

std::vector<Vector3f> OffsetPolygon2D(const std::vector<Vector3f>& polygon, float distance)
{
    std::vector<Vector3f> out;
    const size_t count = polygon.size();
    out.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& v = polygon[i];
        const Vector3f d0 = Direction2D(polygon[(i + count - 1) % count], v);
        const Vector3f d1 = Direction2D(v, polygon[(i + 1) % count]);
        const float c = d0.x * d1.x + d0.z * d1.z;
        if (c >= -0.0001f)
        {
            // Half the sum of both edge normals, divided by its squared length, reaches exactly
            // distance along each normal. For edges along +x and then -z it becomes (1, 1), so a
            // distance of 0.5 moves corner (4, 2) to (4.5, 2.5).
            float mx = (-d1.z - d0.z) * 0.5f, mz = (d1.x + d0.x) * 0.5f;
            const float lengthSq = mx * mx + mz * mz;
            if (lengthSq > 0.0f)
            {
                mx /= lengthSq;
                mz /= lengthSq;
            }
            out.emplace_back(v.x + mx * distance, 0.0f, v.z + mz * distance);
        }
        else
        {
            // Near a full turn back the miter point would run off without limit. Both points start
            // instead from the corner pushed on along the incoming edge by k times the distance: c
            // -0.5 gives k 0.625.
            const float k = std::fabs(c) * 0.75f + 0.25f;
            const float bx = v.x + k * distance * d0.x, bz = v.z + k * distance * d0.z;
            out.emplace_back(bx - distance * d0.z, 0.0f, bz + distance * d0.x);
            out.emplace_back(bx - distance * d1.z, 0.0f, bz + distance * d1.x);
        }
    }
    return out;
}

bool BuildCarveVolume(const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight, float walkableRadius,
                      const Vector3f* points, int pointCount, CarveVolume& volume)
{
    volume.clear();
    std::vector<Vector3f> flat;
    flat.reserve(size_t(pointCount));
    for (int i = 0; i < pointCount; ++i)
        flat.emplace_back(points[i].x, 0.0f, points[i].z);
    std::vector<Vector3f> footprint = ConvexHull2D(std::move(flat));
    SimplifyPolygon2D(footprint, walkableRadius * 0.1f);
    footprint = OffsetPolygon2D(footprint, walkableRadius);
    // Checked before the first plane is added, so a refusal leaves the volume empty.
    if (footprint.size() < 3)
        return false;
    AppendOutlinePlanes(footprint, volume);

    // The axis across the obstacle's largest face that is closest to vertical dominates "up".
    const Vector3f& e = shape.extents;
    // An axis times its own y is the same vector whichever way the axis points, so the sign of an
    // axis does not matter.
    Vector3f up = shape.axisX * (shape.axisX.y * std::max(e.y, e.z)) +
                  shape.axisY * (shape.axisY.y * std::max(e.x, e.z)) +
                  shape.axisZ * (shape.axisZ.y * std::max(e.x, e.y));
    up = UnitOrZero(up);
    if (SqrMagnitude(up) <= 9.9999994e-11f)
        up = Vector3f(0.0f, 1.0f, 0.0f);
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (int i = 0; i < pointCount; ++i)
    {
        const float h = Dot(up, points[i]);
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    // Inside runs from lo - walkableHeight to hi along up: a shape spanning 0 to 1 with height 2
    // blocks -2 to 1.
    volume.push_back(PlaneThrough(-up, up * (lo - walkableHeight)));
    volume.push_back(PlaneThrough(up, up * hi));
    // A tilted slab rises and falls past the shape's own heights, so level planes cut it at the
    // bounds. Those are in world space, hence the subtraction of the tile centre.
    if (std::fabs(up.y) <= std::cos(0.17453293f))
    {
        volume.push_back(PlaneThrough(Vector3f(0.0f, -1.0f, 0.0f),
                                      shape.boundsMin - tileCenter - Vector3f(0.0f, walkableHeight, 0.0f)));
        volume.push_back(PlaneThrough(Vector3f(0.0f, 1.0f, 0.0f), shape.boundsMax - tileCenter));
    }
    return true;
}

bool BuildBoxCarveVolume(const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
                         float walkableRadius, CarveVolume& volume)
{
    const Vector3f c0 = shape.center - tileCenter;
    const Vector3f& e = shape.extents;
    Vector3f points[8];
    for (int k = 0; k < 8; ++k)
    {
        // Bits 0, 1 and 2 of k pick the side on the x, y and z axis: k 5 is +x, -y, +z.
        points[k] = c0 + shape.axisX * ((k & 1) ? e.x : -e.x) + shape.axisY * ((k & 2) ? e.y : -e.y) +
                    shape.axisZ * ((k & 4) ? e.z : -e.z);
    }
    return BuildCarveVolume(shape, tileCenter, walkableHeight, walkableRadius, points, 8, volume);
}

bool BuildCapsuleCarveVolume(const CarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
                             float walkableRadius, CarveVolume& volume)
{
    const Vector3f c0 = shape.center - tileCenter;
    float r, s;
    CapsuleRadiusAndSegment(shape.extents, r, s);
    // The octagon drawn around the circle, and the caps' 45 degree latitude.
    const float outer = r / std::cos(0.39269909f);
    const float w = outer * 0.70710677f;
    const float pi = 3.14159265f;
    // Eight directions with four points each and the two tips fill the 34 places exactly.
    Vector3f points[34];
    int n = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float theta = float(i) * 0.125f * pi * 2.0f;
        const Vector3f dir = shape.axisX * std::cos(theta) + shape.axisZ * std::sin(theta);
        points[n++] = c0 + dir * outer - shape.axisY * s;
        points[n++] = c0 + dir * outer + shape.axisY * s;
        points[n++] = c0 + dir * w - shape.axisY * (s + w);
        points[n++] = c0 + dir * w + shape.axisY * (s + w);
    }
    points[n++] = c0 - shape.axisY * (s + outer);
    points[n++] = c0 + shape.axisY * (s + outer);
    return BuildCarveVolume(shape, tileCenter, walkableHeight, walkableRadius, points, n, volume);
}
