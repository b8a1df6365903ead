/*
 * Evaluates keyed curves by turning the segment around a time into a cubic and keeping it for the
 * next call. Evaluate and EvaluateClamp first ask their cache; on a miss they find the segment,
 * starting from the cached index, compute its coefficients and evaluate those. Looped times are
 * cached too, with the segment shifted to where the caller's time lies, while ping-pong times go
 * through an uncached path. The searches rely on keys sorted by time, and the editing methods drop
 * both caches because a cached cubic does not notice changed keys.
 */
#include "Runtime/Animation/AnimationCurve.h"
#include <algorithm>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A segment shorter than this still gets a finite cubic.
constexpr float kMinimumSegmentLength = 0.0001f;
// The clamp cache before the first key reaches this far back, so sampling before the keys keeps
// hitting it.
constexpr float kPreClampCacheSpan = 1000.0f;

// Two argument orders are needed: std::lower_bound calls its comparison with the key first,
// std::upper_bound with the time first.
template<class Key> bool KeyTimeLess(const Key& key, float time) { return key.time < time; }
template<class Key> bool TimeLessKey(float time, const Key& key) { return time < key.time; }

// Works on the time since the segment's start, component by component, in nested form.
// Coefficients -2, 3, 0, 0 at 0.5 give ((-2 · 0.5 + 3) · 0.5 + 0) · 0.5 + 0 = 0.5.
template<class T> T EvaluateCache(const typename AnimationCurveTpl<T>::Cache& cache, float t)
{
    const float d = t - cache.time;
    T result;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float a = CurveComponents(cache.coeff[0])[i];
        const float b = CurveComponents(cache.coeff[1])[i];
        const float c = CurveComponents(cache.coeff[2])[i];
        const float e = CurveComponents(cache.coeff[3])[i];
        CurveComponents(result)[i] = ((a * d + b) * d + c) * d + e;
    }
    return result;
}
} // namespace

// The reversed pair for an empty curve lets a caller merge ranges by minimum and maximum without a
// special case.
template<class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve.front().time, m_Curve.back().time};
}

template<class T> void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// Finds the keys on either side of t, using the cached index only as a starting hint. It tries up
// to three segments forward or backward, then falls back to a binary search. With hint 4 and t
// between keys 5 and 6, key 5 is not past t but key 6 is, so lhs becomes 5. Needs at least one
// key.
template<class T> void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = int(m_Curve.size());
    const int i = cache.index;
    // Marks "not found yet"; it cannot be confused with the -1 that the binary search gives for a
    // time before the first key.
    lhs = -2;
    if (i != -1 && i < n)
    {
        if (t > m_Curve[size_t(i)].time)
        {
            for (int j = 0; j < 3 && lhs == -2; ++j)
                if (i + j + 1 < n && m_Curve[size_t(i + j + 1)].time > t)
                    lhs = i + j;
        }
        else
        {
            for (int j = 0; j < 3 && lhs == -2; ++j)
                if (i - j >= 0 && t >= m_Curve[size_t(i - j)].time)
                    lhs = i - j;
        }
    }
    // Takes the last key at or before t, so a time exactly on a key belongs to the segment that
    // starts there.
    if (lhs == -2)
        lhs = int(std::upper_bound(m_Curve.begin(), m_Curve.end(), t, TimeLessKey<Keyframe>) - m_Curve.begin()) - 1;
    // A time before the first key (only reached through the wrap rules' rounding) uses the first
    // segment rather than a key that does not exist.
    lhs = std::max(lhs, 0);
    // On the last key both indices name that key; the callers handle the resulting zero length.
    rhs = std::min(lhs + 1, n - 1);
}

