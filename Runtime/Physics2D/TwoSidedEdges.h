#pragma once
// An open edge path as Box2D 2.4.1 fixtures that collide from both sides.
//
// Box2D 2.4.1 makes the edges of a chain shape one-sided; an edge path must stop bodies coming
// from either side, so each segment becomes a two-sided edge shape of its own fixture.
// Invariants: a path of fewer than two points, or a negative point count, creates nothing and
// logs a message; segments shorter than Box2D's linear slop (which would give no normal) are
// skipped; every edge gets the skin radius of the tuning values.
#include <vector>

class b2Body;
class b2Fixture;
struct b2FixtureDef;
struct b2Vec2;

namespace Physics2D
{
class Physics2DWorld;
struct Box2DTuning;

// Appends the created fixtures to createdFixtures; the fixture definition's shape is ignored.
void CreateTwoSidedEdges(Physics2DWorld& world, b2Body& body, const b2Vec2* points, int pointCount,
                         const b2FixtureDef& common, const Box2DTuning& tuning,
                         std::vector<b2Fixture*>& createdFixtures);
} // namespace Physics2D
