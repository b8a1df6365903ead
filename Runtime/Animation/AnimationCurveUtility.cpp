/*
 * Edits keyframe curves and recomputes the tangents those edits affect. Smoothing divides value
 * differences by time, blends the slopes on both sides of a key, stores the result as both its
 * slopes and drops the curve's cache. InterpolateKeyframe evaluates a Hermite segment and its
 * derivative; merging a float curve into one component and cutting out a time range both use it to
 * make keys between existing ones. The binary searches rely on keys in ascending time order.
 */
#include "Runtime/Animation/AnimationCurveUtility.h"
#include <algorithm>
#include <cmath>

namespace
{
// Below this a segment's slope is too steep to compute; the key takes this slope instead.
constexpr float kMinimumSlopeSegment = 0.00000017453292f;
// About the reciprocal of kMinimumSlopeSegment: the slope of a rise of 1 over that time.
constexpr float kSteepSlope = 5729578.0f;

// With guarded set, keys at practically the same time give slope 0 instead of a division by almost
// zero. This covers a looped curve of two keys, where key 0 is its own previous key.
template<class T> T SegmentSlope(const KeyframeTpl<T>& from, const KeyframeTpl<T>& to, bool guarded)
{
    const float dt = to.time - from.time;
    T slope = CurveValueFill<T>(0.0f);
    if (guarded && std::fabs(dt) <= kCurveTimeTolerance)
        return slope;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        CurveComponents(slope)[i] = (CurveComponents(to.value)[i] - CurveComponents(from.value)[i]) / dt;
    return slope;
}

// The two factors sum to 1. Weight 0.5 with incoming 4 and outgoing 0 gives 0.75 * 4 + 0.25 * 0 =
// 3.
template<class T> T WeightedSlopes(const T& incoming, const T& outgoing, float weight)
{
    T result;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        CurveComponents(result)[i] = (1.0f + weight) * 0.5f * CurveComponents(incoming)[i] +
                                     (1.0f - weight) * 0.5f * CurveComponents(outgoing)[i];
    return result;
}

template<class T> void SetBothSlopes(AnimationCurveTpl<T>& curve, int index, const T& slope)
{
    curve.GetKey(index).inSlope = slope;
    curve.GetKey(index).outSlope = slope;
    curve.InvalidateCache();
}

template<class T> KeyframeTpl<T> KeyWithZeroSlopes(const KeyframeTpl<T>& key, float time)
{
    return KeyframeTpl<T>(time, key.value);
}
} // namespace

// Reads only the times and values of neighbouring keys, not their slopes, so several keys can be
// smoothed in any order. Fewer than two keys form no segment and stay unchanged.
template<class T> void SmoothTangents(AnimationCurveTpl<T>& curve, int index, float weight)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    T slope;
    if (index == 0)
        slope = SegmentSlope(curve.GetKey(0), curve.GetKey(1), false);
    else if (index == n - 1)
        slope = SegmentSlope(curve.GetKey(n - 2), curve.GetKey(n - 1), false);
    else
        slope = WeightedSlopes(SegmentSlope(curve.GetKey(index - 1), curve.GetKey(index), true),
                               SegmentSlope(curve.GetKey(index), curve.GetKey(index + 1), true), weight);
    SetBothSlopes(curve, index, slope);
}

template<class T> void SmoothTangentsLooped(AnimationCurveTpl<T>& curve, int index, float weight)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    const int previous = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    const T slope = WeightedSlopes(SegmentSlope(curve.GetKey(previous), curve.GetKey(index), true),
                                   SegmentSlope(curve.GetKey(index), curve.GetKey(next), true), weight);
    SetBothSlopes(curve, index, slope);
}