// Converts a segment to cubic coefficients. The offset moves the cached interval from key time to
// the caller's time: with keys at 0 and 2 looping, t = 5 wraps to 1, the offset is 4, and the
// cache then answers 4 up to 6 without wrapping again.
template<class T> void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;
    float dx = right.time - left.time;
    if (dx < kMinimumSegmentLength)
        dx = kMinimumSegmentLength;
    const float inverseSquare = 1.0f / (dx * dx);
    // For value types that step as a whole, one stepping component makes all components hold;
    // otherwise each component steps on its own.
    const bool wholeStep =
        CurveValueTraits<T>::kStepWhole && (HasStepSlope(left.outSlope) || HasStepSlope(right.inSlope));
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float outSlope = CurveComponents(left.outSlope)[i];
        const float inSlope = CurveComponents(right.inSlope)[i];
        const float leftValue = CurveComponents(left.value)[i];
        float* a = CurveComponents(cache.coeff[0]) + i;
        float* b = CurveComponents(cache.coeff[1]) + i;
        float* c = CurveComponents(cache.coeff[2]) + i;
        float* d = CurveComponents(cache.coeff[3]) + i;
        // An infinite slope would turn the coefficients into infinities or NaN, so a step is
        // stored as a constant: the left value holds until the right key's time.
        if (wholeStep || IsStepSlope(outSlope) || IsStepSlope(inSlope))
        {
            *a = *b = *c = 0.0f;
            *d = leftValue;
            continue;
        }
        // Slopes times the segment length are the Hermite tangents. For values 0 to 1, zero slopes
        // and length 2, a = -0.25 and b = 0.75, which gives 0.5 at the middle and 1 at the end.
        const float m1 = outSlope * dx;
        const float m2 = inSlope * dx;
        const float dv = CurveComponents(right.value)[i] - leftValue;
        *a = ((m2 + m1 - dv - dv) * inverseSquare) / dx;
        *b = (3.0f * dv - m1 - m1 - m2) * inverseSquare;
        *c = outSlope;
        *d = leftValue;
    }
}

// Caches a constant as a cubic with only its last coefficient set. The index is left as it was, so
// the next search still starts near the last segment used.
template<class T>
T AnimationCurveTpl<T>::FillConstantCache(Cache& cache, float from, float to, const T& value, float t) const
{
    cache.time = from;
    cache.timeEnd = to;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveValueFill<T>(0.0f);
    cache.coeff[3] = value;
    return EvaluateCache<T>(cache, t);
}

template<class T> T AnimationCurveTpl<T>::Evaluate(float t) const
{
    const size_t n = m_Curve.size();
    // One key is constant everywhere, whatever the wrap codes, and needs no cache.
    if (n == 1)
        return m_Curve[0].value;
    if (m_Cache.Answers(t))
        return EvaluateCache<T>(m_Cache, t);
    if (n == 0)
        return CurveValueFill<T>(0.0f);
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    int lhs = 0;
    int rhs = 0;
    // The last key's own time already falls under the wrap rule, because a cached segment excludes
    // its end.
    if (t >= end)
    {
        if (m_PostInfinity == kCurveWrapClamp)
            return FillConstantCache(m_Cache, end, kInfinity, m_Curve.back().value, t);
        // A ping-pong curve runs backward on every other pass, which shifting a segment in time
        // cannot express.
        if (m_PostInfinity != kCurveWrapLoop)
            return EvaluateWithoutCache(t);
        // Clamped because rounding in the wrap could land just outside the keys.
        const float wrapped = std::clamp(CurveRepeatTime(t, begin, end), begin, end);
        FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
    }
    else if (t < begin)
    {
        // With the first key at 0, t = -5 caches the interval from -1005 up to 0.
        if (m_PreInfinity == kCurveWrapClamp)
            return FillConstantCache(m_Cache, t - kPreClampCacheSpan, begin, m_Curve.front().value, t);
        if (m_PreInfinity != kCurveWrapLoop)
            return EvaluateWithoutCache(t);
        const float wrapped = CurveRepeatTime(t, begin, end);
        FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
    }
    else
    {
        FindIndexForSampling(m_Cache, t, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    }
    return EvaluateCache<T>(m_Cache, t);
}

// Maps a time into the key range; both ends count as inside and return unchanged. Needs at least
// one key.
template<class T> float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    int code;
    if (t < begin)
        code = m_PreInfinity;
    else if (t > end)
        code = m_PostInfinity;
    else
        return t;
    if (code == kCurveWrapClamp)
        return t < begin ? begin : end;
    if (code == kCurveWrapPingPong)
        return CurvePingPongTime(t, begin, end);
    return CurveRepeatTime(t, begin, end);
}

