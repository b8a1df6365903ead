// Small WAV files of every sample format the kit reads (mono and stereo), an MP3 frame header
// and a tracker module's start, each behind the target's choice byte.
#include "Tests/Fuzz/Seeds/AudioSeeds.h"
#include <cstdint>
#include <vector>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

namespace
{
std::vector<uint8_t> AudioSeedWav(int tag, int bits, int channels, int frames, int rate)
{
    std::vector<uint8_t> data(size_t(frames * channels * bits / 8));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37);
    std::vector<uint8_t> out = {0}; // the choice byte: no suggested container
    const std::vector<uint8_t> wav = AudioKitTest::MakeWav(data.data(), data.size(), tag, bits, channels, rate);
    out.insert(out.end(), wav.begin(), wav.end());
    return out;
}
} // namespace

void WriteAudioSeeds(AudioSeedEmitter emit)
{
    const char* const target = "AudioDecodingFuzzer";
    struct Wav
    {
        const char* name;
        int tag, bits, channels, rate;
    };
    const Wav wavs[] = {{"pcm8-mono.wav", 1, 8, 1, 8000},
                        {"pcm16-stereo.wav", 1, 16, 2, 22050},
                        {"pcm24-mono.wav", 1, 24, 1, 44100},
                        {"pcm32-stereo.wav", 1, 32, 2, 48000},
                        {"float-stereo.wav", 3, 32, 2, 96000}};
    for (const Wav& wav : wavs)
    {
        const std::vector<uint8_t> bytes = AudioSeedWav(wav.tag, wav.bits, wav.channels, 64, wav.rate);
        emit(target, wav.name, bytes.data(), bytes.size());
    }
    const uint8_t mpeg[] = {1, 0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    emit(target, "mpeg-frame.mp3", mpeg, sizeof(mpeg));
    const char tracker[] = "\2Extended Module: seed";
    emit(target, "tracker.xm", tracker, sizeof(tracker) - 1);
}
