// KavriEngine.Random: draws from the scripting generator, and the geometric draws built on it.
// Each draw consumes generator steps in a fixed order, so a seed gives the same points and
// rotations on every machine.
#include <cmath>
#include <cstdint>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

// In [0, 1]: the low 23 bits of one step times 1/8388607.
float DrawFloat() { return GetScriptingRand().GetFloat(); }

// (1 - t)·maximum + t·minimum in extended precision: both bounds are reachable exactly.
float DrawRange(float minimum, float maximum)
{
    const long double t = DrawFloat();
    return static_cast<float>((1.0L - t) * maximum + t * minimum);
}

// In [-1, 1].
float DrawSigned()
{
    const double t = DrawFloat();
    return static_cast<float>(1.0 - t - t);
}

float DrawAngle() { return DrawRange(0.0f, kTwoPi); }

// A signed draw for z, then the angle about z.
Vector3f DrawOnUnitSphere()
{
    const float z = DrawSigned();
    const float angle = DrawAngle();
    const float radius = std::sqrt(1.0f - z * z);
    return Vector3f(std::cos(angle) * radius, std::sin(angle) * radius, z);
}

// A negative w is flipped, so equal rotations come out as one quaternion.
Quaternionf WithPositiveW(Quaternionf q) { return q.w < 0.0f ? Quaternionf(-q.x, -q.y, -q.z, -q.w) : q; }

int Random_Get_Custom_PropSeed() { return static_cast<int>(GetScriptingRand().GetSeed()); }

void Random_Set_Custom_PropSeed(int seed) { GetScriptingRand().SetSeed(static_cast<uint32_t>(seed)); }

float Random_CUSTOM_Range(float minimum, float maximum) { return DrawRange(minimum, maximum); }

int Random_CUSTOM_RandomRangeInt(int minimum, int maximum)
{
    return RangedRandomInt(GetScriptingRand(), minimum, maximum);
}

float Random_Get_Custom_PropValue() { return DrawFloat(); }

Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    const Vector3f direction = DrawOnUnitSphere();
    return direction * std::pow(DrawFloat(), 0.33333334f);
}

void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output)
{
    const float angle = DrawAngle();
    const float radius = std::pow(1.0f - DrawFloat(), 0.5f);
    *output = Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

Vector3f Random_Get_Custom_PropOnUnitSphere() { return DrawOnUnitSphere(); }

Quaternionf Random_Get_Custom_PropRotation()
{
    const float x = DrawSigned();
    const float y = DrawSigned();
    const float z = DrawSigned();
    const float w = DrawSigned();
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 0.00001f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return WithPositiveW(Quaternionf(x / length, y / length, z / length, w / length));
}

Quaternionf Random_Get_Custom_PropRotationUniform()
{
    const float s = DrawFloat();
    const float angle1 = DrawAngle();
    const float angle2 = DrawAngle();
    const float u = 1.0f - s;
    const float r1 = std::sqrt(1.0f - u);
    const float r2 = std::sqrt(u);
    return WithPositiveW(
        Quaternionf(std::sin(angle1) * r1, std::cos(angle1) * r1, std::sin(angle2) * r2, std::cos(angle2) * r2));
}
} // namespace
