// The audio kit's mixer: 64 voices of 44.1 kHz stereo float sounds, each with its own gain, mixed
// into one second of 44.1 kHz stereo output (43 blocks of 1024 frames) through the whole graph
// (channel groups, the master unit, the non-real-time output), against a plain loop that sums the
// same buffers with the same gains. Then the same voices at 48 kHz, resampled to 44.1 kHz by the
// kit, against libsamplerate converting and summing them alone. Goal: the kit within 1.5 times
// its anchor.
#include <cstring>
#include <vector>
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
// Times the audio kit's whole mixing graph against hand-written loops that do the same sums. The
// kit cases build a KitWithVoices before timing starts, then call update() once for each output
// block. The anchors keep the same generated voices in plain vectors and add them into one stereo
// block with the same gains. VoiceSamples and VoiceGain feed both sides, so a change to either
// changes kit and anchor together.
const int kVoices = 64;
const int kOutputRate = 44100;
const unsigned kBlock = 1024;
// Rounds up to whole blocks: 44100 / 1024 is a little over 43, so this gives 44 blocks, or 45056
// frames.
const int kBlocksPerSecond = (kOutputRate + int(kBlock) - 1) / int(kBlock);

// Returns interleaved stereo noise that is the same on every run. The seed uses voice + 1 because
// voice 0 would otherwise start from zero, and unsigned overflow wraps by definition.
std::vector<float> VoiceSamples(int voice, int frames)
{
    std::vector<float> samples(size_t(frames) * 2);
    uint32_t noise = 0x9E3779B9u * uint32_t(voice + 1);
    for (float& sample : samples)
    {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the sample lies in [-0.5, 0.5).
        sample = float(noise >> 8) / float(1 << 24) - 0.5f;
    }
    return samples;
}

// Runs from 0.2 for voice 0 to 0.83 for voice 63.
float VoiceGain(int voice) { return 0.2f + 0.01f * float(voice); }

// The kit with 64 looping voices at `sourceRate`, started.
struct KitWithVoices
{
    AudioKit::System* system = nullptr;
    explicit KitWithVoices(int sourceRate)
    {
        AudioKit::System_Create(&system);
        // Output, block size and format are chosen before init, so that the system starts with
        // them. The block size must stay kBlock, as the item counts take one update for one block.
        system->setOutput(AudioKit::kOutputNoSoundNrt);
        system->setDSPBufferSize(kBlock, 4);
        system->setSoftwareFormat(kOutputRate, AudioKit::kFormatPcmFloat, 0, 8, 0);
        system->init(128, AudioKit::kInitNormal, nullptr);
        for (int voice = 0; voice < kVoices; ++voice)
        {
            // One second of sound, since the frame count equals the rate. The sound loops, so the
            // voice never runs out however many passes are timed.
            const std::vector<uint8_t> wav = AudioKitTest::MakeWavFloat(VoiceSamples(voice, sourceRate), 2, sourceRate);
            AudioKit::CreateSoundExInfo info = {};
            info.cbsize = sizeof(info);
            // The sound is passed as a bare pointer, so its size in bytes has to be given here.
            info.length = unsigned(wav.size());
            AudioKit::Sound* sound = nullptr;
            system->createSound(reinterpret_cast<const char*>(wav.data()),
                                AudioKit::kModeOpenMemory | AudioKit::kModeLoopNormal, &info, &sound);
            AudioKit::Channel* channel = nullptr;
            system->playSound(AudioKit::kChannelFree, sound, false, &channel);
            channel->setVolume(VoiceGain(voice));
        }
    }
    ~KitWithVoices() { system->release(); }
};

void BM_KitMixes64Voices(benchmark::State& state)
{
    KitWithVoices kit(kOutputRate);
    for (auto _ : state)
        for (int block = 0; block < kBlocksPerSecond; ++block)
            kit.system->update();
    // Items are output frames, 45056 for each pass, and not frames times voices.
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlock);
}
BENCHMARK(BM_KitMixes64Voices)->Unit(benchmark::kMillisecond);