int AddKeySmooth(AnimationCurve& curve, float time, float value)
{
    const int index = curve.AddKey(AnimationCurve::Keyframe(time, value));
    if (index < 0)
        return -1;
    if (index > 0)
        SmoothTangents(curve, index - 1, 0.0f);
    SmoothTangents(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        SmoothTangents(curve, index + 1, 0.0f);
    return index;
}

int MoveKey(AnimationCurve& curve, int index, const AnimationCurve::Keyframe& key)
{
    // Read before the removal, because this is the fallback time: removing the key frees it, so
    // the key can return there.
    const float oldTime = curve.GetKey(index).time;
    curve.RemoveKeys(index, index + 1);
    AnimationCurve::Keyframe moved = key;
    const int b = curve.FindIndex(key.time);
    if (b != -1)
    {
        const int n = curve.GetKeyCount();
        auto near = [&](int k) {
            return k >= 0 && k < n && std::fabs(curve.GetKey(k).time - key.time) < kCurveTimeTolerance;
        };
        if (near(b - 1) || near(b) || near(b + 1) || near(n - 1))
            moved.time = oldTime;
    }
    int result = curve.AddKey(moved);
    if (result < 0)
    {
        moved.time = oldTime;
        result = curve.AddKey(moved);
    }
    return result;
}

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    // The last key, as it stands on entry, is the reference for key 0. It is itself visited at the
    // end and may still be flipped to match its predecessor.
    Quaternionf reference = curve.GetKey(n - 1).value;
    for (int i = 0; i < n; ++i)
    {
        Quaternionf& value = curve.GetKey(i).value;
        const float dot = reference.x * value.x + reference.y * value.y + reference.z * value.z + reference.w * value.w;
        // A quaternion and its negation are the same rotation, but components are interpolated
        // separately, so opposite signs would take the long way round. After (0, 0, 0, 1), the
        // value (0, 0, 0.6, -0.8) has dot -0.8 and becomes (0, 0, -0.6, 0.8).
        if (dot < 0.0f)
            value = Quaternionf(-value.x, -value.y, -value.z, -value.w);
        reference = value;
    }
    // A separate pass, because a slope also depends on the next key's value, whose sign must be
    // settled first.
    for (int i = 0; i < n; ++i)
        SmoothTangents(curve, i, 0.0f);
    curve.InvalidateCache();
}

template<class T> KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const float dt = rhs.time - lhs.time;
    const float u = (t - lhs.time) / dt;
    // Times outside the segment hold the nearer end's value with zero slopes; the small margin
    // lets rounding errors at the ends still use the cubic.
    if (u < -0.00001f)
        return KeyWithZeroSlopes(lhs, t);
    if (u > 1.00001f)
        return KeyWithZeroSlopes(rhs, t);
    T m0;
    T m1;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        // Key slopes are per unit of time while the cubic runs over u from 0 to 1: a slope of 3
        // over 0.5 seconds becomes 1.5.
        CurveComponents(m0)[i] = CurveComponents(lhs.outSlope)[i] * dt;
        CurveComponents(m1)[i] = CurveComponents(rhs.inSlope)[i] * dt;
    }
    T value = CurveHermiteInterpolate(u, lhs.value, m0, m1, rhs.value);
    ApplySteppedValue(lhs, rhs, value);
    T slope;
    const float u2 = u * u;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        // The negated comparison also sends a zero, negative or NaN length here instead of to the
        // division.
        if (!(dt > kMinimumSlopeSegment))
        {
            CurveComponents(slope)[i] = kSteepSlope;
            continue;
        }
        const float p0 = CurveComponents(lhs.value)[i];
        const float p1 = CurveComponents(rhs.value)[i];
        // The cubic's derivative by u, divided by dt to give a slope in time. From 0 to 1 in 2
        // seconds with zero key slopes, u = 0.5 gives 1.5 * 1 / 2 = 0.75.
        CurveComponents(slope)[i] =
            ((6.0f * u2 - 6.0f * u) * p0 + (3.0f * u2 - 4.0f * u + 1.0f) * CurveComponents(m0)[i] +
             (3.0f * u2 - 2.0f * u) * CurveComponents(m1)[i] + (6.0f * u - 6.0f * u2) * p1) /
            dt;
    }
    ApplySteppedSlope(lhs, rhs, slope);
    return KeyframeTpl<T>(t, value, slope, slope);
}

template<class T> int FindClosestKeyIndex(const AnimationCurveTpl<T>& curve, float time)
{
    const int n = curve.GetKeyCount();
    const auto at = std::lower_bound(curve.begin(), curve.end(), time,
                                     [](const KeyframeTpl<T>& key, float t) { return key.time < t; });
    // An empty curve also ends here and gives -1.
    if (at == curve.end())
        return n - 1;
    // The first key not before time; only it or the key before it can be nearest. With keys at 0,
    // 1 and 3 and time 2, both candidates are 1 away and the strict comparison picks the earlier.
    const int i = int(at - curve.begin());
    const int p = std::max(i - 1, 0);
    return std::fabs(curve.GetKey(i).time - time) < std::fabs(curve.GetKey(p).time - time) ? i : p;
}

