// Point, circle and area overlaps: an AABB query of the world, each fixture the filter lets
// through tested exactly against the query's point or shape.
#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ConvexPolygon.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/QueryFilter2D.h"
#include "Runtime/Physics2D/QueryOrder2D.h"

namespace Physics2D
{
namespace
{
// Collects each collider once when one of its fixtures passes the filter and the test.
template<class Test> class OverlapCallback final : public b2QueryCallback
{
public:
    OverlapCallback(const QueryFilter2D& filter, const Test& test, std::vector<Collider2D*>& colliders)
        : m_Filter(filter), m_Test(test), m_Colliders(colliders)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(*fixture);
        // The duplicate check precedes the exact test, so a collider with many fixtures is tested
        // only until one of them passes.
        if (collider == nullptr || std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            return true;
        if (m_Test(*fixture))
            m_Colliders.push_back(collider);
        // Returning false would end the Box2D query early.
        return true;
    }

private:
    // All three are references, so the filter, the test and the result list must outlive the
    // callback.
    const QueryFilter2D& m_Filter;
    const Test& m_Test;
    std::vector<Collider2D*>& m_Colliders;
};

template<class Test>
int QueryOverlaps(const b2AABB& box, const QueryFilter2D& filter, const Test& test, std::vector<Collider2D*>& colliders)
{
    // Cleared before the world check, so a caller never sees results of an earlier query.
    colliders.clear();
    Physics2DWorld* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    // Needs a named local because the callback keeps a reference to it during the whole query.
    const QueryFilter2D normalised = filter.Normalised();
    OverlapCallback<Test> callback(normalised, test, colliders);
    world->GetWorld().QueryAABB(&callback, box);
    SortCollidersByDepth(colliders);
    return int(colliders.size());
}

// Whether the query shape (at the identity) overlaps the fixture's shape: its first child, or any
// child of a chain.
bool ShapeOverlaps(const b2Shape& query, const b2Fixture& fixture)
{
    // The query shape's points are already in world space, so it takes the identity while the
    // fixture's shape takes its body's transform.
    b2Transform identity;
    identity.SetIdentity();
    const b2Shape& shape = *const_cast<b2Fixture&>(fixture).GetShape();
    // Each child of a chain is one of its edges; the other Box2D shapes have a single child.
    const int children = shape.GetType() == b2Shape::e_chain ? shape.GetChildCount() : 1;
    for (int child = 0; child < children; ++child)
        if (b2TestOverlap(&query, 0, &shape, child, identity, fixture.GetBody()->GetTransform()))
            return true;
    return false;
}

int OverlapShape(const b2Shape& query, const QueryFilter2D& filter, std::vector<Collider2D*>& colliders)
{
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    query.ComputeAABB(&box, identity, 0);
    // The box only preselects: Box2D's tree holds enlarged boxes, so fixtures that do not touch
    // the query are reported too and this test decides.
    const auto test = [&](const b2Fixture& fixture) { return ShapeOverlaps(query, fixture); };
    return QueryOverlaps(box, filter, test, colliders);
}
} // namespace

int OverlapPoint(const Vector2f& point, const QueryFilter2D& filter, std::vector<Collider2D*>& colliders)
{
    // Box2D's point tests answer "inside" for points that are not finite.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
    {
        colliders.clear();
        return 0;
    }
    const b2Vec2 at(point.x, point.y);
    b2AABB box;
    // A box of no size still finds fixtures, as Box2D counts touching boxes as overlapping.
    box.lowerBound = box.upperBound = at;
    // Box2D's TestPoint is false for edge and chain shapes, so a point query never finds colliders
    // made only of those.
    const auto test = [&](const b2Fixture& fixture) { return fixture.TestPoint(at); };
    return QueryOverlaps(box, filter, test, colliders);
}

int OverlapCircle(const Vector2f& center, float radius, const QueryFilter2D& filter,
                  std::vector<Collider2D*>& colliders)
{
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius))
    {
        colliders.clear();
        return 0;
    }
    // Tiny and negative radii, such as 0.000001 or -1, become a point test, which unlike a circle
    // finds no edges or chains.
    if (!(radius >= 0.00001f))
        return OverlapPoint(center, filter, colliders);
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    return OverlapShape(circle, filter, colliders);
}

int OverlapArea(const Vector2f& cornerA, const Vector2f& cornerB, const QueryFilter2D& filter,
                std::vector<Collider2D*>& colliders)
{
    colliders.clear();
    // Any two opposite corners will do: (3, 1) and (0, 2) give lower (0, 1) and upper (3, 2).
    const Vector2f lower(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y));
    const Vector2f upper(std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y));
    const float corners[] = {cornerA.x, cornerA.y, cornerB.x, cornerB.y};
    // The raw corners are checked because std::min and std::max can drop a NaN: std::min(1, NaN)
    // is 1.
    if (!std::all_of(std::begin(corners), std::end(corners), [](float v) { return std::isfinite(v); }) ||
        !(upper.x - lower.x >= 0) || !(upper.y - lower.y >= 0))
        return 0;
    // Counter-clockwise from the lower left; for the corners above (0, 1), (3, 1), (3, 2), (0, 2).
    const Vector2f points[] = {lower, Vector2f(upper.x, lower.y), upper, Vector2f(lower.x, upper.y)};
    b2PolygonShape area;
    if (IsValidConvexPolygon(points, 4))
    {
        b2Vec2 vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i].Set(points[i].x, points[i].y);
        area.Set(vertices, 4);
        return OverlapShape(area, filter, colliders);
    }
    // Too thin for a polygon: a segment (or a point) across it.
    b2EdgeShape segment;
    // With no height or no width the diagonal is the whole area: corners (0, 1) and (3, 1) give
    // the segment between them.
    segment.SetTwoSided(b2Vec2(lower.x, lower.y), b2Vec2(upper.x, upper.y));
    // Zero when the corners coincide, or when they are so close that the square underflows, as at
    // 1e-30 apart.
    if (b2DistanceSquared(segment.m_vertex1, segment.m_vertex2) <= 0)
        return OverlapPoint(lower, filter, colliders);
    return OverlapShape(segment, filter, colliders);
}
} // namespace Physics2D