void BM_PlainLoopSums64Voices(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    for (int voice = 0; voice < kVoices; ++voice)
        voices.push_back(VoiceSamples(voice, kOutputRate));
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state)
    {
        size_t position = 0;
        for (int block = 0; block < kBlocksPerSecond; ++block)
        {
            std::memset(out.data(), 0, out.size() * sizeof(float));
            // Stops the read at the end of the voice's one second. In the last block position is
            // 43 * 1024 = 44032, so 68 frames are left to add.
            const size_t frames = std::min<size_t>(kBlock, size_t(kOutputRate) - position % size_t(kOutputRate));
            for (int voice = 0; voice < kVoices; ++voice)
            {
                const float gain = VoiceGain(voice);
                // Positions count frames, and a frame is two floats, hence the factor 2.
                const float* in = voices[size_t(voice)].data() + (position % size_t(kOutputRate)) * 2;
                for (size_t i = 0; i < frames * 2; ++i)
                    out[i] += in[i] * gain;
            }
            position += kBlock;
            // Makes the sums count as used, so the compiler can't drop the loop.
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlock);
}
BENCHMARK(BM_PlainLoopSums64Voices)->Unit(benchmark::kMillisecond);

void BM_KitResamplesAndMixes64Voices(benchmark::State& state)
{
    // A source rate other than kOutputRate is what makes the kit resample each voice.
    KitWithVoices kit(48000);
    for (auto _ : state)
        for (int block = 0; block < kBlocksPerSecond; ++block)
            kit.system->update();
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlock);
}
BENCHMARK(BM_KitResamplesAndMixes64Voices)->Unit(benchmark::kMillisecond);

void BM_LibsamplerateAloneConvertsAndSums64Voices(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    // A converter keeps filter history between calls, so each voice needs its own. Converters and
    // read positions carry on from one timed pass to the next.
    std::vector<SRC_STATE*> converters;
    for (int voice = 0; voice < kVoices; ++voice)
    {
        voices.push_back(VoiceSamples(voice, 48000));
        int error = 0;
        converters.push_back(src_new(SRC_SINC_FASTEST, 2, &error));
    }
    std::vector<size_t> positions(kVoices, 0);
    std::vector<float> converted(size_t(kBlock) * 2);
    std::vector<float> out(size_t(kBlock) * 2);
    // libsamplerate takes output rate over input rate, here 0.91875.
    const double ratio = double(kOutputRate) / 48000.0;
    for (auto _ : state)
    {
        for (int block = 0; block < kBlocksPerSecond; ++block)
        {
            std::memset(out.data(), 0, out.size() * sizeof(float));
            for (int voice = 0; voice < kVoices; ++voice)
            {
                size_t made = 0;
                // One call may give fewer frames than asked for, at the start or when the input
                // reaches the end of the voice, so the loop runs until the block is full.
                while (made < kBlock)
                {
                    size_t& at = positions[size_t(voice)];
                    if (at >= 48000)
                        at = 0;
                    // Zeroing the struct leaves end_of_input at 0, so the converter treats the
                    // looping voice as an endless stream.
                    SRC_DATA data = {};
                    data.data_in = voices[size_t(voice)].data() + at * 2;
                    // Offers the input that the missing output needs and 16 frames more, but never
                    // past the voice's end. A full block gives 1024 / 0.91875 = 1114, plus 16, so
                    // 1130 frames.
                    data.input_frames = long(std::min<size_t>(48000 - at, size_t(double(kBlock - made) / ratio) + 16));
                    data.data_out = converted.data() + made * 2;
                    data.output_frames = long(kBlock - made);
                    data.src_ratio = ratio;
                    src_process(converters[size_t(voice)], &data);
                    // Moves on only by what the converter consumed, and the rest is offered again
                    // in the next call.
                    at += size_t(data.input_frames_used);
                    made += size_t(data.output_frames_gen);
                }
                const float gain = VoiceGain(voice);
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] += converted[i] * gain;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    for (SRC_STATE* converter : converters)
        src_delete(converter);
    state.SetItemsProcessed(state.iterations() * kBlocksPerSecond * kBlock);
}
BENCHMARK(BM_LibsamplerateAloneConvertsAndSums64Voices)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
