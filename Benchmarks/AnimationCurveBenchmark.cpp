// Curve evaluation and compiled-clip sampling against plain loops over the same keys.
//
//  - Evaluate/Curve: 1,000 dense float curves (16 keys each, random values and slopes) evaluated at
//    10,000 steadily advancing times each through AnimationCurve::Evaluate (the segment cache).
//  - Evaluate/HermiteLoop: the same values from a plain loop over the same keys: a forward
//    segment walk and the Hermite basis per sample. The goal is Evaluate within 1.5x of this loop.
//  - ClipSample/Clip: a clip compiled from 100 of those curves (streamed), all 100 values sampled
//    at 10,000 advancing times with SampleClip.
//  - ClipSample/Curves: the same 100 curves evaluated one by one at the same times. The goal is
//    the clip at most 1.0x of the curves: the compiled key stream must not cost more than the
//    curves it was made from.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipSampling.h"

namespace
{
constexpr int kCurveCount = 1000;
constexpr int kClipCurveCount = 100;
constexpr int kKeyCount = 16;
constexpr int kSampleCount = 10000;
constexpr float kDuration = 10.0f;

struct Lcg
{
    uint32_t state = 12345;
    float Next() // [-1, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

std::vector<AnimationCurve>& Curves()
{
    static std::vector<AnimationCurve> curves = [] {
        Lcg random;
        std::vector<AnimationCurve> made(kCurveCount);
        for (AnimationCurve& curve : made)
            for (int k = 0; k < kKeyCount; ++k)
            {
                const float time = kDuration * float(k) / float(kKeyCount - 1);
                curve.AddKey(AnimationCurve::Keyframe(time, random.Next(), random.Next(), random.Next()));
            }
        return made;
    }();
    return curves;
}

float SampleTime(int i) { return kDuration * float(i) / float(kSampleCount); }

// The plain loop: walk forward to the segment, then the Hermite basis.
float HermiteLoop(const AnimationCurve& curve)
{
    float sum = 0.0f;
    const AnimationCurve::Keyframe* keys = &curve.GetKey(0);
    int segment = 0;
    for (int i = 0; i < kSampleCount; ++i)
    {
        const float t = SampleTime(i);
        while (segment + 2 < kKeyCount && t >= keys[segment + 1].time)
            ++segment;
        const AnimationCurve::Keyframe& a = keys[segment];
        const AnimationCurve::Keyframe& b = keys[segment + 1];
        const float dt = b.time - a.time;
        const float u = (t - a.time) / dt;
        const float u2 = u * u;
        const float u3 = u2 * u;
        sum += (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.outSlope + (u3 - u2) * dt * b.inSlope +
               (3 * u2 - 2 * u3) * b.value;
    }
    return sum;
}

float CurveLoop(const AnimationCurve& curve)
{
    float sum = 0.0f;
    for (int i = 0; i < kSampleCount; ++i)
        sum += curve.Evaluate(SampleTime(i));
    return sum;
}

void BM_Evaluate_Curve(benchmark::State& state)
{
    std::vector<AnimationCurve>& curves = Curves();
    for (auto _ : state)
        for (AnimationCurve& curve : curves)
        {
            curve.InvalidateCache();
            benchmark::DoNotOptimize(CurveLoop(curve));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(kCurveCount) * kSampleCount);
}

void BM_Evaluate_HermiteLoop(benchmark::State& state)
{
    const std::vector<AnimationCurve>& curves = Curves();
    for (auto _ : state)
        for (const AnimationCurve& curve : curves)
            benchmark::DoNotOptimize(HermiteLoop(curve));
    state.SetItemsProcessed(state.iterations() * int64_t(kCurveCount) * kSampleCount);
}

struct CompiledClip
{
    AnimationMemoryList memory;
    Clip* clip = nullptr;
    StreamedClipCache cache;

    CompiledClip()
    {
        ClipCurveSources sources;
        for (int c = 0; c < kClipCurveCount; ++c)
            sources.streamed.push_back(&Curves()[size_t(c)]);
        clip = BuildClip(memory, sources);
        CreateStreamedClipCache(*clip, memory, cache);
    }
};

void BM_ClipSample_Clip(benchmark::State& state)
{
    static CompiledClip compiled;
    float values[kClipCurveCount];
    for (auto _ : state)
    {
        for (int i = 0; i < kSampleCount; ++i)
        {
            SampleClip(*compiled.clip, compiled.cache, SampleTime(i), values);
            benchmark::DoNotOptimize(values);
        }
        ResetStreamedClipCache(compiled.cache);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kClipCurveCount) * kSampleCount);
}

void BM_ClipSample_Curves(benchmark::State& state)
{
    std::vector<AnimationCurve>& curves = Curves();
    float values[kClipCurveCount];
    for (auto _ : state)
    {
        for (int i = 0; i < kSampleCount; ++i)
        {
            const float t = SampleTime(i);
            for (int c = 0; c < kClipCurveCount; ++c)
                values[c] = curves[size_t(c)].Evaluate(t);
            benchmark::DoNotOptimize(values);
        }
        for (int c = 0; c < kClipCurveCount; ++c)
            curves[size_t(c)].InvalidateCache();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kClipCurveCount) * kSampleCount);
}

// Both sides of each comparison must compute the same values before their speed means anything.
void CheckAgreement()
{
    for (int c = 0; c < 10; ++c)
    {
        const float curve = CurveLoop(Curves()[size_t(c)]);
        const float loop = HermiteLoop(Curves()[size_t(c)]);
        if (std::fabs(curve - loop) > 0.05f)
        {
            std::fprintf(stderr, "curve %d: Evaluate sums %g, the Hermite loop %g\n", c, double(curve), double(loop));
            std::exit(1);
        }
    }
    CompiledClip compiled;
    float values[kClipCurveCount];
    for (int i = 0; i < kSampleCount; i += 97)
    {
        SampleClip(*compiled.clip, compiled.cache, SampleTime(i), values);
        for (int c = 0; c < kClipCurveCount; ++c)
            if (std::fabs(values[c] - Curves()[size_t(c)].Evaluate(SampleTime(i))) > 1e-3f)
            {
                std::fprintf(stderr, "clip curve %d differs at %g\n", c, double(SampleTime(i)));
                std::exit(1);
            }
    }
}
} // namespace

BENCHMARK(BM_Evaluate_Curve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate_HermiteLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipSample_Clip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipSample_Curves)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    CheckAgreement();
    return RunSelectedBenchmarks(argc, argv);
}
