/*
 * Turns an origin, direction and distance into a finite segment for casting, and afterwards
 * converts the fractions of infinite rays into distances.
 */
#include "Runtime/Physics2D/QueryRay2D.h"
#include <cmath>
#include <limits>

namespace Physics2D
{
QueryRay2D MakeQueryRay2D(const Vector2f& origin, const Vector2f& direction, float distance)
{
    QueryRay2D ray;
    const float lengthSquared = direction.x * direction.x + direction.y * direction.y;
    ray.direction = lengthSquared > 0 ? direction * float(1 / std::sqrt(double(lengthSquared))) : Vector2f(0, 0);
    float length = distance;
    if (distance == std::numeric_limits<float>::infinity())
    {
        length = kInfiniteCastLength;
        ray.scaleFractions = true;
    }
    ray.end = origin + ray.direction * length;
    // Tests the squared length, which overflows long before the end does: a distance of 1e20
    // squares to 1e40, beyond float range.
    const Vector2f along = ray.end - origin;
    if (!std::isfinite(along.x * along.x + along.y * along.y))
        ray.end = origin + ray.direction * kInfiniteCastLength;
    return ray;
}

void ScaleFractions(const QueryRay2D& ray, std::vector<RaycastHit2D>& hits)
{
    if (!ray.scaleFractions)
        return;
    // A fraction of 0.25 becomes 25000.
    for (RaycastHit2D& hit : hits)
        hit.fraction *= kInfiniteCastLength;
}
} // namespace Physics2D
