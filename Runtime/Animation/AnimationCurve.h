#pragma once
// The keyed curve of the whole engine: keys in strictly increasing time, each with a value and
// an incoming and outgoing slope, evaluated as a cubic Hermite spline between neighbouring keys,
// with a wrap rule before the first and after the last key. One template for float (scripts,
// clips, particles, audio), Vector3f (clip positions and scales) and Quaternionf (clip
// rotations); the bodies are compiled once for those three in AnimationCurve.cpp.
//
// Evaluation is the hot path: each curve keeps the cubic of the segment it last used (a cache,
// one for Evaluate and one for EvaluateClamp) and answers the next nearby time from it without
// searching. Evaluating therefore writes the caches: one curve is evaluated by one thread at a
// time. Every change of keys or wrap codes, and every read, drops both caches; a caller that
// writes keys through GetKey or ResizeUninitialized calls InvalidateCache itself.
//
// Stored form ("AnimationCurve", version 2): "m_Curve" (a vector of "Keyframe": time, value,
// inSlope, outSlope), "m_PreInfinity", "m_PostInfinity" (the internal wrap codes).
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Animation/CurveMath.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

template<class T> struct KeyframeTpl
{
    float time = 0.0f;
    T value = CurveValueFill<T>(0.0f);
    T inSlope = CurveValueFill<T>(0.0f);  // value units per time unit; +infinity steps
    T outSlope = CurveValueFill<T>(0.0f); // value units per time unit; +infinity steps

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue) {}
    KeyframeTpl(float inTime, const T& inValue, const T& in, const T& out)
        : time(inTime), value(inValue), inSlope(in), outSlope(out)
    {
    }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};
static_assert(sizeof(KeyframeTpl<float>) == 16);
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40);
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52);

template<class T> struct SerializeTraits<KeyframeTpl<T>>
{
    typedef KeyframeTpl<T> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "Keyframe"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return sizeof(KeyframeTpl<T>); }

    template<class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Internal wrap codes (scripts number wrap modes otherwise; see SetPreInfinity). Any other code
// wraps as a repeat and is never cached.
constexpr int32_t kCurveWrapPingPong = 0;
constexpr int32_t kCurveWrapLoop = 1;
constexpr int32_t kCurveWrapClamp = 2;

// Wrap modes in the scripting numbering.
constexpr int kScriptWrapOnce = 1;
constexpr int kScriptWrapLoop = 2;
constexpr int kScriptWrapPingPong = 4;
constexpr int kScriptWrapClampForever = 8;

template<class T> class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef T value_type;
    typedef typename std::vector<Keyframe>::iterator iterator;
    typedef typename std::vector<Keyframe>::const_iterator const_iterator;

    // The cubic of one segment: value(t) = ((a·Δ + b)·Δ + c)·Δ + d with Δ = t − time, valid for
    // time ≤ t < timeEnd. An invalidated cache (time +infinity) answers no time.
    struct Cache
    {
        int32_t index = 0; // left key of the cached segment; where the next search starts
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4] = {CurveValueFill<T>(0.0f), CurveValueFill<T>(0.0f), CurveValueFill<T>(0.0f),
                      CurveValueFill<T>(0.0f)};

        bool Answers(float t) const { return t >= time && t < timeEnd; }
        void Invalidate()
        {
            index = 0;
            time = std::numeric_limits<float>::infinity();
            timeEnd = 0.0f;
        }
    };

    T Evaluate(float time) const;
    T EvaluateClamp(float time) const;

    int AddKey(const Keyframe& key);
    void RemoveKeys(int first, int last);
    void Assign(const Keyframe* first, const Keyframe* last);
    void Sort();
    void ResizeUninitialized(int count);

    Keyframe& GetKey(int index) { return m_Curve[size_t(index)]; }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    int GetKeyCount() const { return int(m_Curve.size()); }
    iterator begin() { return m_Curve.begin(); }
    iterator end() { return m_Curve.end(); }
    const_iterator begin() const { return m_Curve.begin(); }
    const_iterator end() const { return m_Curve.end(); }
    bool IsValid() const { return !m_Curve.empty(); }
    // (first key time, last key time); (+infinity, −infinity) without keys.
    std::pair<float, float> GetRange() const;

    int FindIndex(float time) const;
    int FindIndex(const Cache& cache, float time) const;
    void InvalidateCache();

    // Wrap modes in the scripting numbering: 2 loop, 4 ping-pong, anything else clamps (8).
    void SetPreInfinity(int mode);
    void SetPostInfinity(int mode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    void SetPreInfinityInternal(int code);
    void SetPostInfinityInternal(int code);
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }

    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

    static const char* GetTypeString() { return "AnimationCurve"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kMetaInnerField);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMetaInnerField);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMetaInnerField);
        if (transfer.IsReading())
            InvalidateCache();
    }

    // The members keep their stored names: script data reads and writes them in place.
    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    std::vector<Keyframe> m_Curve;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;

private:
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    T EvaluateWithoutCache(float time) const;
    float WrapTime(float time) const;
    T FillConstantCache(Cache& cache, float from, float to, const T& value, float t) const;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

bool operator==(const AnimationCurve& a, const AnimationCurve& b);
inline bool operator!=(const AnimationCurve& a, const AnimationCurve& b) { return !(a == b); }

// Multiplies every key time by the factor and divides the slopes by it.
void ScaleCurveTime(AnimationCurve& curve, float factor);

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

template<class T> struct SerializeTraits<AnimationCurveTpl<T>>
{
    typedef AnimationCurveTpl<T> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "AnimationCurve"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 12; }

    template<class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
