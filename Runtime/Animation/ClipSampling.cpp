/*
 * Evaluates a clip's curves at a given time from three stores that share one numbering: streamed
 * curves first, then dense, then constant ones. Streamed curves depend on state: AdvanceStream
 * reads key frames up to the asked time into the cache, which holds one cubic segment per curve,
 * and evaluation then uses those segments. Dense and constant curves are computed from the clip
 * alone. A cache has to be created for the clip before it is sampled and must not be shared
 * between clips, since its read position and segments belong to one stream.
 */
#include "Runtime/Animation/ClipSampling.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationMemoryList.h"

namespace
{
constexpr uint32_t kFrameHeaderWords = 2;
// A key is a curve index followed by four coefficients, and a frame is its time and key count
// followed by its keys. A frame with two keys thus takes 2 + 2 × 5 = 12 words.
constexpr uint32_t kKeyWords = 5;

float WordAsFloat(uint32_t word)
{
    // Copies the bits, because the stream keeps floats in integer words and reading them through a
    // cast pointer would break C++'s aliasing rules.
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

// Consumes every frame whose time is not after `time`.
void AdvanceStream(const StreamedClip& clip, StreamedClipCache& cache, float time)
{
    // Lets curves be sampled one by one at the same time while the stream is read once.
    if (time == cache.lastTime)
        return;
    // Segments hold just the latest key, so an earlier time can be reached only by reading again
    // from the start.
    if (time < cache.lastTime)
        ResetStreamedClipCache(cache);
    const uint32_t* words = clip.data.begin();
    const uint32_t wordCount = clip.data.count;
    uint32_t position = cache.position;
    while (position + kFrameHeaderWords <= wordCount)
    {
        const float frameTime = WordAsFloat(words[position]);
        // Written as a negated <= so that a NaN frame time also stops the read.
        if (!(frameTime <= time))
            break;
        const uint32_t keyCount = words[position + 1];
        const uint32_t keysStart = position + kFrameHeaderWords;
        // Dividing the words left avoids the 32-bit overflow that keyCount * kKeyWords could have;
        // the loop condition keeps keysStart within wordCount.
        if (keyCount > (wordCount - keysStart) / kKeyWords)
        {
            // A frame that claims more keys than the stream holds ends the stream here.
            position = wordCount;
            break;
        }
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            const uint32_t* key = words + keysStart + k * kKeyWords;
            // The skipped key still counts in keyCount, so position stays on a frame boundary.
            if (key[0] >= cache.segmentCount)
                continue;
            // A later frame overwrites the curve's earlier key, which leaves the last key that is
            // not after the time.
            StreamedCurveSegment& segment = cache.segments[key[0]];
            segment.time = frameTime;
            memcpy(segment.coefficients, key + 1, sizeof(segment.coefficients));
        }
        position = keysStart + keyCount * kKeyWords;
    }
    cache.position = position;
    cache.lastTime = time;
}

float EvaluateSegment(const StreamedCurveSegment& segment, float time)
{
    // The cubic runs in seconds since the segment's own key. With coefficients {0, 0, 2, 1}, a key
    // at 1.0 and time 1.5, d is 0.5 and the value 2 × 0.5 + 1 = 2.
    const float d = time - segment.time;
    const float* c = segment.coefficients;
    return ((c[0] * d + c[1]) * d + c[2]) * d + c[3];
}

// The two frames and the fraction between them for a dense time.
struct DenseFrames
{
    uint32_t first;
    uint32_t second;
    float fraction;
};

// At 30 samples a second from time 0, time 0.25 gives x = 7.5: frames 7 and 8, fraction 0.5. With
// 10 frames, time 1.0 gives x = 30, clamped to 10, and both frames become 9, so the last one holds
// whatever the fraction is.
DenseFrames DenseFramesAt(const DenseClip& clip, float time)
{
    const float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    const float whole = std::trunc(x);
    const int32_t last = std::max(clip.m_FrameCount - 1, 0);
    // Clamped as floats first: a time far outside the frames must not overflow the integer.
    const float clamped = std::clamp(whole, -1.0f, float(last) + 1.0f);
    // std::clamp passes NaN through, and converting NaN to an integer is undefined. Frame 0 with
    // fraction 0 is used instead.
    const int32_t n = std::isnan(clamped) ? 0 : int32_t(clamped);
    DenseFrames frames;
    frames.first = uint32_t(std::clamp(n, 0, last));
    frames.second = uint32_t(std::clamp(n + 1, 0, last));
    frames.fraction = std::isnan(x) ? 0.0f : x - whole;
    return frames;
}

float DenseSample(const DenseClip& clip, uint32_t frame, uint32_t column)
{
    // Samples are stored frame by frame: with 3 curves, frame 2 and column 1 are at 2 × 3 + 1 = 7.
    // The product is taken in 64 bits so that it cannot wrap back into the array.
    const uint64_t index = uint64_t(frame) * clip.m_CurveCount + column;
    return index < clip.m_SampleArray.count ? clip.m_SampleArray[uint32_t(index)] : 0.0f;
}
} // namespace

