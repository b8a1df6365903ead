/*
 * Turns uniform draws from the caller's generator into points on or in spheres, discs, boxes and
 * triangles. The functions keep no state of their own, so adding, removing or reordering a draw
 * changes every later result of a fixed seed.
 */
#include "Runtime/Particles/ShapeRandom.h"
#include <cmath>
#include "Runtime/Foundation/Math/Random.h"

namespace Particles
{
Vector3f RandomOnUnitSphere(Rand& random)
{
    const float z = Rand::RangeFloat(random, -1.0f, 1.0f);
    const float angle = Rand::RangeFloat(random, 0.0f, kShapeTwoPi);
    // Even z gives even coverage of the sphere; z = 0.6 leaves a ring of radius 0.8. The max keeps
    // rounding from passing a negative to sqrt.
    const float radius = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return Vector3f(radius * std::cos(angle), radius * std::sin(angle), z);
}

Vector3f RandomInsideUnitSphere(Rand& random)
{
    const Vector3f onSphere = RandomOnUnitSphere(random);
    return onSphere * std::pow(random.GetFloat(), 1.0f / 3.0f);
}

Vector2f RandomOnUnitCircle(Rand& random)
{
    const float angle = Rand::RangeFloat(random, 0.0f, kShapeTwoPi);
    return Vector2f(std::cos(angle), std::sin(angle));
}

Vector2f RandomInsideUnitCircle(Rand& random)
{
    const Vector2f onCircle = RandomOnUnitCircle(random);
    // Area grows with the radius squared, so a draw of 0.25 must land at 0.5.
    return onCircle * std::sqrt(Rand::RangeFloat(random, 0.0f, 1.0f));
}

Vector3f RandomPointInBox(Rand& random, const Vector3f& half)
{
    const float z = Rand::RangeFloat(random, -half.z, half.z);
    const float y = Rand::RangeFloat(random, -half.y, half.y);
    const float x = Rand::RangeFloat(random, -half.x, half.x);
    return Vector3f(x, y, z);
}

Vector3f RandomBarycentric(Rand& random)
{
    float g = random.GetFloat();
    float h = random.GetFloat();
    if (g + h > 1.0f)
    {
        // Folds the far half of the square back into the triangle: (0.7, 0.6) becomes (0.3, 0.4),
        // leaving 0.3.
        g = 1.0f - g;
        h = 1.0f - h;
    }
    return Vector3f(g, h, 1.0f - g - h);
}
} // namespace Particles
