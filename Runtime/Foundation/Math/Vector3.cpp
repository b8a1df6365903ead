/*
 * Implements the vector operations that need branches for degenerate input: orthonormal bases,
 * stepping and turning towards a target, spherical interpolation and scaled normalisation. The
 * turning functions split a vector into unit direction and length, rotate the direction through a
 * matrix, then multiply the new length back in. Where two directions are nearly parallel their
 * cross product gives no usable axis, so same-way pairs take a linear path and opposite pairs
 * borrow an arbitrary perpendicular axis.
 */
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"

namespace
{
// A unit vector perpendicular to the unit vector n. The two candidates drop the component
// pair that keeps the divisor away from zero: when |n.z| is large the y/z pair is used.
Vector3f PerpendicularUnitVector(const Vector3f& n)
{
    // With |n.z| above √0.5 the y/z pair holds over half the squared length; otherwise x/y holds
    // at least about half. Either way k stays near or below 1.414. (0, 0, 1) gives (0, -1, 0) and
    // (1, 0, 0) gives (0, 1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.z * n.z + n.y * n.y);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.y * n.y + n.x * n.x);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

// The callers here pass a unit axis and an angle in radians.
Vector3f RotateAboutAxis(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}
}

// a must be unit length before its projection is removed from b, hence the order. a = (2, 0, 0), b
// = (3, 4, 0): a becomes (1, 0, 0), b loses 3 along it, leaving (0, 4, 0), then (0, 1, 0).
void OrthoNormalize(Vector3f* a, Vector3f* b)
{
    float mag = Magnitude(*a);
    if (mag > Vector3f::epsilon)
        *a /= mag;
    else
        a->Set(1.0f, 0.0f, 0.0f);

    *b -= *a * Dot(*a, *b);
    mag = Magnitude(*b);
    if (mag >= Vector3f::epsilon)
        *b /= mag;
    else
        *b = PerpendicularUnitVector(*a);
}

// Earlier arguments take priority: a keeps its direction, b gives way to a, and c to both.
// Subtracting both projections from c in one step relies on a and b already being unit and
// perpendicular; for the same reason their cross product needs no normalising.
void OrthoNormalize(Vector3f* a, Vector3f* b, Vector3f* c)
{
    float mag = Magnitude(*a);
    if (mag > Vector3f::epsilon)
        *a /= mag;
    else
        a->Set(1.0f, 0.0f, 0.0f);

    *b -= *a * Dot(*a, *b);
    mag = Magnitude(*b);
    if (mag > Vector3f::epsilon)
        *b /= mag;
    else
        *b = PerpendicularUnitVector(*a);

    *c -= *a * Dot(*a, *c) + *b * Dot(*b, *c);
    mag = Magnitude(*c);
    if (mag > Vector3f::epsilon)
        *c /= mag;
    else
        *c = Cross(*a, *b);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    const Vector3f delta = target - current;
    const float sqrDelta = SqrMagnitude(delta);
    // Moving from (0, 0, 0) to (10, 0, 0) with maxDelta 3 compares 100 with 9 and returns (3, 0,
    // 0); with maxDelta 12 it is 100 against 144, and target comes back without rounding.
    if (sqrDelta > maxDelta * maxDelta)
    {
        const float mag = std::sqrt(sqrDelta);
        if (mag > Vector3f::epsilon)
            return current + delta / mag * maxDelta;
        return current;
    }
    return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians, float maxMagnitude)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    // The negated comparisons also catch NaN lengths, which would pass a plain "less than" test.
    if (!(currentLength > Vector3f::epsilon) || !(targetLength > Vector3f::epsilon))
        return MoveTowards(current, target, maxMagnitude);

