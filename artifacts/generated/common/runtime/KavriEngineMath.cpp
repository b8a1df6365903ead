// KavriEngine.Vector3, Quaternion, Matrix4x4, Bounds and Mathf: the operations the managed math
// types leave to the engine's math library. Value arguments arrive by address and results go
// back by value, in the engine's own layouts.
#include <cmath>
#include <cstdint>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/PerlinNoise.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace
{
// The shared fallback wherever a rotation cannot be worked out from its input: a zero axis, a zero
// quaternion or a zero viewing direction.
const Quaternionf kIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);

// Gives 0 for -0.2 and 1 for 1.5. A NaN fails both comparisons and comes back unchanged.
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The rotation by angle radians about the axis, which need not be unit length; the identity
// for an axis of (nearly) zero length.
Quaternionf AxisAngleRotation(const Vector3f& axis, float angle)
{
    // Summed in double because squares of floats can leave the float range: 1e30 squared overflows
    // a float but fits a double.
    const double length = std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                                    static_cast<double>(axis.z) * axis.z);
    if (length <= 0.000001)
        return kIdentityRotation;
    // One factor both normalizes the axis and applies the half-angle sine. For the axis (0, 2, 0)
    // and an angle of pi it is 1 / 2 = 0.5, which gives about (0, 1, 0, 0).
    const float scale = static_cast<float>(std::sin(angle * 0.5f) / length);
    return Quaternionf(axis.x * scale, axis.y * scale, axis.z * scale, std::cos(angle * 0.5f));
}

// q divided by its length; the identity for a quaternion of (nearly) zero length.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // Scripts can build quaternions of any length; the conversions to Euler angles and to axis and
    // angle pass through here first.
    const float length = Magnitude(q);
    return length < 0.00001f ? kIdentityRotation : q / length;
}

Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f& from, const Vector3f& to, float t)
{
    return SlerpVector3(from, to, Clamp01(t));
}

// Both vectors are input and output at once: the results replace the caller's values in place.
void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* a, Vector3f* b) { OrthoNormalize(a, b); }

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f* a, Vector3f* b, Vector3f* c)
{
    OrthoNormalize(a, b, c);
}

Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadians,
                                                    float maxMagnitude)
{
    return RotateTowards(current, target, maxRadians, maxMagnitude);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float degrees, const Vector3f& axis)
{
    // Degrees become radians as a share of a full turn: 90 / 360 * 2 * pi is about 1.5708.
    return AxisAngleRotation(axis, degrees / 360.0f * 2.0f * 3.1415927f);
}

// Takes the axis first and the angle in radians, the reverse order of AngleAxis, which takes
// degrees.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f& axis, float radians)
{
    return AxisAngleRotation(axis, radians);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to)
{
    return FromToQuaternionChecked(from, to);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result = kIdentityRotation;
    // Fails when forward and up do not span a frame. The length test below then tells a usable
    // forward with an unhelpful up from a forward that is zero.
    if (LookRotationToQuaternion(forward, up, result))
        return result;
    const float length = Magnitude(forward);
    if (length > 0.00001f)
    {
        // Up is parallel to forward: any rotation that turns z onto forward will do.
        Matrix3x3f turn;
        // The division is sound because the length was just found to be above 0.00001. Up plays no
        // part here, so the roll about forward is whatever this shortest turn yields.
        turn.SetFromToRotation(Vector3f::zAxis, forward / length);
        MatrixToQuaternion(turn, result);
        return result;
    }
    // A zero direction is logged rather than raised. The constant is returned instead of result,
    // which the failed call above had access to.
    LogString("Look rotation viewing vector is zero");
    return kIdentityRotation;
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    return Slerp(from, to, Clamp01(t));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    // Here t is passed as it comes, so values outside 0 to 1 reach the engine's Slerp.
    return Slerp(from, to, t);
}

// Component-wise along the shorter way, then normalized.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf& from, const Quaternionf& to, float t)
{
    t = Clamp01(t);
    // q and -q are the same rotation, so a negative dot product means that the negated target is
    // nearer. From (0, 0, 0, 1) to (0, 0, 0, -1) the sign is -1 and w stays 1 for every t, instead
    // of passing through 0.
    const float sign = Dot(from, to) < 0.0f ? -1.0f : 1.0f;
    const double tt = t;
    const Quaternionf mixed(static_cast<float>(from.x + tt * (sign * to.x - from.x)),
                            static_cast<float>(from.y + tt * (sign * to.y - from.y)),
                            static_cast<float>(from.z + tt * (sign * to.z - from.z)),
                            static_cast<float>(from.w + tt * (sign * to.w - from.w)));
    // Mixing shortens the quaternion. For unit inputs the sign above keeps the dot product from
    // being negative, so the length stays at about 0.707 or more and the division is well defined.
    return mixed / Magnitude(mixed);
}

