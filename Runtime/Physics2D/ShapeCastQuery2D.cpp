// Circle and box casts: the shape's swept box finds the candidate fixtures, Box2D's time of impact
// says when the moving shape first touches each one, and the contact manifold at that moment gives
// the point and normal. Each collider keeps its earliest touch.
#include <box2d/box2d.h>
#include <box2d/b2_time_of_impact.h>
#include <algorithm>
#include <cmath>
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/QueryFilter2D.h"
#include "Runtime/Physics2D/QueryRay2D.h"

namespace Physics2D
{
namespace
{
// A radius or box side must be strictly greater than this, so a circle of exactly 0.0001 finds
// nothing.
constexpr float kMinimumCastExtent = 0.0001f;
// Casts start and end within this distance of the origin: Box2D's distance and time-of-impact
// arithmetic is not made for coordinates beyond it.
constexpr float kCastCoordinateLimit = 10000000;
constexpr float kDegreesToRadians = 0.01745329238474369f;

// Finiteness is tested along with the range, so NaN and infinity are both turned away before they
// reach Box2D.
bool IsCastPoint(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kCastCoordinateLimit &&
           std::fabs(v.y) <= kCastCoordinateLimit;
}

// One fixture that lies near the path and passes the filter. The query fills in fixture and
// collider; child and t mean nothing until EarliestTouch has run. A collider with several fixtures
// gives several candidates.
struct Candidate
{
    b2Fixture* fixture = nullptr;
    Collider2D* collider = nullptr;
    int child = 0;
    float t = 0;
};

class CandidateCallback final : public b2QueryCallback
{
public:
    CandidateCallback(const QueryFilter2D& filter, std::vector<Candidate>& candidates)
        : m_Filter(filter), m_Candidates(candidates)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        // A null result means the filter turned the fixture down, so it never becomes a candidate.
        if (Collider2D* collider = m_Filter.Accept(*fixture))
        {
            Candidate candidate;
            candidate.fixture = fixture;
            candidate.collider = collider;
            m_Candidates.push_back(candidate);
        }
        // Returning true keeps the query going; false would end it at the first fixture and lose
        // the others.
        return true;
    }

private:
    // Both members are references, so the filter and the vector must outlive the callback.
    // RunShapeCast keeps them as locals until the query is done.
    const QueryFilter2D& m_Filter;
    std::vector<Candidate>& m_Candidates;
};

// The cast shape moving from origin to end at a fixed angle.
struct Cast
{
    const b2Shape* shape = nullptr;
    Vector2f origin, end;
    float angle = 0;