    const Vector3f currentNormal = current / currentLength;
    const Vector3f targetNormal = target / targetLength;
    const float dot = Dot(currentNormal, targetNormal);
    // A cosine of 0.99999 is an angle of about 0.26 degrees.
    if (dot > 0.99999f)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f direction;
    if (dot < -0.99999f)
    {
        // Opposite directions: any perpendicular axis turns one into the other.
        const Vector3f axis = PerpendicularUnitVector(currentNormal);
        direction = RotateAboutAxis(currentNormal, axis, maxRadians);
    }
    else
    {
        // The two tests above keep dot inside acos's domain and the cross product away from zero
        // length.
        const float angle = std::acos(dot);
        const Vector3f axis = Normalize(Cross(currentNormal, targetNormal));
        // Taking the smaller angle stops the turn at target: vectors 90 degrees apart with a 30
        // degree limit turn by 30, with a 120 degree limit by 90.
        direction = RotateAboutAxis(currentNormal, axis, angle < maxRadians ? angle : maxRadians);
    }

    // Length changes independently of the turn. From length 5 to 2 with maxMagnitude 1, delta is
    // -3 and the result has length 4; with maxMagnitude 4 it stops at 2.
    const float delta = targetLength - currentLength;
    float length;
    if (delta > 0.0f)
        length = currentLength + (delta < maxMagnitude ? delta : maxMagnitude);
    else
        length = currentLength - (-delta < maxMagnitude ? -delta : maxMagnitude);
    return direction * length;
}

Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t)
{
    const float lengthA = Magnitude(a);
    const float lengthB = Magnitude(b);
    if (lengthA < Vector3f::epsilon || lengthB < Vector3f::epsilon)
        return a * (1.0f - t) + b * t;

    const float length = lengthB * t + lengthA * (1.0f - t);
    const float dot = Dot(a, b) / (lengthA * lengthB);
    if (dot > 0.99999f)
        return a * (1.0f - t) + b * t;

    const Vector3f aNormal = a / lengthA;
    if (dot < -0.99999f)
    {
        // A half turn joins opposite directions, so t = 0.5 lands at right angles to both.
        const Vector3f axis = PerpendicularUnitVector(aNormal);
        return RotateAboutAxis(aNormal, axis, t * kPI) * length;
    }
    // a and b need not be unit here: their lengths only scale the cross product, and Normalize
    // removes that.
    const Vector3f axis = Normalize(Cross(a, b));
    return RotateAboutAxis(aNormal, axis, std::acos(dot) * t) * length;
}

Vector3f NormalizeByLargestComponent(const Vector3f& v, float& inverseLength)
{
    // A NaN component fails this test too and counts as 0.
    const float ax = std::fabs(v.x) > Vector3f::epsilon ? std::fabs(v.x) : 0.0f;
    const float ay = std::fabs(v.y) > Vector3f::epsilon ? std::fabs(v.y) : 0.0f;
    const float az = std::fabs(v.z) > Vector3f::epsilon ? std::fabs(v.z) : 0.0f;
    const float cx = ax != 0.0f ? v.x : 0.0f;
    const float cy = ay != 0.0f ? v.y : 0.0f;
    const float cz = az != 0.0f ? v.z : 0.0f;

    // largest: index of the component with the largest magnitude; the two others follow it
    // cyclically so that the result can be written back in place.
    int largest;
    // Ties go to x first, then y, then z.
    if (ay > ax && ay >= az)
        largest = 1;
    else if (ax >= az)
        largest = 0;
    else
        largest = 2;

    const float components[3] = {cx, cy, cz};
    const float magnitudes[3] = {ax, ay, az};
    const float m = magnitudes[largest];
    // Exact comparison works because the cleaning above writes a true 0; any other m exceeds 1e-5.
    if (m == 0.0f)
    {
        inverseLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int second = (largest + 1) % 3;
    const int third = (largest + 2) % 3;
    // For finite input both ratios lie within -1 to 1, so the sum under the root stays between 1
    // and 3. (3, 0, 4) gives m = 4, ratios 0.75 and 0, k = 0.8, result (0.6, 0, 0.8) and
    // inverseLength 0.2.
    const float a = components[second] / m;
    const float b = components[third] / m;
    const float k = 1.0f / std::sqrt(a * a + b * b + 1.0f);

    Vector3f result;
    // m is a magnitude, so the ratios keep their signs but the largest component's own sign has to
    // be restored.
    result[largest] = components[largest] < 0.0f ? -k : k;
    result[second] = a * k;
    result[third] = b * k;
    inverseLength = k / m;
    return result;
}
