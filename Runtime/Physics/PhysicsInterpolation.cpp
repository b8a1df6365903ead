/*
 * Computes body poses between fixed steps, either by blending two known poses with the t from
 * InterpolationFraction or by running the current pose forward along its velocities.
 */
#include "Runtime/Physics/PhysicsInterpolation.h"
#include <algorithm>
#include <cmath>

float InterpolationFraction(float time, float fixedTime, float fixedDeltaTime)
{
    // Written as a negation so that a NaN step also gives 0 instead of reaching the division.
    if (!(fixedDeltaTime > 0))
        return 0;
    return std::clamp((time - fixedTime) / fixedDeltaTime, 0.0f, 1.0f);
}

void InterpolateBodyPose(const Vector3f& previousPosition, const Quaternionf& previousRotation,
                         const Vector3f& currentPosition, const Quaternionf& currentRotation, float t,
                         Vector3f& position, Quaternionf& rotation)
{
    position = previousPosition * (1.0f - t) + currentPosition * t;
    rotation = Slerp(previousRotation, currentRotation, t);
}

void ExtrapolateBodyPose(const Vector3f& currentPosition, const Quaternionf& currentRotation, const Vector3f& velocity,
                         const Vector3f& angularVelocity, float elapsed, Vector3f& position, Quaternionf& rotation)
{
    position = currentPosition + velocity * elapsed;
    float speed = Magnitude(angularVelocity);
    if (speed <= 0.00001f)
    {
        rotation = currentRotation;
        return;
    }
    // A unit quaternion holds the sine and cosine of half the angle: a turn of 90 degrees uses 45.
    float halfAngle = speed * elapsed * 0.5f;
    Vector3f axis = angularVelocity / speed * std::sin(halfAngle);
    Quaternionf delta(axis.x, axis.y, axis.z, std::cos(halfAngle));
    float length = Magnitude(delta);
    if (length < 0.00001f)
    {
        rotation = currentRotation;
        return;
    }
    // delta stands on the left, so the spin is about the axes currentRotation is expressed in, not
    // the body's own.
    rotation = (delta / length) * currentRotation;
}
