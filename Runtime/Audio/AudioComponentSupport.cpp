/*
 * Turns object motion into velocities and directions for audio, and reads animation curves by time
 * or distance. MotionVelocity asks physics first and falls back on VelocityFromPositions.
 * CurveValueAtDistance clamps its input before EvaluateAudioCurve, so the wrap modes play no part
 * there; other callers of EvaluateAudioCurve get them through WrapTime. Nothing is kept between
 * calls, so the caller supplies the last position.
 */
#include "Runtime/Audio/AudioComponentSupport.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"

Vector3f VelocityFromPositions(const Vector3f& position, const Vector3f& last)
{
    TimeManager* time = GetTimeManagerPtr();
    const double inverse = time != nullptr ? double(time->GetInvDeltaTime()) : 0.0;
    return Vector3f(float((double(position.x) - double(last.x)) * inverse),
                    float((double(position.y) - double(last.y)) * inverse),
                    float((double(position.z) - double(last.z)) * inverse));
}

Vector3f MotionVelocity(Kavri::GameObject& gameObject, const Vector3f& position, const Vector3f& last)
{
    Vector3f velocity;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || !physics->GetOwnRigidbodyVelocity(gameObject, velocity))
        velocity = VelocityFromPositions(position, last);
    return velocity;
}

Vector3f UnitDirectionOrZero(const Transform& transform, const Vector3f& local)
{
    // Subtracting the transformed origin cancels the translation and leaves only rotation and
    // scale.
    const Vector3f direction = transform.TransformPoint(local) - transform.TransformPoint(Vector3f(0, 0, 0));
    const float length = Magnitude(direction);
    return length > 0.00001f ? direction / length : Vector3f(0, 0, 0);
}

namespace
{
// `t` brought into [start, end] by the wrap mode.
float WrapTime(float t, float start, float end, int32_t wrap)
{
    const float span = end - start;
    if (span <= 0.0f || wrap == kCurveWrapClamp)
        return std::clamp(t, start, end);
    // Ping-pong has a period of two spans, there and back. With keys from 1 to 3, t = 8 gives
    // fmod(7, 4) = 3, which is past the span of 2 and folds to 4 - 3 = 1, so the result is 2.
    float local = std::fmod(t - start, wrap == kCurveWrapPingPong ? 2.0f * span : span);
    // fmod keeps the sign of its first argument, so times before the start are shifted up one
    // period.
    if (local < 0.0f)
        local += wrap == kCurveWrapPingPong ? 2.0f * span : span;
    if (wrap == kCurveWrapPingPong && local > span)
        local = 2.0f * span - local;
    return start + local;
}
} // namespace

float EvaluateAudioCurve(const AnimationCurve& curve, float t)
{
    const std::vector<AnimationCurve::Keyframe>& keys = curve.m_Curve;
    if (keys.empty())
        return 0.0f;
    if (keys.size() == 1)
        return keys[0].value;
    const float start = keys.front().time, end = keys.back().time;
    t = WrapTime(t, start, end, t < start ? curve.m_PreInfinity : curve.m_PostInfinity);
    size_t i = 1;
    // Stops at the last key at the latest, so i - 1 and i are always valid indices.
    while (i + 1 < keys.size() && keys[i].time < t)
        ++i;
    const AnimationCurve::Keyframe& a = keys[i - 1];
    const AnimationCurve::Keyframe& b = keys[i];
    const float dt = b.time - a.time;
    // Two keys at the same time would divide by zero below; the later key's value wins.
    if (dt <= 0.0f)
        return b.value;
    const float s = std::clamp((t - a.time) / dt, 0.0f, 1.0f);
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outSlope + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inSlope;
}

float ClampToCurveRange(const AnimationCurve& curve, float t)
{
    // front() and back() need at least one key.
    if (curve.m_Curve.empty())
        return t;
    return std::clamp(t, curve.m_Curve.front().time, curve.m_Curve.back().time);
}

void SetConstantCurve(AnimationCurve& curve, float value)
{
    curve.m_Curve.assign(1, AnimationCurve::Keyframe());
    curve.m_Curve[0].value = value;
}

float CurveValueAtDistance(const AnimationCurve& curve, float t)
{
    if (curve.m_Curve.size() == 1)
        return curve.m_Curve[0].value;
    return EvaluateAudioCurve(curve, ClampToCurveRange(curve, t));
}
