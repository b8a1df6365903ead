/*
 * Gives the audio tests both ends of an offline render and the mathematics to judge it. Samples
 * are wrapped as WAV bytes by MakeWav and handed to the kit by LoadSound; NrtSystem owns the
 * system that mixes them, and ReadWavFloatFile fetches what the writer output stored. The two WAV
 * layouts differ: MakeWav puts samples after a 44-byte header, while the reader expects them at
 * byte 58, so it does not read MakeWav's files. SineWave supplies test input, and ReverbDecayTime
 * and TwoPoleGain supply measured and expected values.
 */
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AudioKitTest
{
namespace
{
// Writes the low byte first, as WAV requires, whatever the host's byte order; bits above the lower
// 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> MakeWav(const void* data, size_t bytes, int tag, int bits, int channels, int rate)
{
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes: 44 header bytes minus 8 is 36, plus the
    // data.
    Put32(out, uint32_t(36 + bytes));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, uint32_t(tag));
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    // Bytes per second, then bytes per frame: mono float at 48000 gives 192000 and 4.
    Put32(out, uint32_t(rate * channels * bits / 8));
    Put16(out, uint32_t(channels * bits / 8));
    Put16(out, uint32_t(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, uint32_t(bytes));
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + bytes);
    return out;
}

std::vector<uint8_t> MakeWavFloat(const std::vector<float>& samples, int channels, int rate)
{
    return MakeWav(samples.data(), samples.size() * 4, 3, 32, channels, rate);
}

std::vector<uint8_t> MakeWavPcm16(const std::vector<int16_t>& samples, int channels, int rate)
{
    return MakeWav(samples.data(), samples.size() * 2, 1, 16, channels, rate);
}

AudioKit::Result LoadSound(AudioKit::System* system, const std::vector<uint8_t>& bytes, AudioKit::Sound** sound,
                           unsigned mode)
{
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    // The memory block carries no length of its own, so the size has to be passed here. With
    // kModeOpenMemory the name argument is the address of the bytes, not a path.
    info.length = unsigned(bytes.size());
    return system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | AudioKit::kModeOpenMemory, &info,
                               sound);
}

bool ReadWavFloatFile(const std::string& path, std::vector<float>& samples, int& channels, int& rate)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    // Anything shorter than the fixed 58-byte header is refused with the outputs untouched. This
    // also keeps the subtraction below from wrapping.
    if (bytes.size() < 58)
        return false;
    channels = bytes[22] | (bytes[23] << 8);
    // The top byte is widened to unsigned first, because shifting it as an int could reach the
    // sign bit.
    rate = int(bytes[24] | (bytes[25] << 8) | (bytes[26] << 16) | (uint32_t(bytes[27]) << 24));
    uint32_t dataBytes;
    std::memcpy(&dataBytes, bytes.data() + 54, 4);
    if (dataBytes > bytes.size() - 58)
        return false;
    samples.resize(dataBytes / 4);
    std::memcpy(samples.data(), bytes.data() + 58, samples.size() * 4);
    return true;
}

// Output, speaker mode, buffer size and format are set before init, which starts the system with
// them. Only init's result is returned. Call it once per object, since a second call would
// overwrite the only pointer to the first system.
AudioKit::Result NrtSystem::Start(AudioKit::OutputType output, int rate, int speakerMode, unsigned blockLength,
                                  const char* path)
{
    AudioKit::System_Create(&system);
    system->setOutput(output);
    system->setSpeakerMode(speakerMode);
    system->setDSPBufferSize(blockLength, 4);
    system->setSoftwareFormat(rate, AudioKit::kFormatPcmFloat, 0, 8, 0);
    return system->init(64, AudioKit::kInitNormal, const_cast<char*>(path));
}

NrtSystem::~NrtSystem()
{
    if (system != nullptr)
        system->release();
}

std::vector<float> SineWave(double frequency, size_t frames, int rate, float amplitude)
{
    const double pi = 3.14159265358979323846;
    std::vector<float> samples(frames);
    // The phase is computed afresh from the index, so rounding does not build up. A whole number
    // of cycles, such as 1000 Hz over one second, loops without a jump.
    for (size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * float(std::sin(2.0 * pi * frequency * double(i) / rate));
    return samples;
}

double ReverbDecayTime(const std::vector<float>& response, int rate)
{
    const double pi = 3.14159265358979323846;
    std::vector<double> low(response.size(), 0.0);
    const double a = std::exp(-2.0 * pi * 500.0 / rate);
    for (size_t i = 0; i < response.size(); ++i)
        low[i] = (1.0 - a) * double(response[i]) + a * (i > 0 ? low[i - 1] : 0.0);
    std::vector<double> energy(low.size() + 1, 0.0);
    // Summing from the end gives the energy still to come at each sample; the extra zero element
    // serves the last one.
    for (size_t i = low.size(); i-- > 0;)
        energy[i] = energy[i + 1] + low[i] * low[i];
    size_t at5 = 0, at25 = 0;
    for (size_t i = 0; i < low.size() && at25 == 0; ++i)
    {
        // Relative to the total energy, so the curve starts at 0 dB. A silent response gives NaN,
        // which passes neither test, and the result is 0.
        const double db = 10.0 * std::log10(energy[i] / energy[0]);
        if (at5 == 0 && db <= -5.0)
            at5 = i;
        if (db <= -25.0)
            at25 = i;
    }
    // The fall from -5 to -25 dB covers 20 dB, a third of 60: 24000 frames at 48000 give 1.5 s.
    return at25 > at5 ? 3.0 * double(at25 - at5) / rate : 0.0;
}

double TwoPoleGain(bool highPass, double frequency, double cutoff, double q, int rate)
{
    const double pi = 3.14159265358979323846;
    // At the cutoff x is 1 and either filter's gain equals q.
    const double x = std::tan(pi * frequency / rate) / std::tan(pi * cutoff / rate);
    const double lowPass = 1.0 / std::sqrt((1 - x * x) * (1 - x * x) + (x / q) * (x / q));
    return highPass ? x * x * lowPass : lowPass;
}
} // namespace AudioKitTest