// The conjugate, whatever the quaternion's length.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& q) { return Conjugate(q); }

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q)
{
    return QuaternionToEuler(NormalizedOrIdentity(q));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf& rotation, Vector3f* axis, float* angle)
{
    const Quaternionf q = NormalizedOrIdentity(rotation);
    *angle = 2.0f * std::acos(q.w);
    // Without a turn there is no axis, and the division below would be by zero; the x axis stands
    // in. Otherwise (0, 1, 0, 0) gives an angle of 2 * acos(0) = pi and the axis (0, 1, 0).
    if (std::fabs(*angle) <= 0.000001f)
    {
        *axis = Vector3f::xAxis;
        return;
    }
    *axis = Vector3f(q.x, q.y, q.z) * (1.0f / std::sqrt(1.0f - q.w * q.w));
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m)
{
    // Invert_Full works in place and the argument is const, hence the copy. A caller who must know
    // whether the inversion worked should use Invert, which returns a flag.
    Matrix4x4f inverse = m;
    inverse.Invert_Full();
    return inverse;
}

bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& m, Matrix4x4f* result)
{
    return Matrix4x4f::Invert_Full(m, *result);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f transposed = m;
    transposed.Transpose();
    return transposed;
}

// Compares with a tolerance of 0.00001, so small rounding errors still count as the identity.
bool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f* self) { return self->IsIdentity(0.00001f); }

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation,
                                              const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, scale);
    return m;
}

Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return m;
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fieldOfView, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fieldOfView, aspect, zNear, zFar);
    return m;
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB& bounds, const Vector3f& point)
{
    return bounds.ContainsPoint(point);
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB& bounds, const Vector3f& point)
{
    return CalculateSqrDistancePointAABB(point, bounds);
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const AABB& bounds, float* distance)
{
    // The distance pointer is dereferenced without a test, so it must not be null.
    return IntersectRayAABB(ray, bounds, *distance);
}

Vector3f Bounds_CUSTOM_INTERNAL_CALL_Internal_GetClosestPoint(const AABB& bounds, const Vector3f& point)
{
    Vector3f closest;
    // Required by the engine call as an output, then discarded.
    float sqrDistance;
    CalculateClosestPoint(point, bounds, closest, sqrDistance);
    return closest;
}

// n - 1 with every bit below its highest set: plus 1 it is the next power of two (0 for 0).
uint32_t NextPowerOfTwo(uint32_t n)
{
    // Subtracting first lets a power of two map to itself: 8 becomes 7, fills to 7 and ends at 8,
    // while 9 becomes 8, fills to 15 and ends at 16.
    n -= 1;
    n |= n >> 16;
    n |= n >> 8;
    n |= n >> 4;
    n |= n >> 2;
    n |= n >> 1;
    return n + 1;
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const uint32_t n = static_cast<uint32_t>(value);
    const uint32_t next = NextPowerOfTwo(n);
    const uint32_t previous = next >> 1;
    // A tie goes to the larger power: 5 lies 1 above 4 and 3 below 8 and gives 4, while 6 lies 2
    // from both and gives 8. An exact power has distance 0 to next and is returned as it is.
    return static_cast<int>(n - previous < next - n ? previous : next);
}

// Inputs above 1073741824 round up to 2147483648, which reads as -2147483648 in an int.
int Mathf_CUSTOM_NextPowerOfTwo(int value) { return static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(value))); }

bool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    const uint32_t n = static_cast<uint32_t>(value);
    // n & (n - 1) clears the lowest set bit, so nothing remains when there was at most one: 12
    // leaves 8 and gives false. Zero has no bits and therefore gives true.
    return (n & (n - 1)) == 0;
}

float Mathf_CUSTOM_GammaToLinearSpace(float value) { return GammaToLinearSpace(value); }

float Mathf_CUSTOM_LinearToGammaSpace(float value) { return LinearToGammaSpace(value); }

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    // Shifts and scales the raw noise so that about -0.69 maps to 0 and 0.793 to 1; a raw 0 gives
    // about 0.465. Nothing clamps the result, so scripts should not rely on exact limits.
    return static_cast<float>((PerlinNoise2D(x, y) + 0.6899999976158142) / 1.4830000400543213);
}

// The half travels as its 16 raw bits in an integer, not as a number to calculate with;
// HalfToFloat takes the same form back.
uint16_t Mathf_CUSTOM_FloatToHalf(float value) { return FloatToHalf(value); }

float Mathf_CUSTOM_HalfToFloat(uint16_t value) { return HalfToFloat(value); }
} // namespace