    b2Transform At(float t) const
    {
        // Straight interpolation: from (0, 0) to (10, 0), t = 0.25 gives (2.5, 0). The angle is
        // the same at every t.
        const Vector2f p = origin * (1 - t) + end * t;
        return b2Transform(b2Vec2(p.x, p.y), b2Rot(angle));
    }
};

// The earliest moment the cast touches one of the fixture's children; false when it never does
// (or already overlaps it at the start).
bool EarliestTouch(const Cast& cast, Candidate& candidate)
{
    const b2Shape& shape = *candidate.fixture->GetShape();
    const b2Body& body = *candidate.fixture->GetBody();
    b2TOIInput input;
    input.proxyA.Set(cast.shape, 0);
    // The circle and the box are both built around their own origin, so the cast's positions can
    // serve directly as the sweep's centre positions.
    input.sweepA.localCenter.SetZero();
    input.sweepA.c0.Set(cast.origin.x, cast.origin.y);
    input.sweepA.c.Set(cast.end.x, cast.end.y);
    input.sweepA.a0 = input.sweepA.a = cast.angle;
    input.sweepA.alpha0 = 0;
    // A sweep follows the centre of mass, not the body's origin, so the local centre must be
    // paired with the world centre. Equal start and end values hold the target still: its own
    // velocity plays no part in the cast.
    input.sweepB.localCenter = body.GetLocalCenter();
    input.sweepB.c0 = input.sweepB.c = body.GetWorldCenter();
    input.sweepB.a0 = input.sweepB.a = body.GetAngle();
    input.sweepB.alpha0 = 0;
    // Times run from 0 at the origin to 1 at the end of the path, so the output t is directly
    // usable by Cast::At.
    input.tMax = 1;
    // Starts far above 1, so the final test on best passes only if some child was touched.
    float best = 1000000;
    for (int child = 0; child < shape.GetChildCount(); ++child)
    {
        input.proxyB.Set(&shape, child);
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        // Overlapped, separated and failed results are all passed over. The strict comparison
        // keeps the lower child index when two children are touched at the same time.
        if (output.state == b2TOIOutput::e_touching && output.t < best)
        {
            best = output.t;
            candidate.child = child;
        }
    }
    candidate.t = best;
    return best <= 1;
}

// The manifold between the target's child (as A) and the cast shape (as B), or with the two
// swapped where Box2D only collides them that way round; `castIsA` says which.
b2Manifold Collide(const b2Shape& target, int child, const b2Transform& targetAt, const b2Shape& cast,
                   const b2Transform& castAt, bool& castIsA, float& targetRadius)
{
    b2Manifold manifold;
    // Set before the switch so that a shape type without a case returns as "no contact".
    manifold.pointCount = 0;
    castIsA = false;
    targetRadius = target.m_radius;
    b2EdgeShape edge;
    const b2Shape* a = &target;
    if (target.GetType() == b2Shape::e_chain)
    {
        // Box2D has no collide function for a whole chain, so the touched child is copied out as
        // an edge. The edge is local to this call, which is fine because the manifold is returned
        // by value and keeps no pointer to it.
        static_cast<const b2ChainShape&>(target).GetChildEdge(&edge, child);
        a = &edge;
        targetRadius = edge.m_radius;
    }
    // CircleCast and BoxCast supply only circles and polygons, so "not a circle" is enough to
    // allow the polygon casts below.
    const bool castIsCircle = cast.GetType() == b2Shape::e_circle;
    switch (a->GetType())
    {
        case b2Shape::e_circle:
            if (castIsCircle)
                b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(a), targetAt,
                                 static_cast<const b2CircleShape*>(&cast), castAt);
            else
            {
                // Box2D's polygon and circle routine takes the polygon first, so here the cast box
                // has to be A and the target circle B.
                castIsA = true;
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(&cast), castAt,
                                          static_cast<const b2CircleShape*>(a), targetAt);
            }
            break;
        case b2Shape::e_polygon:
            if (castIsCircle)
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(a), targetAt,
                                          static_cast<const b2CircleShape*>(&cast), castAt);
            else
                b2CollidePolygons(&manifold, static_cast<const b2PolygonShape*>(a), targetAt,
                                  static_cast<const b2PolygonShape*>(&cast), castAt);
            break;
        case b2Shape::e_edge:
            if (castIsCircle)
                b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(a), targetAt,
                                       static_cast<const b2CircleShape*>(&cast), castAt);
            else
                b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(a), targetAt,
                                        static_cast<const b2PolygonShape*>(&cast), castAt);
            break;
        default: break;
    }
    return manifold;
}

// The hit of a candidate at its time of impact; false when the shapes make no contact point.
bool MakeHit(const Cast& cast, const Candidate& candidate, RaycastHit2D& hit)
{
    const b2Transform castAt = cast.At(candidate.t);
    const b2Transform& targetAt = candidate.fixture->GetBody()->GetTransform();
    bool castIsA = false;
    float targetRadius = 0;
    const b2Manifold manifold =
        Collide(*candidate.fixture->GetShape(), candidate.child, targetAt, *cast.shape, castAt, castIsA, targetRadius);
    // A touch in time does not promise a contact point: a chain edge is one-sided and gives none
    // to a shape coming from behind it.
    if (manifold.pointCount == 0)
        return false;
    b2WorldManifold world;
    // Transforms and radii must go in the same order in which the manifold was made, or its local
    // points would be placed with the wrong body's transform.
    if (castIsA)
        world.Initialize(&manifold, castAt, cast.shape->m_radius, targetAt, targetRadius);
    else
        world.Initialize(&manifold, targetAt, targetRadius, castAt, cast.shape->m_radius);
    // Box2D's normal points from A to B, and the hit's must point from the target to the cast
    // shape. A box moving right into a circle gets about (1, 0) as A, which is turned into (-1,
    // 0).
    const b2Vec2 normal = castIsA ? -world.normal : world.normal;
    // A face contact can have two points; the first one stands for the hit.
    hit.point = Vector2f(world.points[0].x, world.points[0].y);
    hit.normal = Vector2f(normal.x, normal.y);
    hit.fraction = candidate.t;
    // Measured from the cast's origin to the contact point, not along the path: a circle of radius
    // 1 sent right from (0, 0) at a wall at x = 5 has a distance of about 5, though its centre
    // moved only about 4. The squares are summed in double to keep precision for far points.
    const float dx = hit.point.x - cast.origin.x, dy = hit.point.y - cast.origin.y;
    hit.distance = candidate.t > 0 ? float(std::sqrt(double(dx) * dx + double(dy) * dy)) : 0;
    hit.centroid = Vector2f(castAt.p.x, castAt.p.y);
    hit.collider = candidate.collider;
    return true;
}

