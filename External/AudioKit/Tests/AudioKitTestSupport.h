#pragma once
// Small WAV files made in memory and a started non-real-time system for the kit's tests.
#include <cstdint>
#include <string>
#include <vector>
#include "External/AudioKit/AudioKit.h"

namespace AudioKitTest
{
// A WAV file of `bytes` of sample data in the given format tag (1 integer PCM, 3 float) and bits.
std::vector<uint8_t> MakeWav(const void* data, size_t bytes, int tag, int bits, int channels, int rate);
// A WAV file of 16-bit integer or 32-bit float samples (interleaved).
std::vector<uint8_t> MakeWavFloat(const std::vector<float>& samples, int channels, int rate);
std::vector<uint8_t> MakeWavPcm16(const std::vector<int16_t>& samples, int channels, int rate);
// A sound made from WAV bytes in memory.
AudioKit::Result LoadSound(AudioKit::System* system, const std::vector<uint8_t>& bytes, AudioKit::Sound** sound,
                           unsigned mode = AudioKit::kModeDefault);
// Reads the float samples of a WAV file written by the WAV writer output.
bool ReadWavFloatFile(const std::string& path, std::vector<float>& samples, int& channels, int& rate);

// Measurements shared by the kit's and the engine's audio tests.
// A sine of `frames` samples at `rate`.
std::vector<float> SineWave(double frequency, size_t frames, int rate, float amplitude = 0.5f);
// The decay time below the HF reference of an impulse response: its energy decay curve
// (backward-integrated square, low-passed at 500 Hz), fitted between -5 and -25 dB and extended
// to 60 dB.
double ReverbDecayTime(const std::vector<float>& response, int rate);
// The gain of the two-pole (resonance Q) low-pass or high-pass filter at `frequency`: the
// analog prototype's at x = tan(pi f / rate) / tan(pi cutoff / rate).
double TwoPoleGain(bool highPass, double frequency, double cutoff, double q, int rate);

// A non-real-time system at the given rate, speaker mode and block length.
struct NrtSystem
{
    AudioKit::System* system = nullptr;
    AudioKit::Result Start(AudioKit::OutputType output, int rate, int speakerMode, unsigned blockLength,
                           const char* path = nullptr);
    ~NrtSystem();
};
} // namespace AudioKitTest
