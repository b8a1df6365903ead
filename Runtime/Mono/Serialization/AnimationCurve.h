#pragma once
// The animation curve as script data stores it: keys of four floats and the wrap modes before
// the first and after the last key. Only what storing and reading a curve needs; evaluation
// belongs to the animation system.
//
// Stream: the key count (int32), each key's time, value, inSlope and outSlope (float), then
// "m_PreInfinity" and "m_PostInfinity" (int32). Type tree: version 2; "m_Curve" a "vector" of
// "Keyframe"; the three members flagged 0x1.
#include <cstdint>
#include <vector>
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

template<class T> struct KeyframeTpl
{
    T time = T();
    T value = T();
    T inSlope = T();
    T outSlope = T();

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

template<class T> struct SerializeTraits<KeyframeTpl<T>>
{
    typedef KeyframeTpl<T> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "Keyframe"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4 * sizeof(T); }

    template<class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Wrap modes as the curve stores them (scripts number them otherwise): a new curve clamps.
constexpr int32_t kCurveWrapPingPong = 0;
constexpr int32_t kCurveWrapLoop = 1;
constexpr int32_t kCurveWrapClamp = 2;

template<class T> struct AnimationCurveTpl
{
    typedef KeyframeTpl<T> Keyframe;

    std::vector<Keyframe> m_Curve;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kMetaInnerField);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMetaInnerField);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMetaInnerField);
    }
};

typedef AnimationCurveTpl<float> AnimationCurve;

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
