// 3D sources with a low-pass filter each, as audio sources play them: 32 mono 48 kHz voices at
// different places around the listener, each channel in a group of its own whose chain holds a
// low-pass unit (two-pole, cutoff 2 kHz), mixed into one second of 48 kHz stereo output (47
// blocks of 1024 frames) through the whole graph with the kit's roll-off, pan and Doppler,
// against a plain loop that gives the same voices the same distance gains and pans and a
// one-pole low-pass filter each. Goal: the kit within 2 times its anchor.
#include <cmath>
#include <cstring>
#include <vector>
#include <benchmark/benchmark.h>
#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
const int kVoices = 32;
const int kRate = 48000;
const unsigned kBlock = 1024;
const int kBlocksPerSecond = (kRate + int(kBlock) - 1) / int(kBlock);

std::vector<float> VoiceSamples(int voice)
{
    std::vector<float> samples(kRate);
    uint32_t noise = 0x9E3779B9u * uint32_t(voice + 1);
    for (float& sample : samples)
    {
        noise = noise * 1664525u + 1013904223u;
        sample = float(noise >> 8) / float(1 << 24) - 0.5f;
    }
    return samples;
}

// Voice v on a circle of radius 2 + v / 4 around the listener.
AudioKit::Vector VoicePosition(int voice)
{
    const float angle = float(voice) * 0.7f;
    const float radius = 2.0f + float(voice) * 0.25f;
    return {radius * std::sin(angle), 0.0f, radius * std::cos(angle)};
}

struct KitWith3DVoices
{
    AudioKit::System* system = nullptr;
    KitWith3DVoices()
    {
        AudioKit::System_Create(&system);
        system->setOutput(AudioKit::kOutputNoSoundNrt);
        system->setDSPBufferSize(kBlock, 4);
        system->setSoftwareFormat(kRate, AudioKit::kFormatPcmFloat, 0, 8, 0);
        system->init(128, AudioKit::kInitNormal, nullptr);
        AudioKit::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        for (int voice = 0; voice < kVoices; ++voice)
        {
            const std::vector<uint8_t> wav = AudioKitTest::MakeWavFloat(VoiceSamples(voice), 1, kRate);
            AudioKit::CreateSoundExInfo info = {};
            info.cbsize = sizeof(info);
            info.length = unsigned(wav.size());
            AudioKit::Sound* sound = nullptr;
            system->createSound(reinterpret_cast<const char*>(wav.data()),
                                AudioKit::kModeOpenMemory | AudioKit::kModeLoopNormal | AudioKit::kMode3D, &info,
                                &sound);
            AudioKit::ChannelGroup* group = nullptr;
            system->createChannelGroup("voice", &group);
            master->addGroup(group);
            AudioKit::DSP* lowPass = nullptr;
            system->createDSPByType(AudioKit::kDspTypeLowPass, &lowPass);
            lowPass->setParameter(0, 2000.0f);
            group->addDSP(lowPass, nullptr);
            AudioKit::Channel* channel = nullptr;
            system->playSound(AudioKit::kChannelFree, sound, true, &channel);
            channel->setChannelGroup(group);
            const AudioKit::Vector position = VoicePosition(voice), still = {0, 0, 0};
            channel->set3DAttributes(&position, &still);
            channel->set3DMinMaxDistance(1.0f, 500.0f);
            channel->setPaused(false);
        }
    }
    ~KitWith3DVoices() { system->release(); }
};

void BM_Kit32SpatialVoicesWithLowPass(benchmark::State& state)
{
    KitWith3DVoices kit;
    for (auto _ : state)
        for (int block = 0; block < kBlocksPerSecond; ++block)
            kit.system->update();
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlock);
}
BENCHMARK(BM_Kit32SpatialVoicesWithLowPass)->Unit(benchmark::kMillisecond);

void BM_PlainLoop32VoicesWithGainsAndOnePoles(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    std::vector<float> left(kVoices), right(kVoices), memory(kVoices, 0.0f);
    for (int voice = 0; voice < kVoices; ++voice)
    {
        voices.push_back(VoiceSamples(voice));
        const AudioKit::Vector p = VoicePosition(voice);
        const float distance = std::sqrt(p.x * p.x + p.z * p.z);
        const float gain = 1.0f / distance, side = p.x / distance;
        left[size_t(voice)] = gain * (side > 0 ? 1 - side : 1);
        right[size_t(voice)] = gain * (side < 0 ? 1 + side : 1);
    }
    const float a = 1.0f - std::exp(-2.0f * 3.14159265f * 2000.0f / float(kRate));
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state)
    {
        size_t position = 0;
        for (int block = 0; block < kBlocksPerSecond; ++block)
        {
            std::memset(out.data(), 0, out.size() * sizeof(float));
            const size_t at = position % size_t(kRate);
            const size_t frames = std::min<size_t>(kBlock, size_t(kRate) - at);
            for (int voice = 0; voice < kVoices; ++voice)
            {
                const float* in = voices[size_t(voice)].data() + at;
                float y = memory[size_t(voice)];
                const float l = left[size_t(voice)], r = right[size_t(voice)];
                for (size_t i = 0; i < frames; ++i)
                {
                    y += a * (in[i] - y);
                    out[2 * i] += y * l;
                    out[2 * i + 1] += y * r;
                }
                memory[size_t(voice)] = y;
            }
            position += kBlock;
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlock);
}
BENCHMARK(BM_PlainLoop32VoicesWithGainsAndOnePoles)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
