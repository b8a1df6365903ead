/*
 * Turns float curves into the streamed, dense and constant data of a Clip allocated in the
 * caller's memory list. Streamed curves pass through SegmentKeys, which yields one time-sorted
 * list of cubics, and KeyStream, which packs that list into words; FillDense samples the dense
 * curves. A curve's index within its kind is its position in the source list.
 */
#include "Runtime/Animation/ClipBuilder.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationMemoryList.h"

namespace
{
struct StreamKey
{
    float time;
    uint32_t curve;
    float coefficients[4]; // c0..c3: the cubic's a, b, c, d
};

uint32_t FloatWord(float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

// Every segment of every curve as a key at the segment's start; the last key holds its value.
std::vector<StreamKey> SegmentKeys(const std::vector<const AnimationCurve*>& curves, float& firstTime)
{
    firstTime = std::numeric_limits<float>::infinity();
    for (const AnimationCurve* curve : curves)
        firstTime = std::min(firstTime, curve->GetKey(0).time);
    std::vector<StreamKey> keys;
    for (uint32_t c = 0; c < curves.size(); ++c)
    {
        const AnimationCurve& curve = *curves[c];
        const int n = curve.GetKeyCount();
        // A curve that starts late gets a constant key at the common start, because the first
        // frame has to key every curve. With curves starting at 0 and 0.5, the second is also
        // keyed at 0 with its first value.
        if (curve.GetKey(0).time > firstTime)
            keys.push_back({firstTime, c, {0.0f, 0.0f, 0.0f, curve.GetKey(0).value}});
        AnimationCurve::Cache cache;
        for (int k = 0; k + 1 < n; ++k)
        {
            curve.CalculateCacheData(cache, k, k + 1, 0.0f);
            keys.push_back({cache.time, c, {cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3]}});
        }
        keys.push_back({curve.GetKey(n - 1).time, c, {0.0f, 0.0f, 0.0f, curve.GetKey(n - 1).value}});
    }
    // Stable, so keys of equal time stay in curve order.
    std::stable_sort(keys.begin(), keys.end(), [](const StreamKey& a, const StreamKey& b) { return a.time < b.time; });
    return keys;
}

std::vector<uint32_t> KeyStream(const std::vector<const AnimationCurve*>& curves)
{
    float firstTime = 0.0f;
    const std::vector<StreamKey> keys = SegmentKeys(curves, firstTime);
    std::vector<uint32_t> words;
    for (size_t i = 0; i < keys.size();)
    {
        size_t end = i;
        // Only exactly equal times share a frame. Two one-key curves at time 0 make one frame of 2
        // + 2 * 5 = 12 words, and the end frame brings the stream to 14.
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        words.push_back(FloatWord(keys[i].time));
        words.push_back(uint32_t(end - i));
        for (; i < end; ++i)
        {
            words.push_back(keys[i].curve);
            for (float c : keys[i].coefficients)
                words.push_back(FloatWord(c));
        }
    }
    words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
    words.push_back(0);
    return words;
}

void FillDense(AnimationMemoryList& memory, DenseClip& dense, const ClipCurveSources& sources)
{
    if (sources.dense.empty())
        return;
    float begin = std::numeric_limits<float>::infinity();
    float end = -std::numeric_limits<float>::infinity();
    for (const AnimationCurve* curve : sources.dense)
    {
        begin = std::min(begin, curve->GetRange().first);
        end = std::max(end, curve->GetRange().second);
    }
    dense.m_BeginTime = begin;
    dense.m_SampleRate = sources.sampleRate;
    dense.m_CurveCount = uint32_t(sources.dense.size());
    // Rounding up and adding one lets the last frame reach or pass the end: 0.51 seconds at 30
    // frames a second give ceil(15.3) + 1 = 17 frames, the last 16/30 seconds after the start,
    // where EvaluateClamp is asked beyond the range.
    dense.m_FrameCount = int32_t(std::ceil((end - begin) * sources.sampleRate)) + 1;
    std::vector<float> samples;
    samples.reserve(size_t(dense.m_FrameCount) * dense.m_CurveCount);
    // Frames form the outer loop, so the value of curve c in frame f lies at f * m_CurveCount + c.
    for (int32_t f = 0; f < dense.m_FrameCount; ++f)
        for (const AnimationCurve* curve : sources.dense)
            samples.push_back(curve->EvaluateClamp(begin + float(f) / sources.sampleRate));
    FillBlobArray(dense.m_SampleArray, samples.data(), samples.size(), memory);
}
} // namespace

Clip* BuildClip(AnimationMemoryList& memory, const ClipCurveSources& sources)
{
    Clip* clip = AnimationMemoryListNew<Clip>(memory);
    if (!sources.streamed.empty())
    {
        const std::vector<uint32_t> words = KeyStream(sources.streamed);
        FillBlobArray(clip->m_StreamedClip.data, words.data(), words.size(), memory);
        clip->m_StreamedClip.curveCount = uint32_t(sources.streamed.size());
    }
    FillDense(memory, clip->m_DenseClip, sources);
    FillBlobArray(clip->m_ConstantClip.data, sources.constants.data(), sources.constants.size(), memory);
    return clip;
}
