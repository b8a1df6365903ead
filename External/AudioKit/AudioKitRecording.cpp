// Recording drivers: the test capture device, driver 0 when a WAV file is set, writes the file's
// samples into a recording sound as the mixer mixes blocks; SDL2's capture devices follow it,
// each writing what it captures from its own callback thread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// The downcast is unchecked: a System that reaches these methods must really be a SystemData.
SystemData& Recorder(System* system) { return *static_cast<SystemData*>(system); }

// The test device, when the id names it; the caller holds the lock.
RecordTestDevice* DeviceLocked(SystemData& s, int id)
{
    // Only id 0 can name the test device; with no test file set, id 0 falls through to SDL2's
    // first capture device.
    return id == 0 && s.recordTest != nullptr ? s.recordTest.get() : nullptr;
}

// The index among SDL2's capture devices that a driver id names, or -1; the caller holds the lock.
int CaptureIndexLocked(SystemData& s, int id)
{
    // The test device shifts SDL2's ids up by one: with it set, id 1 gives index 0 and id 0 gives
    // -1; without it, id 0 gives index 0. Setting or clearing the test file therefore changes what
    // an id names.
    const int index = id - (s.recordTest != nullptr ? 1 : 0);
    return index >= 0 && index < int(s.captureNames.size()) ? index : -1;
}

// The caller holds the lock. Recordings are created on first use, one slot per name in
// captureNames, and null means the id names no capture device. They live on the heap because an
// open device's callback keeps a pointer to its recording, which growing the vector must not move.
CaptureRecording* CaptureLocked(SystemData& s, int id)
{
    const int index = CaptureIndexLocked(s, id);
    if (index < 0)
        return nullptr;
    if (s.captures.size() < s.captureNames.size())
        s.captures.resize(s.captureNames.size());
    if (s.captures[size_t(index)] == nullptr)
        s.captures[size_t(index)] = std::make_unique<CaptureRecording>();
    return s.captures[size_t(index)].get();
}
} // namespace

// Runs on the capture device's thread with the system's lock held. `frames` is interleaved in the
// sound's own channel count, and the input is split where the sound ends. With 1000 frames,
// position 900 and 256 arriving, 100 are written first; a loop then writes 156 from the start,
// while a single pass drops them.
void CaptureRecording::Write(const float* frames, size_t count)
{
    while (count > 0 && sound != nullptr)
    {
        PcmData& target = sound->pcm;
        if (position >= target.frames)
        {
            if (!loop)
            {
                // Only the sound is let go. The device stays open, since closing it waits for the
                // very callback this runs on.
                sound = nullptr;
                break;
            }
            position = 0;
        }
        const size_t n = size_t(std::min<uint64_t>(count, target.frames - position));
        WriteFrames(target, position, n, frames);
        position += n;
        frames += n * size_t(target.channels);
        count -= n;
    }
}

// The caller holds the lock; a null `sound` matches each capture. Device ids are handed back in
// `closing` rather than closed here, because closing waits for a callback that may itself be
// waiting for the lock. The test device is not touched.
void StopCapturesOf(SystemData& s, const SoundData* sound, std::vector<uint32_t>& closing)
{
    for (std::unique_ptr<CaptureRecording>& capture : s.captures)
        if (capture != nullptr && (sound == nullptr || capture->sound == sound))
        {
            capture->sound = nullptr;
            if (capture->device != 0)
                closing.push_back(capture->device);
            capture->device = 0;
        }
}

