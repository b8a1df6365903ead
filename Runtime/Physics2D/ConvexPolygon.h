#pragma once
// Whether Box2D can build a convex polygon from a set of points without tripping its own
// consistency checks (which abort in Debian's build): 3 to 8 points that stay at least 3 after
// welding points closer than 0.05, whose convex hull needs at most 8 points, has no edge shorter
// than single-precision epsilon and encloses more than epsilon of area. Every polygon this
// library builds is checked with it first.
#include "Runtime/Foundation/Math/Vector2.h"

namespace Physics2D
{
constexpr int kMaxPolygonVertices = 8;

bool IsValidConvexPolygon(const Vector2f* points, int count);
} // namespace Physics2D
