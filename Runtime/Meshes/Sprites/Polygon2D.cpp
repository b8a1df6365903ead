// Polygon paths: the default square, path count and path copies, and the sprite outline fill.
#include "Runtime/Meshes/Sprites/Polygon2D.h"

#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Sprites/Sprite.h"

namespace
{
// Copies into the path's own storage in its own label.
void CopyPoints(Polygon2D::Path& path, const Vector2f* points, size_t count)
{
    // A path may be handed its own storage. Assigning an array from itself could read elements
    // already released or overwritten, and here there would be nothing to change.
    if (path.data() == points && path.size() == count)
        return;
    path.assign(points, points + count);
}
} // namespace

Polygon2D::Polygon2D() { Default(); }

void Polygon2D::Default()
{
    SetPathCount(1);
    Path& path = m_Paths[0];
    path.clear();
    path.reserve(4);
    path.push_back(Vector2f(-1, -1));
    path.push_back(Vector2f(-1, 1));
    path.push_back(Vector2f(1, 1));
    path.push_back(Vector2f(1, -1));
}

void Polygon2D::SetPathCount(size_t count)
{
    if (count == m_Paths.size())
        return;
    m_Paths.resize(count, Path(kMemDynamicArray));
}

bool Polygon2D::SetPath(int index, const Path& points)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back(kMemPhysics);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return false;
    }
    CopyPoints(m_Paths[size_t(index)], points.data(), points.size());
    return true;
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    if (m_Paths.empty())
        m_Paths.emplace_back(kMemPhysics);
    m_Paths.resize(1, Path(kMemPhysics));
    CopyPoints(m_Paths[0], points, count);
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail,
                                   unsigned char alphaTolerance, bool holeDetection)
{
    // The old paths go first because the generator returns early, without touching the polygon, on
    // a missing texture or unreadable pixels. The polygon is then left without paths instead of
    // keeping an old shape.
    m_Paths.clear();
    sprite.GenerateOutline(detail, alphaTolerance, holeDetection, *this, 0);
    if (offset == Vector2f::zero)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}

void Polygon2D::GenerateColliderOutline(const Sprite& sprite)
{
    // The generator inverts the detail, so 0.25 reaches the simplification as 0.75.
    GenerateFromSprite(sprite, Vector2f::zero, 0.25f, 200, true);
}

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

float DistancePointToSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float length = std::sqrt(Dot(d, d));
    // A segment of almost no length keeps its tiny difference as direction, which avoids a
    // division by zero. The closest point then stays at a.
    const Vector2f direction = length > 1e-5f ? d / length : d;
    float t = Dot(p - a, direction);
    // t is the distance along the segment, held between its ends. With a (0, 0), b (4, 0) and p
    // (6, 3), t drops from 6 to 4, the closest point is b and the result is the root of 13, about
    // 3.61.
    t = t < 0 ? 0 : (t > length ? length : t);
    const Vector2f closest = a + direction * t - p;
    return std::sqrt(Dot(closest, closest));
}
