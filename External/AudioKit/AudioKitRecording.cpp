// Recording: the test capture device, driver 0 when a WAV file is set, writes the file's samples
// into a recording sound as the mixer mixes blocks. The kit opens no capture device of its own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
SystemData& Recorder(System* system) { return *static_cast<SystemData*>(system); }

// The test device, when the id names it; the caller holds the lock.
RecordTestDevice* DeviceLocked(SystemData& s, int id)
{
    return id == 0 && s.recordTest != nullptr ? s.recordTest.get() : nullptr;
}
} // namespace

void WriteFrames(PcmData& pcm, uint64_t frame, uint64_t frames, const float* in)
{
    const size_t count = size_t(frames) * size_t(pcm.channels);
    uint8_t* p = pcm.buffer.bytes + size_t(frame) * size_t(pcm.channels) * size_t(BytesPerSample(pcm.format));
    for (size_t i = 0; i < count; ++i)
    {
        const float v = std::clamp(in[i], -1.0f, 1.0f);
        switch (pcm.format)
        {
            case kFormatPcmFloat: std::memcpy(p + 4 * i, &v, 4); break;
            case kFormatPcm8: p[i] = uint8_t(int8_t(v * 127.0f)); break;
            case kFormatPcm16:
            {
                const int16_t s = int16_t(v * 32767.0f);
                p[2 * i] = uint8_t(s & 0xFF);
                p[2 * i + 1] = uint8_t((s >> 8) & 0xFF);
                break;
            }
            case kFormatPcm24:
            {
                const int32_t s = int32_t(v * 8388607.0f);
                p[3 * i] = uint8_t(s & 0xFF);
                p[3 * i + 1] = uint8_t((s >> 8) & 0xFF);
                p[3 * i + 2] = uint8_t((s >> 16) & 0xFF);
                break;
            }
            case kFormatPcm32:
            {
                const int32_t s = int32_t(double(v) * 2147483647.0);
                std::memcpy(p + 4 * i, &s, 4);
                break;
            }
            default: break;
        }
    }
}

void RecordTestDevice::Advance(unsigned outputFrames, int outputRate)
{
    if (sound == nullptr || outputRate <= 0 || input.frames == 0)
        return;
    PcmData& target = sound->pcm;
    // Exact: the remainder of output frames times the sound's rate carries to the next block.
    owed += uint64_t(outputFrames) * uint64_t(target.rate);
    uint64_t due = owed / uint64_t(outputRate);
    owed %= uint64_t(outputRate);
    std::vector<float> in(size_t(input.channels)), out(size_t(target.channels));
    while (due-- > 0 && sound != nullptr)
    {
        if (position >= target.frames)
        {
            if (!loop)
            {
                sound = nullptr;
                break;
            }
            position = 0;
        }
        ReadFrames(input, inputAt, 1, in.data());
        inputAt = (inputAt + 1) % input.frames;
        // Channel c of the sound takes the input's channel c, or its last one.
        for (int c = 0; c < target.channels; ++c)
            out[size_t(c)] = in[size_t(std::min(c, input.channels - 1))];
        WriteFrames(target, position++, 1, out.data());
    }
}

Result System::setRecordTestFile(const char* wavPath)
{
    SystemData& s = Recorder(this);
    std::unique_ptr<RecordTestDevice> device;
    if (wavPath != nullptr)
    {
        FILE* file = std::fopen(wavPath, "rb");
        if (file == nullptr)
            return kErrFileNotFound;
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
        device = std::make_unique<RecordTestDevice>();
        const Result result = DecodeWav(bytes.data(), bytes.size(), device->input);
        if (result != kOk)
            return result;
        const char* slash = std::strrchr(wavPath, '/');
        device->name = std::string("Test capture (") + (slash != nullptr ? slash + 1 : wavPath) + ")";
    }
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.recordTest != nullptr)
        s.recordTest->input.buffer.Free();
    s.recordTest = std::move(device);
    return kOk;
}

Result System::getRecordNumDrivers(int* count)
{
    SystemData& s = Recorder(this);
    if (count == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(s.lock);
    *count = s.recordTest != nullptr ? 1 : 0;
    return kOk;
}

Result System::getRecordDriverInfo(int id, char* name, int nameLength)
{
    SystemData& s = Recorder(this);
    std::lock_guard<std::mutex> guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    if (device == nullptr || name == nullptr || nameLength <= 0)
        return kErrInvalidParam;
    std::snprintf(name, size_t(nameLength), "%s", device->name.c_str());
    return kOk;
}

Result System::getRecordDriverCaps(int id, unsigned* caps, int* minFrequency, int* maxFrequency)
{
    SystemData& s = Recorder(this);
    std::lock_guard<std::mutex> guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    if (device == nullptr)
        return kErrInvalidParam;
    if (caps != nullptr)
        *caps = 0x10;
    if (minFrequency != nullptr)
        *minFrequency = device->input.rate;
    if (maxFrequency != nullptr)
        *maxFrequency = device->input.rate;
    return kOk;
}

Result System::recordStart(int id, Sound* sound, bool loop)
{
    SystemData& s = Recorder(this);
    std::lock_guard<std::mutex> guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    SoundData* target = static_cast<SoundData*>(sound);
    if (device == nullptr || target == nullptr || (target->mode & kModeOpenUser) == 0 || target->pcm.frames == 0)
        return kErrInvalidParam;
    device->sound = target;
    device->loop = loop;
    device->position = 0;
    device->owed = 0;
    return kOk;
}

Result System::recordStop(int id)
{
    SystemData& s = Recorder(this);
    std::lock_guard<std::mutex> guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    if (device == nullptr)
        return kErrInvalidParam;
    device->sound = nullptr;
    return kOk;
}

Result System::isRecording(int id, bool* recording)
{
    SystemData& s = Recorder(this);
    std::lock_guard<std::mutex> guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    if (device == nullptr || recording == nullptr)
        return kErrInvalidParam;
    *recording = device->sound != nullptr;
    return kOk;
}

Result System::getRecordPosition(int id, unsigned* position)
{
    SystemData& s = Recorder(this);
    std::lock_guard<std::mutex> guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    if (device == nullptr || position == nullptr)
        return kErrInvalidParam;
    *position = unsigned(device->position);
    return kOk;
}
} // namespace AudioKit