// Converts interleaved floats to the sound's format, starting at `frame`. Nothing is checked
// against the buffer, so callers keep frame + frames within pcm.frames.
void WriteFrames(PcmData& pcm, uint64_t frame, uint64_t frames, const float* in)
{
    const size_t count = size_t(frames) * size_t(pcm.channels);
    uint8_t* p = pcm.buffer.bytes + size_t(frame) * size_t(pcm.channels) * size_t(BytesPerSample(pcm.format));
    for (size_t i = 0; i < count; ++i)
    {
        // Clamping keeps the scaled values below within their integer types.
        const float v = std::clamp(in[i], -1.0f, 1.0f);
        switch (pcm.format)
        {
            case kFormatPcmFloat: std::memcpy(p + 4 * i, &v, 4); break;
            // Samples of 8 bits are signed: -0.5 scales to -63.5, is cut to -63 and stored as byte
            // 193.
            case kFormatPcm8: p[i] = uint8_t(int8_t(v * 127.0f)); break;
            case kFormatPcm16:
            {
                // The cast cuts toward zero and the low byte goes first: 0.5 becomes 16383, stored
                // as FF 3F. The lowest value written is -32767.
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
                // Scaled in double because a float cannot hold 2147483647: it would round up to
                // 2147483648, and a full-scale sample would overflow.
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
    // A zero rate or an empty input would otherwise lead to a division by zero below.
    if (sound == nullptr || outputRate <= 0 || input.frames == 0)
        return;
    PcmData& target = sound->pcm;
    // Exact: the remainder of output frames times the sound's rate carries to the next block.
    owed += uint64_t(outputFrames) * uint64_t(target.rate);
    // `owed` counts in units of 1/outputRate of a frame. For blocks of 1024 at 48000 and a sound
    // at 44100, the first block owes 45158400, giving 940 frames and 38400 left over; the next
    // reaches 45196800, giving 941 and 28800.
    uint64_t due = owed / uint64_t(outputRate);
    owed %= uint64_t(outputRate);
    float in[kMaxSoundChannels], out[kMaxSoundChannels];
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
        ReadFrames(input, inputAt, 1, in);
        // The input repeats whether or not the recording loops. One input frame is used per
        // recorded frame with no rate conversion, so pitch is kept only if the sound has the
        // file's rate.
        inputAt = (inputAt + 1) % input.frames;
        // Channel c of the sound takes the input's channel c, or its last one.
        for (int c = 0; c < target.channels; ++c)
            out[c] = in[std::min(c, input.channels - 1)];
        WriteFrames(target, position++, 1, out);
    }
}

// A null path removes the test device. The file is read and decoded before the lock is taken, so
// mixing is not held up, and a failure leaves the earlier device in place.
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
        // "/tmp/voice.wav" is listed as "Test capture (voice.wav)".
        const char* slash = std::strrchr(wavPath, '/');
        device->name = std::string("Test capture (") + (slash != nullptr ? slash + 1 : wavPath) + ")";
    }
    std::lock_guard guard(s.lock);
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
    // SDL2 is asked outside the lock; a list that changed while recording keeps the old one.
    std::vector<std::string> names = ListSdlCaptureDevices();
    std::lock_guard guard(s.lock);
    // An open device counts as recording even after its sound has filled up: its callback still
    // points at the CaptureRecording, which clearing the list would destroy.
    const bool recording = std::any_of(s.captures.begin(), s.captures.end(),
                                       [](const auto& capture) { return capture != nullptr && capture->device != 0; });
    if (!recording)
    {
        s.captureNames = std::move(names);
        // Recordings are matched to names by index, so they cannot outlive the old list.
        s.captures.clear();
    }
    *count = (s.recordTest != nullptr ? 1 : 0) + int(s.captureNames.size());
    return kOk;
}

Result System::getRecordDriverInfo(int id, char* name, int nameLength)
{
    SystemData& s = Recorder(this);
    std::lock_guard guard(s.lock);
    if (name == nullptr || nameLength <= 0)
        return kErrInvalidParam;
    if (RecordTestDevice* device = DeviceLocked(s, id))
    {
        // A name too long for the buffer is cut short and still terminated, with no error.
        std::snprintf(name, size_t(nameLength), "%s", device->name.c_str());
        return kOk;
    }
    const int capture = CaptureIndexLocked(s, id);
    if (capture < 0)
        return kErrInvalidParam;
    std::snprintf(name, size_t(nameLength), "%s", s.captureNames[size_t(capture)].c_str());
    return kOk;
}

Result System::getRecordDriverCaps(int id, unsigned* caps, int* minFrequency, int* maxFrequency)
{
    SystemData& s = Recorder(this);
    std::lock_guard guard(s.lock);
    RecordTestDevice* device = DeviceLocked(s, id);
    // SDL2 converts a capture device's own format and rate: float at any common rate.
    const bool capture = device == nullptr && CaptureIndexLocked(s, id) >= 0;
    if (device == nullptr && !capture)
        return kErrInvalidParam;
    if (caps != nullptr)
        *caps = capture ? 0x80 : 0x10;
    if (minFrequency != nullptr)
        *minFrequency = capture ? 8000 : device->input.rate;
    if (maxFrequency != nullptr)
        *maxFrequency = capture ? 48000 : device->input.rate;
    return kOk;
}

