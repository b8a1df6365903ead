#include "Runtime/Physics2D/ConvexPolygon.h"
#include <cmath>

namespace Physics2D
{
namespace
{
constexpr float kWeldDistanceSquared = 0.0025f;
constexpr float kEpsilon = 1.1920929e-7f;

float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }
float LengthSquared(const Vector2f& v) { return v.x * v.x + v.y * v.y; }

// Keeps a point only when it is far enough from every point kept before; returns the count kept.
int Weld(const Vector2f* points, int count, Vector2f* kept)
{
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return 0;
        bool unique = true;
        for (int j = 0; j < keptCount && unique; ++j)
            unique = LengthSquared(points[i] - kept[j]) >= kWeldDistanceSquared;
        if (unique)
            kept[keptCount++] = points[i];
    }
    return keptCount;
}

// Gift wrapping from the rightmost point, as Box2D does; returns the hull size, or 0 when the
// hull would need more than the polygon limit.
int Hull(const Vector2f* points, int count, Vector2f* hull)
{
    int start = 0;
    for (int i = 1; i < count; ++i)
        if (points[i].x > points[start].x || (points[i].x == points[start].x && points[i].y < points[start].y))
            start = i;
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        if (hullCount == kMaxPolygonVertices)
            return 0;
        hull[hullCount++] = points[current];
        int candidate = 0;
        for (int j = 1; j < count; ++j)
        {
            if (candidate == current)
            {
                candidate = j;
                continue;
            }
            const Vector2f r = points[candidate] - points[current];
            const Vector2f v = points[j] - points[current];
            const float c = Cross(r, v);
            if (c < 0 || (c == 0 && LengthSquared(v) > LengthSquared(r)))
                candidate = j;
        }
        current = candidate;
        if (current == start)
            return hullCount;
    }
}
} // namespace

bool IsValidConvexPolygon(const Vector2f* points, int count)
{
    if (points == nullptr || count < 3 || count > kMaxPolygonVertices)
        return false;
    Vector2f welded[kMaxPolygonVertices];
    const int weldedCount = Weld(points, count, welded);
    if (weldedCount < 3)
        return false;
    Vector2f hull[kMaxPolygonVertices];
    const int hullCount = Hull(welded, weldedCount, hull);
    if (hullCount < 3)
        return false;
    // The area summed from the origin, and as Box2D's mass computation sums it (from the first
    // hull point, which asserts when nothing is left): both must pass.
    float area = 0, areaFromFirst = 0;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = hull[i];
        const Vector2f& b = hull[(i + 1) % hullCount];
        if (LengthSquared(b - a) <= kEpsilon * kEpsilon)
            return false;
        area += 0.5f * Cross(a, b);
        areaFromFirst += 0.5f * Cross(a - hull[0], b - hull[0]);
    }
    return area > kEpsilon && areaFromFirst > kEpsilon;
}
} // namespace Physics2D
