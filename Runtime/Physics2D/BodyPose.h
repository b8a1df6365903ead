#pragma once
// The poses the 2D physics writes to a body's Transform: after a step (the simulated x, y and
// angle about z put into the Transform's 3D pose), and between steps (interpolated from the last
// two stepped poses, or extrapolated from the last one with the body's velocity).
// Invariants: the Transform's z position and any tilt about x or y survive every pose written;
// an interpolation factor never leaves [0, 1].
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace Physics2D
{
struct BodyPose
{
    Vector3f position;
    Quaternionf rotation;
};

// The Transform's pose with x and y replaced and the rotation turned about world z until its z
// angle equals angleRadians.
BodyPose SteppedPose(const BodyPose& transformPose, float x, float y, float angleRadians);

// Between the previous and current stepped poses: at the last fixed time the previous pose, one
// fixed step later (and after) the current one.
BodyPose InterpolatedPose(const BodyPose& previous, const BodyPose& current, double time, double fixedTime,
                          float fixedDeltaTime);

// The current pose carried on by (time - fixedTime) seconds of the velocity (x, y) and the
// angular velocity in degrees a second about world z.
BodyPose ExtrapolatedPose(const BodyPose& current, float velocityX, float velocityY, float angularVelocityDegrees,
                          double time, double fixedTime);
} // namespace Physics2D
