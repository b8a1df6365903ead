// Line and ray casts and the 3D ray intersection: one Box2D ray cast over the segment (after a
// point overlap at its start, when queries start in colliders), keeping each collider's earliest
// hit.
#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/QueryFilter2D.h"
#include "Runtime/Physics2D/QueryOrder2D.h"
#include "Runtime/Physics2D/QueryRay2D.h"

namespace Physics2D
{
namespace
{
constexpr float kMinimumSegmentSquared = 1.4210855e-14f;

bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float Distance(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return float(std::sqrt(double(dx) * dx + double(dy) * dy));
}

// Keeps one hit per collider, the one with the smallest fraction.
void KeepEarliest(std::vector<RaycastHit2D>& hits, const RaycastHit2D& hit)
{
    const auto same =
        std::find_if(hits.begin(), hits.end(), [&](const RaycastHit2D& kept) { return kept.collider == hit.collider; });
    if (same == hits.end())
        hits.push_back(hit);
    else if (same->fraction > hit.fraction)
        *same = hit;
}

class LineCallback final : public b2RayCastCallback
{
public:
    LineCallback(const QueryFilter2D& filter, const Vector2f& start, std::vector<RaycastHit2D>& hits, bool nearestOnly)
        : m_Filter(filter), m_Start(start), m_Hits(hits), m_NearestOnly(nearestOnly)
    {
    }
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(*fixture);
        if (collider == nullptr)
            return -1;
        RaycastHit2D hit;
        hit.point = hit.centroid = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.fraction = fraction;
        hit.distance = fraction > 0 ? Distance(hit.point, m_Start) : 0;
        hit.collider = collider;
        if (!m_NearestOnly)
        {
            KeepEarliest(m_Hits, hit);
            return 1;
        }
        // Box2D clips the ray to the returned fraction, so each later report is nearer.
        m_Hits.assign(1, hit);
        return fraction;
    }

private:
    const QueryFilter2D& m_Filter;
    Vector2f m_Start;
    std::vector<RaycastHit2D>& m_Hits;
    bool m_NearestOnly;
};

// The line query with a normalised filter; with nearestOnly just its first hit.
int RunLineQuery(const Vector2f& start, const Vector2f& end, const QueryFilter2D& filter,
                 std::vector<RaycastHit2D>& hits, bool nearestOnly = false)
{
    hits.clear();
    Physics2DWorld* world = GetPhysics2DWorld();
    // Box2D asserts on a ray it cannot measure.
    if (world == nullptr || !IsFinite(start) || !IsFinite(end))
        return 0;
    const Vector2f along = end - start;
    const bool hasLength = along.x * along.x + along.y * along.y > kMinimumSegmentSquared;
    if (QueriesStartInColliders())
    {
        std::vector<Collider2D*> inside;
        OverlapPoint(start, filter, inside);
        Vector2f back(0, 0);
        if (hasLength)
        {
            const Vector2f reverse = start - end;
            back = reverse / float(std::sqrt(double(reverse.x) * reverse.x + double(reverse.y) * reverse.y));
        }
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = hit.point = start;
            hit.normal = back;
            hit.collider = collider;
            hits.push_back(hit);
        }
    }
    if (!hasLength || (nearestOnly && !hits.empty()))
    {
        // A collider containing the start is the first hit of every line from it.
        if (nearestOnly && hits.size() > 1)
            hits.resize(1);
        return int(hits.size());
    }
    LineCallback callback(filter, start, hits, nearestOnly);
    world->GetWorld().RayCast(&callback, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
    SortHitsByFraction(hits);
    return int(hits.size());
}
} // namespace

int Linecast(const Vector2f& start, const Vector2f& end, const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits,
             int limit)
{
    return RunLineQuery(start, end, filter.Normalised(), hits, limit == 1);
}

int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, const QueryFilter2D& filter,
            std::vector<RaycastHit2D>& hits, int limit)
{
    const QueryRay2D ray = MakeQueryRay2D(origin, direction, distance);
    RunLineQuery(origin, ray.end, filter.Normalised(), hits, limit == 1);
    ScaleFractions(ray, hits);
    return int(hits.size());
}

int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                       std::vector<RaycastHit2D>& hits)
{
    hits.clear();
    const double length3 = std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                                     double(direction.z) * direction.z);
    const Vector3f d = length3 > 0 ? direction * float(1 / length3) : Vector3f(0, 0, 0);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float castLength = infinite ? kInfiniteCastLength : distance;
    const float scale = infinite ? 1 : 1 / distance;
    const Vector3f end = origin + d * castLength;
    if (!(std::fabs(origin.z - end.z) > 0.000001f))
        return 0;
    QueryFilter2D filter;
    filter.layerMask = layerMask;
    filter.minDepth = origin.z;
    filter.maxDepth = end.z;
    std::vector<RaycastHit2D> found;
    if (RunLineQuery(Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), filter.Normalised(), found) == 0)
        return 0;
    // The order the ray crosses the colliders' planes: rising z first when it rises, else falling.
    const bool rising = d.z > 0;
    std::stable_sort(found.begin(), found.end(), [&](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = ColliderDepth(*a.collider), zb = ColliderDepth(*b.collider);
        return rising ? za < zb : za > zb;
    });
    for (RaycastHit2D& hit : found)
    {
        // The ray meets the plane z = depth at t = (depth - origin.z) / d.z.
        const float t = (ColliderDepth(*hit.collider) - origin.z) / d.z;
        if (!(t > 0))
            continue;
        const Vector2f planePoint(origin.x + d.x * t, origin.y + d.y * t);
        if (!hit.collider->OverlapPoint(planePoint))
            continue;
        hit.point = planePoint;
        hit.distance = hit.fraction = t * scale;
        hits.push_back(hit);
    }
    return int(hits.size());
}
} // namespace Physics2D
