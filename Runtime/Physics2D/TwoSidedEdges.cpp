/*
 * Turns an array of points into one fixture for each usable segment between neighbours. The points
 * are checked and made into edge shapes first, then the whole set goes to the world in one call,
 * and the resulting fixtures are added after those the caller's list already holds. A bad or tiny
 * segment is dropped without stopping the rest.
 */
#include "Runtime/Physics2D/TwoSidedEdges.h"
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Physics2D/Box2DTuning.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace Physics2D
{
void CreateTwoSidedEdges(Physics2DWorld& world, b2Body& body, const b2Vec2* points, int pointCount,
                         const b2FixtureDef& common, const Box2DTuning& tuning,
                         std::vector<b2Fixture*>& createdFixtures)
{
    if (points == nullptr || pointCount < 2)
    {
        ErrorString("2D physics: an edge path needs at least two points; no edge was created.");
        return;
    }
    b2FixtureDef definition = common;
    ApplyTuning(tuning, definition);
    std::vector<b2EdgeShape> edges;
    edges.reserve(size_t(pointCount - 1));
    for (int i = 0; i + 1 < pointCount; ++i)
    {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[i + 1];
        // Tested before the length, since a NaN distance would compare false below and let the
        // segment through.
        if (!a.IsValid() || !b.IsValid())
        {
            ErrorString("2D physics: an edge point is not finite; that segment was skipped.");
            continue;
        }
        if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop)
            continue;
        b2EdgeShape& edge = edges.emplace_back();
        edge.SetTwoSided(a, b);
        ApplyTuning(tuning, edge);
    }
    // All in one batch: the body's mass is computed once, not once an edge.
    std::vector<const b2Shape*> shapes;
    shapes.reserve(edges.size());
    // Pointers are taken only once the edge list has stopped growing, since a reallocation would
    // leave them dangling.
    for (const b2EdgeShape& edge : edges)
        shapes.push_back(&edge);
    const std::vector<b2Fixture*> made = world.CreateFixtures(body, definition, shapes.data(), shapes.size());
    createdFixtures.insert(createdFixtures.end(), made.begin(), made.end());
}
} // namespace Physics2D
