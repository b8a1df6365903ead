// Compiled clips against their source curves: streamed, dense and constant sampling, the forward
// cache of the key stream, the dense edges, hostile streams, and the memory list's blocks.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipSampling.h"

namespace
{
typedef AnimationCurve::Keyframe Key;

AnimationCurve Curve(const std::vector<Key>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

struct ClipFixture
{
    AnimationMemoryList memory;
    AnimationCurve a = Curve({Key(0, 0, 0, 1), Key(0.5f, 2, 3, -1), Key(2, 1, 0, 0)});
    AnimationCurve b = Curve({Key(0.25f, 5, 0, 0), Key(1, -5, 2, 2)});
    AnimationCurve c = Curve({Key(0, 1, 1, 1), Key(1, 2, 1, 1)});
    Clip* clip = nullptr;
    StreamedClipCache cache;

    ClipFixture()
    {
        ClipCurveSources sources;
        sources.streamed = {&a, &b};
        sources.dense = {&c};
        sources.sampleRate = 4.0f;
        sources.constants = {7.5f, -1.0f};
        clip = BuildClip(memory, sources);
        CreateStreamedClipCache(*clip, memory, cache);
    }
};

TEST(ClipSampling, EveryKindOfCurveGivesItsSourceCurvesValue)
{
    ClipFixture f;
    ASSERT_EQ(f.clip->CurveCount(), 5u);
    float all[5];
    std::vector<float> times;
    for (float t = 0.0f; t <= 2.5f; t += 0.05f)
        times.push_back(t);
    times.insert(times.end(), {0.3f, 0.3f, 1.7f, 0.0f}); // same time twice, then backwards
    for (float t : times)
    {
        EXPECT_NEAR(SampleClipCurve(*f.clip, f.cache, 0, t), f.a.EvaluateClamp(t), 1e-4f) << t;
        EXPECT_NEAR(SampleClipCurve(*f.clip, f.cache, 1, t), f.b.EvaluateClamp(t), 1e-4f) << t;
        // The dense curve is linear: its frames interpolate it exactly.
        EXPECT_NEAR(SampleClipCurve(*f.clip, f.cache, 2, t), f.c.EvaluateClamp(t), 1e-5f) << t;
        SampleClip(*f.clip, f.cache, t, all);
        EXPECT_NEAR(all[0], f.a.EvaluateClamp(t), 1e-4f) << t;
        EXPECT_NEAR(all[1], f.b.EvaluateClamp(t), 1e-4f) << t;
        EXPECT_EQ(all[3], 7.5f);
        EXPECT_EQ(all[4], -1.0f);
    }
    EXPECT_EQ(SampleClipCurve(*f.clip, f.cache, 5, 0.0f), 0.0f);
}

TEST(ClipSampling, TheStreamIsReadForwardOnceAndRestartsWhenTimeGoesBack)
{
    ClipFixture f;
    SampleStreamedCurve(f.clip->m_StreamedClip, f.cache, 0, 0.6f);
    const uint32_t position = f.cache.position;
    EXPECT_GT(position, 0u);
    SampleStreamedCurve(f.clip->m_StreamedClip, f.cache, 1, 0.6f);
    EXPECT_EQ(f.cache.position, position);
    // A frame at exactly the time is consumed and applies at d = 0.
    EXPECT_FLOAT_EQ(SampleStreamedCurve(f.clip->m_StreamedClip, f.cache, 0, 0.5f), 2.0f);
    EXPECT_LE(f.cache.position, position);
    StreamedClipCache fresh;
    CreateStreamedClipCache(*f.clip, f.memory, fresh);
    EXPECT_EQ(SampleStreamedCurve(f.clip->m_StreamedClip, fresh, 1, 0.3f),
              SampleStreamedCurve(f.clip->m_StreamedClip, f.cache, 1, 0.3f));
}

TEST(ClipSampling, DenseFramesClampAfterTheEndAndExtrapolateLessThanOneFrameBefore)
{
    const float samples[] = {10, 20, 30};
    // Relative pointers reach only within one block: the clip and its samples share the list.
    AnimationMemoryList memory;
    Clip& clip = *AnimationMemoryListNew<Clip>(memory);
    DenseClip& dense = clip.m_DenseClip;
    dense.m_FrameCount = 3;
    dense.m_CurveCount = 1;
    dense.m_SampleRate = 2.0f;
    dense.m_BeginTime = 1.0f;
    float* stored = AnimationMemoryListNew<float>(memory, 3);
    memcpy(stored, samples, sizeof(samples));
    dense.m_SampleArray.count = 3;
    dense.m_SampleArray.data.Set(stored);
    const struct
    {
        float time;
        float value;
    } cases[] = {{1.0f, 10}, {1.25f, 15}, {2.0f, 30}, {5.0f, 30}, {0.75f, 5}, {0.0f, 10}, {-1e30f, 10}, {1e30f, 30}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SampleDenseCurve(dense, 0, c.time), c.value) << c.time;
    EXPECT_TRUE(IsClipDataConsistent(clip));
    dense.m_FrameCount = 4;
    EXPECT_FALSE(IsClipDataConsistent(clip));
    // Inconsistent counts read nothing past the samples.
    EXPECT_FLOAT_EQ(SampleDenseCurve(dense, 0, 10.0f), 0.0f);
}

TEST(ClipSampling, HostileStreamsStayInsideTheirWords)
{
    auto word = [](float value) {
        uint32_t w;
        memcpy(&w, &value, 4);
        return w;
    };
    const std::vector<std::vector<uint32_t>> streams = {
        {},                                              // empty
        {word(0.0f)},                                    // half a header
        {word(0.0f), 1000, 0, word(1), 0, 0, word(3)},   // more keys than words
        {word(0.0f), 1, 99, word(1), 0, 0, word(3)},     // a curve that does not exist
        {word(0.0f), 1, 0, 0, 0, 0, word(4), word(NAN)}, // no end frame, a NaN frame time
    };
    for (const std::vector<uint32_t>& words : streams)
    {
        AnimationMemoryList memory;
        Clip& clip = *AnimationMemoryListNew<Clip>(memory);
        uint32_t* stored = words.empty() ? nullptr : AnimationMemoryListNew<uint32_t>(memory, words.size());
        if (stored != nullptr)
            memcpy(stored, words.data(), words.size() * 4);
        clip.m_StreamedClip.data.count = uint32_t(words.size());
        clip.m_StreamedClip.data.data.Set(stored);
        clip.m_StreamedClip.curveCount = 2;
        StreamedClipCache cache;
        CreateStreamedClipCache(clip, memory, cache);
        float values[2];
        for (float t : {0.0f, 5.0f, 1e30f, 1.0f})
            SampleClip(clip, cache, t, values);
        EXPECT_LE(cache.position, words.size());
    }
}

TEST(AnimationMemoryList, CarvesAlignedPiecesAndChainsBlocksAsNeeded)
{
    AnimationMemoryList memory(64);
    uint8_t* first = static_cast<uint8_t*>(AnimationMemoryListAllocate(memory, 10, 4));
    uint8_t* second = static_cast<uint8_t*>(AnimationMemoryListAllocate(memory, 16, 16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
    EXPECT_GE(second, first + 10);
    EXPECT_EQ(memory.m_First, memory.m_Current);
    // Larger than a default block: a block of its own size.
    uint8_t* large = static_cast<uint8_t*>(AnimationMemoryListAllocate(memory, 200, 4));
    memset(large, 0xab, 200);
    EXPECT_NE(memory.m_First, memory.m_Current);
    AnimationMemoryListReserve(memory, 500);
    memset(AnimationMemoryListAllocate(memory, 480, 16), 0xcd, 480);
    AnimationMemoryListFree(memory);
    EXPECT_EQ(memory.m_First, nullptr);
    EXPECT_NE(AnimationMemoryListAllocate(memory, 8, 4), nullptr);
}
} // namespace

TEST(ClipSampling, ManyStreamedCurvesAgreeWithTheirSourcesFromTheFirstKey)
{
    // 100 curves of 16 keys each at the same times, as a rig's clip has them: the key stream is
    // large enough to get memory of its own, further from the clip than 32 bits of distance reach.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 8388608.0f - 1.0f;
    };
    std::vector<AnimationCurve> curves(100);
    for (AnimationCurve& curve : curves)
        for (int k = 0; k < 16; ++k)
        {
            const float value = next(), in = next(), out = next();
            curve.AddKey(Key(10.0f * float(k) / 15.0f, value, in, out));
        }
    AnimationMemoryList memory;
    ClipCurveSources sources;
    for (const AnimationCurve& curve : curves)
        sources.streamed.push_back(&curve);
    Clip* clip = BuildClip(memory, sources);
    StreamedClipCache cache;
    CreateStreamedClipCache(*clip, memory, cache);
    std::vector<float> values(curves.size());
    for (float t : {0.0f, 0.097f, 3.3f, 9.99f})
    {
        SampleClip(*clip, cache, t, values.data());
        for (size_t c = 0; c < curves.size(); ++c)
            ASSERT_NEAR(values[c], curves[c].Evaluate(t), 1e-3f) << "curve " << c << " at " << t;
    }
}
