#pragma once
// Where a ray or cast of the 2D queries ends: the direction normalised (a zero direction stays
// zero), an infinite distance cast over kInfiniteCastLength with its fractions to be scaled by
// it, and a distance whose end is not finite cast over kInfiniteCastLength unscaled.
#include <vector>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Modules/IPhysics2D.h"

namespace Physics2D
{
constexpr float kInfiniteCastLength = 100000;

struct QueryRay2D
{
    Vector2f direction; // normalised
    Vector2f end;
    bool scaleFractions = false;
};

QueryRay2D MakeQueryRay2D(const Vector2f& origin, const Vector2f& direction, float distance);
// Multiplies every fraction by kInfiniteCastLength when the ray was infinite.
void ScaleFractions(const QueryRay2D& ray, std::vector<RaycastHit2D>& hits);
} // namespace Physics2D