void CreateStreamedClipCache(const Clip& clip, AnimationMemoryList& memory, StreamedClipCache& cache)
{
    cache.segmentCount = clip.m_StreamedClip.curveCount;
    cache.segments =
        cache.segmentCount == 0 ? nullptr : AnimationMemoryListNew<StreamedCurveSegment>(memory, cache.segmentCount);
    // Zero coefficients make a curve evaluate to 0 until its first key is read.
    for (uint32_t i = 0; i < cache.segmentCount; ++i)
        cache.segments[i] = StreamedCurveSegment{0.0f, {0.0f, 0.0f, 0.0f, 0.0f}};
    ResetStreamedClipCache(cache);
}

void ResetStreamedClipCache(StreamedClipCache& cache)
{
    // Lies before every finite time, so the next sample reads the stream instead of taking the
    // equal-time exit.
    cache.lastTime = -std::numeric_limits<float>::infinity();
    cache.position = 0;
}

float SampleStreamedCurve(const StreamedClip& clip, StreamedClipCache& cache, uint32_t curve, float time)
{
    AdvanceStream(clip, cache, time);
    return curve < cache.segmentCount ? EvaluateSegment(cache.segments[curve], time) : 0.0f;
}

float SampleDenseCurve(const DenseClip& clip, uint32_t column, float time)
{
    if (clip.m_FrameCount <= 0)
        return 0.0f;
    const DenseFrames frames = DenseFramesAt(clip, time);
    const float a = DenseSample(clip, frames.first, column);
    const float b = DenseSample(clip, frames.second, column);
    return a + (b - a) * frames.fraction;
}

float SampleClipCurve(const Clip& clip, StreamedClipCache& cache, uint32_t index, float time)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleStreamedCurve(clip.m_StreamedClip, cache, index, time);
    // The index is rebased past each store in turn: with 2 streamed and 3 dense curves, index 6
    // becomes 4, then 1, the second constant.
    index -= streamed;
    if (index < clip.m_DenseClip.m_CurveCount)
        return SampleDenseCurve(clip.m_DenseClip, index, time);
    index -= clip.m_DenseClip.m_CurveCount;
    return index < clip.m_ConstantClip.data.count ? clip.m_ConstantClip.data[index] : 0.0f;
}

void SampleClip(const Clip& clip, StreamedClipCache& cache, float time, float* output)
{
    SampleClipCurves(clip, cache, time, output, clip.CurveCount());
}

void SampleClipCurves(const Clip& clip, StreamedClipCache& cache, float time, float* output, uint32_t count)
{
    // count shrinks as each store is served: with 2 streamed and 3 dense curves, a count of 4
    // writes two of each and no constant. Output entries past the clip's curves are left as they
    // were.
    const uint32_t streamed = std::min(clip.m_StreamedClip.curveCount, count);
    if (streamed != 0)
    {
        AdvanceStream(clip.m_StreamedClip, cache, time);
        for (uint32_t i = 0; i < streamed; ++i)
            output[i] = i < cache.segmentCount ? EvaluateSegment(cache.segments[i], time) : 0.0f;
        output += streamed;
        count -= streamed;
    }
    const DenseClip& dense = clip.m_DenseClip;
    const uint32_t denseCount = std::min(dense.m_CurveCount, count);
    if (denseCount != 0)
    {
        const DenseFrames frames = DenseFramesAt(dense, time);
        for (uint32_t c = 0; c < denseCount; ++c)
        {
            const float a = DenseSample(dense, frames.first, c);
            const float b = DenseSample(dense, frames.second, c);
            output[c] = dense.m_FrameCount > 0 ? a + (b - a) * frames.fraction : 0.0f;
        }
        output += denseCount;
        count -= denseCount;
    }
    const ConstantClip& constants = clip.m_ConstantClip;
    const uint32_t constantCount = std::min(constants.data.count, count);
    // memcpy needs valid pointers even for zero bytes, so it is not called for an empty range.
    if (constantCount != 0)
        memcpy(output, constants.data.begin(), constantCount * sizeof(float));
}

bool IsClipDataConsistent(const Clip& clip)
{
    // Every streamed curve is keyed in the stream at least once (its first key), so a stream of
    // fewer words than curves is damaged; trusting its count would size the sampling cache by it.
    if (clip.m_StreamedClip.curveCount > clip.m_StreamedClip.data.count)
        return false;
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_FrameCount < 0 || (dense.m_CurveCount != 0 && dense.m_FrameCount == 0))
        return false;
    // The frame count is known not to be negative here, so the cast keeps its value, and the
    // 64-bit product cannot wrap to a matching count. 10 frames of 3 curves need exactly 30
    // samples.
    return uint64_t(uint32_t(dense.m_FrameCount)) * dense.m_CurveCount == dense.m_SampleArray.count;
}
