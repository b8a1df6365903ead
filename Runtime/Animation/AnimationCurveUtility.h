#pragma once
// Key editing for curves: automatic tangents, moving a key, quaternion continuity, a key
// interpolated inside a segment, merging a float curve into one component of a vector or
// rotation curve, cutting a time range out of a curve and appending a loop frame. Each call
// changes only the curve it is given and drops its caches.
#include "Runtime/Animation/AnimationCurve.h"

// Below this two key times count as one in tangent and move computations.
constexpr float kCurveTimeTolerance = 0.00001f;
// Below this a key time counts as equal to another when components are merged.
constexpr float kCurveMergeTolerance = 0.000002f;

// Both slopes of the key become the weighted mean of the slopes to its neighbours (weight 0: the
// plain mean; 1: the incoming slope; −1: the outgoing). The end keys take the slope of their
// one segment.
template<class T> void SmoothTangents(AnimationCurveTpl<T>& curve, int index, float weight);
// As SmoothTangents for a looping curve: key 0's previous key is key n − 2 and the last key's
// next key is key 1.
template<class T> void SmoothTangentsLooped(AnimationCurveTpl<T>& curve, int index, float weight);

// Adds a key with zero slopes and smooths it and its neighbours; −1 when a key has that time.
int AddKeySmooth(AnimationCurve& curve, float time, float value);
// Replaces key index by key; a time that lands on (or within the tolerance of) another key keeps
// the old time, so a move never loses the key. Returns the key's new index.
int MoveKey(AnimationCurve& curve, int index, const AnimationCurve::Keyframe& key);

// Negates keys whose value points away from the previous one, then smooths every key.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve);

// The key at time t inside the segment lhs → rhs: value and slope of the segment's cubic there.
template<class T> KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);
// The key nearest in time (ties give the earlier one); the last key after every key.
template<class T> int FindClosestKeyIndex(const AnimationCurveTpl<T>& curve, float time);

// Merges a float curve into component `component` of a vector or rotation curve: every key time
// of either becomes a key time of the target.
template<class T> void CombineCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& target);

// The part of source between times a and b (clamped to its keys), shifted so that a becomes 0,
// into destination (whose wrap codes stay). False, changing nothing, when the clamped range is
// no longer than 0.001 or source has no keys.
template<class T>
bool GetCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float a, float b);

// Adds a key at time repeating the first key, and smooths the two ends as a loop.
template<class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time);