namespace
{
// The float curve's key at time (its own key within the merge tolerance, else interpolated).
AnimationCurve::Keyframe FloatKeyAt(const AnimationCurve& source, float time)
{
    const int n = source.GetKeyCount();
    if (n == 0)
        return AnimationCurve::Keyframe(time, 0.0f);
    if (n == 1)
        return AnimationCurve::Keyframe(time, source.GetKey(0).value);
    // The last key at or before time, held to n - 2 so that a right neighbour exists. At the last
    // key's time the clamp applies and the test on right returns that key.
    const int lhs =
        std::clamp(int(std::upper_bound(source.begin(), source.end(), time,
                                        [](float t, const AnimationCurve::Keyframe& key) { return t < key.time; }) -
                       source.begin()) -
                       1,
                   0, n - 2);
    const AnimationCurve::Keyframe& left = source.GetKey(lhs);
    const AnimationCurve::Keyframe& right = source.GetKey(lhs + 1);
    if (std::fabs(left.time - time) <= kCurveMergeTolerance)
        return left;
    if (std::fabs(right.time - time) <= kCurveMergeTolerance)
        return right;
    return InterpolateKeyframe(left, right, time);
}

// Times beyond the ends give the first or last segment. The curve needs at least two keys, since
// with one the upper limit n - 2 falls below 0.
template<class T> int SegmentOf(const AnimationCurveTpl<T>& curve, float time)
{
    const int n = curve.GetKeyCount();
    const int at = int(std::upper_bound(curve.begin(), curve.end(), time,
                                        [](float t, const KeyframeTpl<T>& key) { return t < key.time; }) -
                       curve.begin());
    return std::clamp(at - 1, 0, n - 2);
}
} // namespace

// Works in two passes: the target first gains keys at source times it lacks, interpolated from its
// own cubic so that the other components keep their shape, then this component is overwritten at
// every target key. An empty source writes 0.
template<class T> void CombineCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& target)
{
    if (component == 0)
    {
        target.SetPreInfinity(source.GetPreInfinity());
        target.SetPostInfinity(source.GetPostInfinity());
    }
    if (!target.IsValid())
    {
        for (const AnimationCurve::Keyframe& key : source)
        {
            KeyframeTpl<T> merged(key.time, CurveValueFill<T>(0.0f));
            CurveComponents(merged.value)[component] = key.value;
            CurveComponents(merged.inSlope)[component] = key.inSlope;
            CurveComponents(merged.outSlope)[component] = key.outSlope;
            target.m_Curve.push_back(merged);
        }
        target.InvalidateCache();
        return;
    }
    for (const AnimationCurve::Keyframe& key : source)
    {
        // One key has no segment to interpolate in, so its value is repeated at the source time.
        if (target.GetKeyCount() == 1)
        {
            KeyframeTpl<T> copy = target.GetKey(0);
            copy.time = key.time;
            target.AddKey(copy);
            continue;
        }
        const int lhs = SegmentOf(target, key.time);
        const KeyframeTpl<T> left = target.GetKey(lhs);
        const KeyframeTpl<T> right = target.GetKey(lhs + 1);
        if (std::fabs(left.time - key.time) > kCurveMergeTolerance &&
            std::fabs(right.time - key.time) > kCurveMergeTolerance)
            target.AddKey(InterpolateKeyframe(left, right, key.time));
    }
    for (KeyframeTpl<T>& key : target)
    {
        const AnimationCurve::Keyframe from = FloatKeyAt(source, key.time);
        CurveComponents(key.value)[component] = from.value;
        CurveComponents(key.inSlope)[component] = from.inSlope;
        CurveComponents(key.outSlope)[component] = from.outSlope;
    }
    target.InvalidateCache();
}

namespace
{
constexpr float kRangeTolerance = 0.001f;
}

