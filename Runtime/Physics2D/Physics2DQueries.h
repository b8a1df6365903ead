#pragma once
// The spatial queries scripts run against the 2D world: line and ray casts, circle and box casts,
// the 3D ray intersection (mouse picking) and point, circle and area overlaps. Each fills the
// caller's array (cleared first) and returns its count; nothing is kept between calls.
//
// Invariants:
// - Every query skips fixtures its filter refuses (QueryFilter2D.h) and triggers while the
//   settings' "raycasts hit triggers" is off.
// - Casting queries give at most one hit per collider, the earliest along the query, ordered by
//   fraction; overlaps give each collider once, ordered by the world z of its Transform.
// - An infinite ray or cast distance is cast over 100000 units with every fraction multiplied by
//   100000 (so it equals the distance); a distance whose end is not finite is cast over 100000
//   without scaling.
// - Invalid geometry (a cast radius or size component of 0.0001 or less, an area not finite, a 3D
//   ray keeping its z) gives no result. Without a world every query gives none.
// Main thread only, between world steps.
#include <vector>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Modules/IPhysics2D.h"

class Collider2D;

namespace Physics2D
{
struct QueryFilter2D;

// Lines and rays. A query starting inside colliders (with the settings' "raycasts start in
// colliders" on) reports each of them first: point at the start, fraction and distance 0, the
// normal pointing back along the query. With `limit` 1 only the first hit is wanted and the cast
// stops at the nearest collider (the answer is the first hit of the unlimited query).
int Linecast(const Vector2f& start, const Vector2f& end, const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits,
             int limit = -1);
int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, const QueryFilter2D& filter,
            std::vector<RaycastHit2D>& hits, int limit = -1);

// Sweeps of a circle or a box (turned by `angleDegrees`) along the direction; colliders the shape
// overlaps at its start are not hits. The centroid is the shape's position at the impact, the
// normal points from the hit collider towards the shape.
int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
               const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits);
int BoxCast(const Vector2f& origin, const Vector2f& size, float angleDegrees, const Vector2f& direction, float distance,
            const QueryFilter2D& filter, std::vector<RaycastHit2D>& hits);

// The colliders a 3D ray meets where it crosses their Transform's z plane, in the order the ray
// travels through those planes (ascending z for a ray rising in z, descending for a falling one);
// distance and fraction are the distance along the ray (divided by a finite `distance`).
int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                       std::vector<RaycastHit2D>& hits);

// Overlaps. A circle of radius below 0.00001 is a point; the area's corners may come in any order.
int OverlapPoint(const Vector2f& point, const QueryFilter2D& filter, std::vector<Collider2D*>& colliders);
int OverlapCircle(const Vector2f& center, float radius, const QueryFilter2D& filter,
                  std::vector<Collider2D*>& colliders);
int OverlapArea(const Vector2f& cornerA, const Vector2f& cornerB, const QueryFilter2D& filter,
                std::vector<Collider2D*>& colliders);
} // namespace Physics2D
