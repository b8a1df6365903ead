// Small WAV files of every sample format the kit reads (mono and stereo), an MP3 frame header
// and a tracker module's start, each behind the target's choice byte.
#include "Tests/Fuzz/Seeds/AudioSeeds.h"
#include <cstdint>
#include <vector>

namespace
{
void PutAudioSeedValue(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> AudioSeedWav(int tag, int bits, int channels, int rate, int frames)
{
    const uint32_t dataBytes = uint32_t(frames * channels * bits / 8);
    std::vector<uint8_t> out = {0}; // the choice byte: no suggested container
    for (char c : {'R', 'I', 'F', 'F'})
        out.push_back(uint8_t(c));
    PutAudioSeedValue(out, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back(uint8_t(c));
    PutAudioSeedValue(out, 16, 4);
    PutAudioSeedValue(out, uint32_t(tag), 2);
    PutAudioSeedValue(out, uint32_t(channels), 2);
    PutAudioSeedValue(out, uint32_t(rate), 4);
    PutAudioSeedValue(out, uint32_t(rate * channels * bits / 8), 4);
    PutAudioSeedValue(out, uint32_t(channels * bits / 8), 2);
    PutAudioSeedValue(out, uint32_t(bits), 2);
    for (char c : {'d', 'a', 't', 'a'})
        out.push_back(uint8_t(c));
    PutAudioSeedValue(out, dataBytes, 4);
    for (uint32_t i = 0; i < dataBytes; ++i)
        out.push_back(uint8_t(i * 37));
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
        const std::vector<uint8_t> bytes = AudioSeedWav(wav.tag, wav.bits, wav.channels, wav.rate, 64);
        emit(target, wav.name, bytes.data(), bytes.size());
    }
    const uint8_t mpeg[] = {1, 0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    emit(target, "mpeg-frame.mp3", mpeg, sizeof(mpeg));
    const char tracker[] = "\2Extended Module: seed";
    emit(target, "tracker.xm", tracker, sizeof(tracker) - 1);
}
