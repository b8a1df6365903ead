#pragma once
// The poses the interpolation hook gives a body between fixed steps.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

// t = (time - fixedTime) / fixedDeltaTime, clamped to [0, 1] (0 for a step of no length).
float InterpolationFraction(float time, float fixedTime, float fixedDeltaTime);

// Interpolation: position previous x (1 - t) + current x t; rotation slerped by t.
void InterpolateBodyPose(const Vector3f& previousPosition, const Quaternionf& previousRotation,
                         const Vector3f& currentPosition, const Quaternionf& currentRotation, float t,
                         Vector3f& position, Quaternionf& rotation);

// Extrapolation by elapsed seconds: position current + velocity x elapsed; rotation
// q(angularVelocity, elapsed) x current, q the rotation by |w| x elapsed about w / |w| (the
// identity when |w| <= 0.00001 or the result is shorter than 0.00001).
void ExtrapolateBodyPose(const Vector3f& currentPosition, const Quaternionf& currentRotation, const Vector3f& velocity,
                         const Vector3f& angularVelocity, float elapsed, Vector3f& position, Quaternionf& rotation);
