#pragma once
// The random points of the shape module, drawn from its own generator in a fixed order so that
// a system with a fixed seed emits the same pattern every time it restarts.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Rand;

namespace Particles
{
constexpr float kShapeTwoPi = 2.0f * 3.1415927f;

// z first, then the angle.
Vector3f RandomOnUnitSphere(Rand& random);
// On the sphere, then scaled by the cube root of a draw.
Vector3f RandomInsideUnitSphere(Rand& random);
Vector2f RandomOnUnitCircle(Rand& random);
// On the circle, then scaled by the square root of a draw.
Vector2f RandomInsideUnitCircle(Rand& random);
// z, then y, then x, each in [−half, +half] of its axis.
Vector3f RandomPointInBox(Rand& random, const Vector3f& half);
// Weights (g, h, 1 − g − h) of a uniform point in a triangle.
Vector3f RandomBarycentric(Rand& random);
} // namespace Particles