template<class T>
bool GetCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float a, float b)
{
    if (!source.IsValid())
        return false;
    const auto [first, last] = source.GetRange();
    const float begin = std::clamp(a, first, last);
    const float end = std::clamp(b, first, last);
    if (!(std::fabs(begin - end) > kRangeTolerance))
        return false;
    const int n = source.GetKeyCount();
    // Both start as the closest keys, then s moves to the first key after begin and e to the first
    // not before end. With keys at 0, 1, 2 and 3, a = 0.4 and b = 2.6, s goes from 0 to 1 and e
    // stays 3, so keys 1 and 2 are copied and the times become 0, 0.6, 1.6 and 2.2.
    int s = FindClosestKeyIndex(source, begin);
    int e = FindClosestKeyIndex(source, end);
    std::vector<KeyframeTpl<T>> result;
    result.reserve(size_t(std::max(e - s, 0) + 3));
    auto keyAt = [&](int closest, float time, int& moveOn) {
        if (std::fabs(source.GetKey(closest).time - time) <= kRangeTolerance)
        {
            moveOn = 1;
            return source.GetKey(closest);
        }
        const int lhs = SegmentOf(source, time);
        moveOn = time > source.GetKey(closest).time ? 1 : 0;
        return InterpolateKeyframe(source.GetKey(lhs), source.GetKey(std::min(lhs + 1, n - 1)), time);
    };
    int startMove = 0;
    const KeyframeTpl<T> startKey = keyAt(s, begin, startMove);
    s += startMove;
    int endMove = 0;
    KeyframeTpl<T> endKey;
    // keyAt would advance e past a matching key, and the loop below would then copy that key a
    // second time.
    if (std::fabs(source.GetKey(e).time - end) <= kRangeTolerance)
        endKey = source.GetKey(e);
    else
    {
        endKey = keyAt(e, end, endMove);
        e += endMove;
    }
    result.push_back(startKey);
    for (int i = s; i < e; ++i)
        result.push_back(source.GetKey(i));
    result.push_back(endKey);
    // Shifts by a, not by the clamped begin: with keys starting at 1 and a = 0, the first key
    // stays at 1.
    for (KeyframeTpl<T>& key : result)
        key.time -= a;
    destination.Assign(result.data(), result.data() + result.size());
    return true;
}

template<class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (!curve.IsValid())
        return;
    const KeyframeTpl<T> first = curve.GetKey(0);
    curve.AddKey(KeyframeTpl<T>(time, first.value, first.outSlope, first.outSlope));
    SmoothTangentsLooped(curve, 0, 0.0f);
    SmoothTangentsLooped(curve, curve.GetKeyCount() - 1, 0.0f);
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        const int n = curve.GetKeyCount();
        if (n >= 2)
        {
            // The repeated first key may have the opposite sign to the key before it. Flipping it
            // makes its slopes stale, so they are smoothed again.
            const Quaternionf& before = curve.GetKey(n - 2).value;
            Quaternionf& last = curve.GetKey(n - 1).value;
            if (before.x * last.x + before.y * last.y + before.z * last.z + before.w * last.w < 0.0f)
                last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
            SmoothTangentsLooped(curve, n - 1, 0.0f);
        }
    }
}

// The templates are defined in this source file, so other files can link only the types listed
// here; another value type needs its own line.
template void SmoothTangents(AnimationCurve&, int, float);
template void SmoothTangents(AnimationCurveQuat&, int, float);
template void SmoothTangentsLooped(AnimationCurve&, int, float);
template void SmoothTangentsLooped(AnimationCurveVec3&, int, float);
template void SmoothTangentsLooped(AnimationCurveQuat&, int, float);
template KeyframeTpl<float> InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&,
                                                      float);
template int FindClosestKeyIndex(const AnimationCurve&, float);
template int FindClosestKeyIndex(const AnimationCurveVec3&, float);
template int FindClosestKeyIndex(const AnimationCurveQuat&, float);
template void CombineCurve(const AnimationCurve&, int, AnimationCurveVec3&);
template void CombineCurve(const AnimationCurve&, int, AnimationCurveQuat&);
template bool GetCurveRange(const AnimationCurve&, AnimationCurve&, float, float);
template bool GetCurveRange(const AnimationCurveVec3&, AnimationCurveVec3&, float, float);
template bool GetCurveRange(const AnimationCurveQuat&, AnimationCurveQuat&, float, float);
template void AddLoopingFrame(AnimationCurve&, float);
template void AddLoopingFrame(AnimationCurveVec3&, float);
template void AddLoopingFrame(AnimationCurveQuat&, float);