// Interpolates directly from the two keys. It reads m_Cache for the search hint but does not
// change it.
template<class T> T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    if (m_Curve.size() == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(t);
    int lhs = 0;
    int rhs = 0;
    FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[size_t(lhs)];
    const Keyframe& right = m_Curve[size_t(rhs)];
    const float dx = right.time - left.time;
    T m0 = CurveValueFill<T>(0.0f);
    T m1 = CurveValueFill<T>(0.0f);
    float u = 0.0f;
    // The length is 0 when the time falls on the last key. Position and tangents then stay 0,
    // which avoids a division by zero.
    if (dx != 0.0f)
    {
        u = (wrapped - left.time) / dx;
        for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        {
            CurveComponents(m0)[i] = CurveComponents(left.outSlope)[i] * dx;
            CurveComponents(m1)[i] = CurveComponents(right.inSlope)[i] * dx;
        }
    }
    T value = CurveHermiteInterpolate(u, left.value, m0, m1, right.value);
    // Must follow the interpolation: a stepping slope makes the tangents infinite, and the spline
    // result cannot be used as it is.
    ApplySteppedValue(left, right, value);
    return value;
}

// Ignores the wrap codes and holds the first or last value outside the keys. It needs its own
// cache because m_Cache may hold a looped segment: one shifted to 4 up to 6 would answer t = 5
// with a repeated value instead of the last key's.
template<class T> T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    const size_t n = m_Curve.size();
    if (n == 1)
        return m_Curve[0].value;
    if (m_ClampCache.Answers(t))
        return EvaluateCache<T>(m_ClampCache, t);
    if (n == 0)
        return CurveValueFill<T>(0.0f);
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    if (t > end)
        return FillConstantCache(m_ClampCache, end, kInfinity, m_Curve.back().value, t);
    if (t < begin)
        return FillConstantCache(m_ClampCache, t - kPreClampCacheSpan, begin, m_Curve.front().value, t);
    int lhs = 0;
    int rhs = 0;
    FindIndexForSampling(m_ClampCache, t, lhs, rhs);
    CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    return EvaluateCache<T>(m_ClampCache, t);
}

// Inserts in time order and returns the new index, or -1 without changing the keys if one already
// has exactly this time. Adding time 2 to keys at 0, 1, 3 returns 2.
template<class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    auto at = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time, KeyTimeLess<Keyframe>);
    if (at != m_Curve.end() && at->time == key.time)
        return -1;
    const int index = int(at - m_Curve.begin());
    m_Curve.insert(at, key);
    return index;
}

// Removes first up to but not including last. The indices are not checked: 0 ≤ first ≤ last ≤ key
// count must hold.
template<class T> void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

// Takes the keys in the order given; unsorted input needs a call to Sort before evaluation.
template<class T> void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.assign(first, last);
    InvalidateCache();
}

// Keys with equal times all stay, in no defined order among themselves.
template<class T> void AnimationCurveTpl<T>::Sort()
{
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    InvalidateCache();
}

// Added keys hold default values, with time 0, so the curve is generally out of order until the
// caller has written them.
template<class T> void AnimationCurveTpl<T>::ResizeUninitialized(int count)
{
    if (m_Curve.capacity() < size_t(count))
        m_Curve.reserve(size_t(count));
    m_Curve.resize(size_t(count));
}

// Returns the left key of the segment, or -1 on or outside the first and last key. A time on an
// inner key belongs to the segment ending there: with keys at 0, 1, 2, time 1 gives 0.
template<class T> int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int n = int(m_Curve.size());
    if (n == 0 || !(m_Curve.front().time < time && time < m_Curve.back().time))
        return -1;
    const int bound =
        int(std::lower_bound(m_Curve.begin(), m_Curve.end(), time, KeyTimeLess<Keyframe>) - m_Curve.begin());
    return std::max(std::min(bound - 1, n - 2), 0);
}