Result System::recordStart(int id, Sound* sound, bool loop)
{
    SystemData& s = Recorder(this);
    SoundData* target = static_cast<SoundData*>(sound);
    // A sound without frames must be refused: a looped Write would find no room even at position 0
    // and never end.
    if (target == nullptr || (target->mode & kModeOpenUser) == 0 || target->pcm.frames == 0)
        return kErrInvalidParam;
    std::string captureName;
    CaptureRecording* capture = nullptr;
    std::vector<uint32_t> closing;
    {
        std::lock_guard guard(s.lock);
        if (RecordTestDevice* device = DeviceLocked(s, id))
        {
            // The input position is not reset, so a new recording continues the file where the
            // last one left off.
            device->sound = target;
            device->loop = loop;
            device->position = 0;
            device->owed = 0;
            return kOk;
        }
        capture = CaptureLocked(s, id);
        if (capture == nullptr)
            return kErrInvalidParam;
        captureName = s.captureNames[size_t(CaptureIndexLocked(s, id))];
        if (capture->device != 0)
            closing.push_back(capture->device);
        // Cleared under the lock so that no other call closes the same device again.
        capture->device = 0;
        // Set before the device is opened: OpenSdlCapture takes the rate and channels from this
        // sound, and the callback may run before it returns.
        capture->sound = target;
        capture->loop = loop;
        capture->position = 0;
    }
    // Closed with the lock released, because SDL2 waits for a callback that takes it.
    for (uint32_t device : closing)
        CloseSdlCapture(device);
    const uint32_t device = OpenSdlCapture(captureName, *capture, s.lock);
    std::lock_guard guard(s.lock);
    if (device == 0)
    {
        // Undone so that isRecording does not report a capture that never opened.
        capture->sound = nullptr;
        return kErrOutputInit;
    }
    capture->device = device;
    return kOk;
}

Result System::recordStop(int id)
{
    SystemData& s = Recorder(this);
    uint32_t closing = 0;
    {
        std::lock_guard guard(s.lock);
        if (RecordTestDevice* device = DeviceLocked(s, id))
        {
            device->sound = nullptr;
            return kOk;
        }
        CaptureRecording* capture = CaptureLocked(s, id);
        if (capture == nullptr)
            return kErrInvalidParam;
        // A callback still waiting for the lock then finds no sound and writes nothing. The
        // position is kept and can still be read after the stop.
        capture->sound = nullptr;
        closing = capture->device;
        capture->device = 0;
    }
    CloseSdlCapture(closing); // outside the lock its callback takes
    return kOk;
}

// A single pass that has just filled its sound still reads as recording; the sound is let go when
// the next frame finds no room.
Result System::isRecording(int id, bool* recording)
{
    SystemData& s = Recorder(this);
    std::lock_guard guard(s.lock);
    if (recording == nullptr)
        return kErrInvalidParam;
    if (RecordTestDevice* device = DeviceLocked(s, id))
    {
        *recording = device->sound != nullptr;
        return kOk;
    }
    CaptureRecording* capture = CaptureLocked(s, id);
    if (capture == nullptr)
        return kErrInvalidParam;
    *recording = capture->sound != nullptr;
    return kOk;
}

// Counted in frames of the sound. It can equal the sound's length, since a loop goes back to 0
// only when the next frame is written.
Result System::getRecordPosition(int id, unsigned* position)
{
    SystemData& s = Recorder(this);
    std::lock_guard guard(s.lock);
    if (position == nullptr)
        return kErrInvalidParam;
    if (RecordTestDevice* device = DeviceLocked(s, id))
    {
        *position = unsigned(device->position);
        return kOk;
    }
    CaptureRecording* capture = CaptureLocked(s, id);
    if (capture == nullptr)
        return kErrInvalidParam;
    *position = unsigned(capture->position);
    return kOk;
}
} // namespace AudioKit
