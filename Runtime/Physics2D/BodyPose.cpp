/*
 * Computes Transform poses from simulated 2D motion, as plain functions without stored state.
 * SteppedPose merges a step's result into a 3D pose. The other two take such poses and a render
 * time, and either blend two of them or carry one onward.
 */
#include "Runtime/Physics2D/BodyPose.h"
#include <algorithm>
#include <cmath>

namespace Physics2D
{
namespace
{
const float kDegreesToRadians = 0.017453292519943295f;

Quaternionf RotationAboutZ(float radians) { return Quaternionf(0, 0, std::sin(radians / 2), std::cos(radians / 2)); }
} // namespace

BodyPose SteppedPose(const BodyPose& transformPose, float x, float y, float angleRadians)
{
    const Quaternionf& q = transformPose.rotation;
    // Turning q about world z by d leaves its tilt alone and makes its z angle the body's.
    const float d = angleRadians - 2 * std::atan2(q.z, q.w);
    const float c = std::cos(d / 2), s = std::sin(d / 2);
    BodyPose pose;
    pose.position = Vector3f(x, y, transformPose.position.z);
    // The product of the z turn (0, 0, s, c) and q, written out; the turn stands on the left, so
    // it is about the world axis.
    pose.rotation = Quaternionf(c * q.x - s * q.y, c * q.y + s * q.x, c * q.z + s * q.w, c * q.w - s * q.z);
    return pose;
}

BodyPose InterpolatedPose(const BodyPose& previous, const BodyPose& current, double time, double fixedTime,
                          float fixedDeltaTime)
{
    // Halfway through a step, 0.01 s into 0.02 s, gives 0.5; a step of zero gives the current
    // pose.
    float factor = fixedDeltaTime > 0 ? float((time - fixedTime) / fixedDeltaTime) : 1.0f;
    factor = std::isnan(factor) ? 1.0f : std::clamp(factor, 0.0f, 1.0f);
    BodyPose pose;
    pose.position = previous.position * (1 - factor) + current.position * factor;
    pose.rotation = Slerp(previous.rotation, current.rotation, factor);
    return pose;
}

BodyPose ExtrapolatedPose(const BodyPose& current, float velocityX, float velocityY, float angularVelocityDegrees,
                          double time, double fixedTime)
{
    const float elapsed = float(time - fixedTime);
    BodyPose pose = current;
    pose.position.x += velocityX * elapsed;
    pose.position.y += velocityY * elapsed;
    if (std::fabs(angularVelocityDegrees) > 1e-6f)
        pose.rotation = RotationAboutZ(angularVelocityDegrees * elapsed * kDegreesToRadians) * current.rotation;
    return pose;
}
} // namespace Physics2D