// Tries the three nearest segments on one side of the cached index before searching, provided that
// many neighbours exist. Unlike the overload without a cache, it clamps times outside the keys to
// the first or last segment, and returns 0 with fewer than two keys.
template<class T> int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float time) const
{
    const int n = int(m_Curve.size());
    const int i = cache.index;
    if (i != -1 && i < n)
    {
        if (time <= m_Curve[size_t(i)].time && i >= 3)
        {
            for (int j = 0; j < 3; ++j)
                if (m_Curve[size_t(i - 1 - j)].time < time)
                    return i - 1 - j;
        }
        else if (time > m_Curve[size_t(i)].time && i + 3 < n)
        {
            for (int j = 0; j < 3; ++j)
                if (m_Curve[size_t(i + 1 + j)].time > time)
                    return i + j;
        }
    }
    const int bound =
        int(std::lower_bound(m_Curve.begin(), m_Curve.end(), time, KeyTimeLess<Keyframe>) - m_Curve.begin());
    return std::max(std::min(bound - 1, n - 2), 0);
}

namespace
{
// Several script modes share the clamp code, so the mapping loses detail: setting once (1) reads
// back as clamp forever (8).
int32_t WrapCodeOfScriptMode(int mode)
{
    if (mode == kScriptWrapLoop)
        return kCurveWrapLoop;
    if (mode == kScriptWrapPingPong)
        return kCurveWrapPingPong;
    return kCurveWrapClamp;
}

int ScriptModeOfWrapCode(int32_t code)
{
    if (code == kCurveWrapLoop)
        return kScriptWrapLoop;
    if (code == kCurveWrapPingPong)
        return kScriptWrapPingPong;
    return kScriptWrapClampForever;
}
} // namespace

template<class T> void AnimationCurveTpl<T>::SetPreInfinity(int mode)
{
    SetPreInfinityInternal(WrapCodeOfScriptMode(mode));
}
template<class T> void AnimationCurveTpl<T>::SetPostInfinity(int mode)
{
    SetPostInfinityInternal(WrapCodeOfScriptMode(mode));
}
template<class T> int AnimationCurveTpl<T>::GetPreInfinity() const { return ScriptModeOfWrapCode(m_PreInfinity); }
template<class T> int AnimationCurveTpl<T>::GetPostInfinity() const { return ScriptModeOfWrapCode(m_PostInfinity); }

// Stores the code unchecked. The caches must go because they may hold a constant or a looped
// segment built under the old rule.
template<class T> void AnimationCurveTpl<T>::SetPreInfinityInternal(int code)
{
    m_PreInfinity = code;
    InvalidateCache();
}

template<class T> void AnimationCurveTpl<T>::SetPostInfinityInternal(int code)
{
    m_PostInfinity = code;
    InvalidateCache();
}

// Exact comparison of keys and wrap codes; the caches do not count. Comparing the key counts first
// keeps the loop within both curves.
bool operator==(const AnimationCurve& a, const AnimationCurve& b)
{
    if (a.GetKeyCount() != b.GetKeyCount() || a.m_PreInfinity != b.m_PreInfinity ||
        a.m_PostInfinity != b.m_PostInfinity)
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        const AnimationCurve::Keyframe& x = a.GetKey(i);
        const AnimationCurve::Keyframe& y = b.GetKey(i);
        if (x.time != y.time || x.value != y.value || x.inSlope != y.inSlope || x.outSlope != y.outSlope)
            return false;
    }
    return true;
}

// Dividing the slopes preserves the shape: factor 2 moves a key from time 1 to 2 and turns slope 4
// into 2. The factor must be positive, since zero divides by zero or collapses the times and a
// negative one reverses their order.
void ScaleCurveTime(AnimationCurve& curve, float factor)
{
    for (AnimationCurve::Keyframe& key : curve)
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    curve.InvalidateCache();
}

// These match the extern declarations in the header; a further value type needs a line in both
// places.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
