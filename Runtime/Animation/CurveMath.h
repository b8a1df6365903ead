#pragma once
// The arithmetic shared by every keyed curve: the cubic Hermite form, the two wrapping rules of
// time, and the step rule (a slope of +infinity holds the left key's value). Values are handled
// per float component through CurveValueTraits, so float, Vector3f and Quaternionf curves share
// one body.
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

// The float components of a curve value: kComponents floats laid out from the value's address.
template<class T> struct CurveValueTraits;
template<> struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    // A step decided per component; rotations step as a whole.
    static constexpr bool kStepWhole = false;
};
template<> struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static constexpr bool kStepWhole = false;
};
template<> struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static constexpr bool kStepWhole = true;
};

template<class T> inline float* CurveComponents(T& value)
{
    static_assert(sizeof(T) == sizeof(float) * CurveValueTraits<T>::kComponents);
    return reinterpret_cast<float*>(&value);
}
template<class T> inline const float* CurveComponents(const T& value) { return reinterpret_cast<const float*>(&value); }

// A value with every component set to the same float (zero for "no value": also for rotations).
template<class T> inline T CurveValueFill(float each)
{
    T value;
    float* components = CurveComponents(value);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        components[i] = each;
    return value;
}

inline bool IsStepSlope(float slope) { return slope == std::numeric_limits<float>::infinity(); }

// True when any component is +infinity.
template<class T> inline bool HasStepSlope(const T& slope)
{
    const float* components = CurveComponents(slope);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (IsStepSlope(components[i]))
            return true;
    return false;
}

inline float CurveHermiteInterpolate(float u, float p0, float m0, float m1, float p1)
{
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (u3 - 2.0f * u2 + u) * m0 + (u3 - u2) * m1 +
           (3.0f * u2 - 2.0f * u3) * p1;
}

template<class T> inline T CurveHermiteInterpolate(float u, const T& p0, const T& m0, const T& m1, const T& p1)
{
    T result;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        CurveComponents(result)[i] = CurveHermiteInterpolate(u, CurveComponents(p0)[i], CurveComponents(m0)[i],
                                                             CurveComponents(m1)[i], CurveComponents(p1)[i]);
    return result;
}

inline float CurveRepeatTime(float t, float begin, float end)
{
    const float length = end - begin;
    const float d = t - begin;
    return begin + (d - std::floor(d / length) * length);
}

inline float CurvePingPongTime(float t, float begin, float end)
{
    const float length = end - begin;
    const float d = t - begin;
    const float r = d - std::floor(d / (2.0f * length)) * 2.0f * length;
    return begin + (length - std::fabs(r - length));
}

// Where the left key leaves or the right key arrives with +infinity, the left key's value holds.
template<class Key, class T> inline void ApplySteppedValue(const Key& lhs, const Key& rhs, T& value)
{
    if constexpr (CurveValueTraits<T>::kStepWhole)
    {
        if (HasStepSlope(lhs.outSlope) || HasStepSlope(rhs.inSlope))
            value = lhs.value;
    }
    else
    {
        for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
            if (IsStepSlope(CurveComponents(lhs.outSlope)[i]) || IsStepSlope(CurveComponents(rhs.inSlope)[i]))
                CurveComponents(value)[i] = CurveComponents(lhs.value)[i];
    }
}

// Under the same test the slope becomes +infinity, always per component.
template<class Key, class T> inline void ApplySteppedSlope(const Key& lhs, const Key& rhs, T& slope)
{
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (IsStepSlope(CurveComponents(lhs.outSlope)[i]) || IsStepSlope(CurveComponents(rhs.inSlope)[i]))
            CurveComponents(slope)[i] = std::numeric_limits<float>::infinity();
}