int RunShapeCast(const b2Shape& shape, const Vector2f& origin, float angle, const Vector2f& direction, float distance,
                 const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits)
{
    hits.clear();
    Physics2DWorld* world = GetPhysics2DWorld();
    // Checking the ray's end as well as the origin also covers a direction or distance that would
    // carry the cast out of range.
    const QueryRay2D ray = MakeQueryRay2D(origin, direction, distance);
    if (world == nullptr || !IsCastPoint(origin) || !IsCastPoint(ray.end) || !std::isfinite(angle))
        return 0;
    Cast cast;
    cast.shape = &shape;
    cast.origin = origin;
    cast.end = ray.end;
    cast.angle = angle;
    // The shape moves in a straight line without turning, so the boxes at its two ends, combined,
    // cover all positions between. A circle of radius 1 going from (0, 0) to (10, 0) gives (-1,
    // -1) to (11, 1).
    b2AABB swept, atEnd;
    shape.ComputeAABB(&swept, cast.At(0), 0);
    shape.ComputeAABB(&atEnd, cast.At(1), 0);
    swept.Combine(atEnd);

    const QueryFilter2D normalised = filter.Normalised();
    std::vector<Candidate> candidates;
    CandidateCallback callback(normalised, candidates);
    world->GetWorld().QueryAABB(&callback, swept);
    // Misses have to go before the hits are made: their t is still the 1000000 placeholder, which
    // would put the shape far beyond the path's end.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](Candidate& candidate) { return !EarliestTouch(cast, candidate); }),
                     candidates.end());
    // With the earliest touch first, the first hit made for a collider is the one to keep.
    // Stability leaves equal times in query order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.t < b.t; });
    for (const Candidate& candidate : candidates)
    {
        // Only finished hits count as seen, so if a collider's earliest candidate yields no
        // contact point, a later fixture of the same collider can still supply its hit.
        const bool seen = std::any_of(hits.begin(), hits.end(),
                                      [&](const RaycastHit2D& hit) { return hit.collider == candidate.collider; });
        RaycastHit2D hit;
        if (!seen && MakeHit(cast, candidate, hit))
            hits.push_back(hit);
    }
    ScaleFractions(ray, hits);
    return int(hits.size());
}
} // namespace

int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
               const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits)
{
    hits.clear();
    // The comparisons are negated so that NaN, which fails every comparison, is rejected too.
    if (!(radius > kMinimumCastExtent) || !(radius <= kCastCoordinateLimit))
        return 0;
    b2CircleShape circle;
    circle.m_radius = radius;
    return RunShapeCast(circle, origin, 0, direction, distance, filter, hits);
}

int BoxCast(const Vector2f& origin, const Vector2f& size, float angleDegrees, const Vector2f& direction, float distance,
            const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits)
{
    hits.clear();
    if (!(size.x > kMinimumCastExtent) || !(size.y > kMinimumCastExtent) || !(size.x <= kCastCoordinateLimit) ||
        !(size.y <= kCastCoordinateLimit))
        return 0;
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of (2, 1) is passed as 1 and 0.5.
    box.SetAsBox(size.x / 2, size.y / 2);
    return RunShapeCast(box, origin, float(double(angleDegrees) * double(kDegreesToRadians)), direction, distance,
                        filter, hits);
}
} // namespace Physics2D
