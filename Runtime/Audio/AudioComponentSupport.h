#pragma once
// What the audio components share: the velocity of a moving object (its own rigid body's, or
// measured from its last position), a transform's unit direction (zero when the transform is scaled to nothing) and the
// evaluation of the distance curves of sources and low-pass filters.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Serialization/AnimationCurve.h"

class Transform;
namespace Kavri
{
class GameObject;
}

// (position - last) x the time manager's inverse delta time (the fixed step's during the fixed
// step), per component in double precision; zero without a time manager.
Vector3f VelocityFromPositions(const Vector3f& position, const Vector3f& last);
// The velocity Doppler hears: the game object's own rigid body's (through IPhysics) when it has
// one, else VelocityFromPositions.
Vector3f MotionVelocity(Kavri::GameObject& gameObject, const Vector3f& position, const Vector3f& last);
// The world direction of `local` (scale included), divided by its length when that exceeds
// 1e-5, else zero.
Vector3f UnitDirectionOrZero(const Transform& transform, const Vector3f& local);

// The curve at `t` (cubic Hermite between keys; before the first and after the last key the
// end values, or the curve repeated for the loop and ping-pong wrap modes). An empty curve is 0;
// a curve of one key is its value.
float EvaluateAudioCurve(const AnimationCurve& curve, float t);
// `t` clamped to the curve's first and last key times.
float ClampToCurveRange(const AnimationCurve& curve, float t);
// One key (0, value) with zero slopes.
void SetConstantCurve(AnimationCurve& curve, float value);
// The curve's single key value, or the curve evaluated at `t` clamped to its keys.
float CurveValueAtDistance(const AnimationCurve& curve, float t);
