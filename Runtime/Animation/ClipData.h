#pragma once
// The curve data of a compiled clip, laid out in one relocatable block (every reference an
// OffsetPtr, every list a BlobArray). The clip's curves form one index space: the streamed
// curves (0 .. S−1), then the dense ones (S .. S+D−1), then the constant ones. The data are
// read-only once built and may be sampled by several evaluators at once, each with its own
// StreamedClipCache.
//
// Key stream of a StreamedClip (32-bit words): frames in ascending time, each the frame's time
// (float), its key count K, then K keys of (curve index, c0, c1, c2, c3): the cubic
// ((c0·d + c1)·d + c2)·d + c3 in d = time since the frame's time. A key replaces its curve's
// segment until a later frame keys the curve again. The first frame keys every curve; the
// stream ends with a frame at +infinity.
//
// The Transfer bodies (stored names as the members; blob arrays as "vector") are compiled with
// the muscle constant's in ClipMuscleConstant.cpp; readers allocate from the AnimationMemoryList
// the transfer's user data points at.
#include <cstdint>
#include <limits>
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

struct StreamedClip
{
    static const char* GetTypeString() { return "StreamedClip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<uint32_t> data; // the key stream
    uint32_t curveCount = 0;
};

// m_FrameCount frames of m_CurveCount values, m_SampleRate frames a second from m_BeginTime.
struct DenseClip
{
    static const char* GetTypeString() { return "DenseClip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    BlobArray<float> m_SampleArray;
};

struct ConstantClip
{
    static const char* GetTypeString() { return "ConstantClip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<float> data; // one value per constant curve
};

// What one value of a clip animates: a path (or attribute) hash, a value-type hash, the type and
// an index.
struct ValueConstant
{
    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;
};

struct ValueArrayConstant
{
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<ValueConstant> m_ValueArray;
};

// A curve's value at the start and at the end of the clip.
struct ValueDelta
{
    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};

struct Clip
{
    static const char* GetTypeString() { return "Clip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    uint32_t CurveCount() const
    {
        return m_StreamedClip.curveCount + m_DenseClip.m_CurveCount + m_ConstantClip.data.count;
    }
};

// One segment of a streamed curve as the stream last keyed it (20 bytes).
struct StreamedCurveSegment
{
    float time;
    float coefficients[4];
};

// An evaluator's position in one clip's key stream.
struct StreamedClipCache
{
    StreamedCurveSegment* segments = nullptr; // one per streamed curve
    uint32_t segmentCount = 0;
    float lastTime = -std::numeric_limits<float>::infinity();
    uint32_t position = 0; // word index of the next unread frame
};
