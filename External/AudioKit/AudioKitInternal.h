#pragma once
// The kit's objects behind the public shells, shared by its sources. Everything reachable from a
// SystemData is guarded by its mutex, except the clock, which the mixer writes and anyone reads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "External/AudioKit/AudioKit.h"

typedef struct SRC_STATE_tag SRC_STATE;

namespace AudioKit
{
struct SystemData;
struct SoundData;
struct FileHooks;
struct GroupData;
struct ChannelData;
struct DSPData;
struct KitOutput;

// The system's lock. The thread mixing a block holds it from before the block to after it, and
// what the mix calls on that thread (user units, stream readers, the roll-off callback) may call
// back into the kit: there locking and unlocking pass through, the lock being held already.
// Such calls may read and set values; releasing or disconnecting what the mix is walking is theirs
// to avoid.
class SystemMutex
{
public:
    void lock();
    void unlock();

private:
    std::mutex m_Mutex;
};

// Sample memory through the allocation hooks (kMemorySampleData).
struct SampleBuffer
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
    bool Allocate(size_t byteCount);
    void Free();
};

// The most channels a sound has (the decoders and user sounds refuse more).
const int kMaxSoundChannels = 32;

// Grows a buffer to at least `samples` (set-up only: the mixer never grows its buffers).
inline void SizeAtLeast(std::vector<float>& buffer, size_t samples)
{
    if (buffer.size() < samples)
        buffer.resize(samples);
}

// Decoded sound data: frames of `channels` samples in `format`.
struct PcmData
{
    SampleBuffer buffer;
    SoundFormat format = kFormatNone;
    SoundType type = kSoundTypeUnknown;
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0;
};
int BytesPerSample(SoundFormat format);
// Converts `frames` frames from `frame` on into floats (channels interleaved).
void ReadFrames(const PcmData& pcm, uint64_t frame, uint64_t frames, float* out);

// A user stream (kModeOpenUser with kModeCreateStream): its reader is asked for frames as a
// channel plays it, on the thread mixing the block, and told of every jump first. One channel
// reads a stream at a time: playing it again takes it from the channel that had it.
struct StreamReader
{
    PcmReadCallback* read = nullptr;
    PcmSetPositionCallback* setPosition = nullptr;
    uint64_t at = 0;                // the frame the reader gives next
    ChannelData* reading = nullptr; // the channel playing the stream
};

// A stream whose file arrives while it plays (a download), decoded on a thread of its own; see
// AudioKitArrivingSound.cpp. Made by createSound, ended and freed by the sound's release.
struct ArrivingStream;
// Whether channels playing the sound must wait for more of it rather than end or loop: its file
// is still arriving. The caller holds the system's lock.
bool StillArriving(const SoundData& sound);

struct SoundData : Sound
{
    SystemData* system = nullptr;
    // Decoded sounds: every frame. A user stream: `frames` is its length, and the buffer holds
    // one piece the reader fills at a time (sized when it is made: mixing allocates nothing).
    PcmData pcm;
    unsigned mode = 0;
    void* userData = nullptr;
    OpenState openState = kOpenStateReady;
    std::unique_ptr<StreamReader> stream; // user streams only
    ArrivingStream* arriving = nullptr;   // streams of an arriving file only (owned)
};
// Makes the sound of a stream opened through the create-info's own file hooks: the decoding
// thread starts, and the call returns once it has decoded every byte present (kErrNotReady when
// those do not hold the sound's header yet: nothing is kept).
Result StartArrivingSound(SoundData& sound, const FileHooks& hooks, const char* name);
// Ends the decoding thread and closes the file (the caller does not hold the system's lock);
// nothing for other sounds.
void EndArrivingSound(SoundData& sound);
// Frames of a user stream from frame `at` on, through its reader (told of the jump first when
// `at` is not where it stopped). A reader that fails gives silence.
void ReadStreamFrames(SoundData& sound, uint64_t at, size_t frames, float* out);

// A built-in unit's processing: parameters and the state it keeps between blocks. Prepare sizes
// the state for the system's format before the unit first mixes; afterwards neither a parameter
// nor a block at that format allocates on the mixing thread (a delay that changes length is sized
// again by SetParameter, on the caller's thread).
struct BuiltinEffect
{
    virtual ~BuiltinEffect() = default;
    virtual int ParameterCount() const = 0;
    virtual void SetParameter(int index, float value) = 0;
    virtual float GetParameter(int index) const = 0;
    virtual void Prepare(int /*channels*/, int /*rate*/) {}
    // `frames` interleaved frames of `channels` at `rate` from `in` to `out` (never the same).
    virtual void Process(const float* in, float* out, size_t frames, int channels, int rate) = 0;
};
// Null for a type the kit does not build.
std::unique_ptr<BuiltinEffect> CreateBuiltinEffect(int type);

// A unit of the mixing graph. It renders at most once a block, whatever number of outputs read
// it, so its state (an effect's delay line, a channel's position) moves on once; the outputs all
// read that block's result. Its buffers are sized when it is made or connected, never while
// mixing.
struct DSPData : DSP
{
    enum Kind
    {
        kUnit,      // a user unit with a read callback (or none: passes its input on)
        kGroupHead, // a channel group's head
        kVoice,     // one channel's samples
    };
    SystemData* system = nullptr;
    Kind kind = kUnit;
    std::string name;
    std::vector<DSPData*> inputs;
    std::vector<DSPData*> outputs;
    DSPReadCallback* read = nullptr;
    void* userData = nullptr;
    bool bypass = false;
    bool active = true;
    float wetMix = 1.0f; // setMix
    float dryMix = 0.0f;
    GroupData* group = nullptr;            // kGroupHead
    ChannelData* channel = nullptr;        // kVoice
    std::vector<float> mixBuffer;          // what the unit mixes from its inputs
    std::vector<float> outBuffer;          // what its callback writes
    std::vector<float> blendBuffer;        // wet and dry paths summed (setMix)
    std::unique_ptr<BuiltinEffect> effect; // built-in units
    ChannelData* playedBy = nullptr;       // the channel that plays this unit (playDSP)
    uint64_t renderedBlock = 0;            // the block (SystemData::blockSerial) `rendered` is of
    float* rendered = nullptr;             // what the unit gave its outputs in that block
};
// Sizes the buffers the mixer writes for the unit: a unit's three, a group head's mix buffer, and
// a voice's mix buffer once it feeds more than one output (with one, it mixes straight into its
// reader's). The caller holds the lock.
void SizeUnitBuffersLocked(DSPData& unit);

// The last frames something mixed, a ring of outputChannels-wide frames (enough for the largest
// spectrum: 16384 frames).
struct WaveRing
{
    std::vector<float> frames;
    size_t at = 0;
    // Sizes the ring for `width`-wide frames, all zero: done when a channel starts and when a
    // group's ring is first wanted, so that recording never allocates. A ring not sized for the
    // width records nothing.
    void Reset(int width);
    void Record(const float* added, size_t count, int width);
    // The ring's room for the next frames, to be written in place of Record: at most `count`
    // frames up to the ring's end (their number in `piece`), which count as recorded. Null when
    // the ring is not sized for `width`.
    float* Claim(size_t count, int width, size_t& piece);
    // The last `count` frames of output channel `channel`, oldest first; zeros before the first.
    void Read(float* out, size_t count, int channel, int width) const;
};
// The magnitude spectrum of `2 x count` samples (count a power of two) through a window.
void MagnitudeSpectrum(const float* samples, int count, int window, float* out);
bool IsSpectrumSize(int count);

struct GroupData : ChannelGroup
{
    SystemData* system = nullptr;
    std::string name;
    GroupData* parent = nullptr;
    std::vector<GroupData*> children;
    DSPData* head = nullptr;
    DSPData* top = nullptr; // head, or the last unit added on top of it
    float volume = 1.0f;
    float pitch = 1.0f;
    float secondaryGain = 1.0f; // scales the reverb sends of the channels below
    bool mute = false;
    bool paused = false;
    bool active = true;      // inactive: silent, nothing below it pulled
    WaveRing wave;           // what the group gave its parent
    bool waveWanted = false; // kept from the first wave or spectrum query on (the master: always)
};

struct ChannelData : Channel
{
    SystemData* system = nullptr;
    bool inUse = false;
    bool ended = false; // the mixer reached the end; update reports it
    SoundData* sound = nullptr;
    GroupData* group = nullptr;
    DSPData* unit = nullptr;
    double position = 0.0; // frames into the sound
    float frequency = 0.0f;
    float volume = 1.0f;
    float pan = 0.0f;
    bool paused = false;
    bool mute = false;
    bool loop = false;
    int priority = 128;
    unsigned delayHigh[4] = {};
    unsigned delayLow[4] = {};
    ReverbChannelProperties reverb = {};
    ChannelCallback* callback = nullptr;
    void* userData = nullptr;
    SRC_STATE* resampler = nullptr; // made when the channel starts a sound, for its channel count
    DSPData* playedUnit = nullptr;  // playDSP: the unit pulled in place of a sound
    // 3D state (used while is3D).
    bool is3D = false;
    Vector position3D = {}, velocity3D = {};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float panLevel = 1.0f, dopplerLevel = 1.0f, spread = 0.0f;
    WaveRing wave; // the last frames the channel mixed (after gains)
    uint64_t DelayClock(DelayType type) const { return (uint64_t(delayHigh[type]) << 32) | delayLow[type]; }
};

struct FileHooks
{
    FileOpenCallback* open = nullptr;
    FileCloseCallback* close = nullptr;
    FileReadCallback* read = nullptr;
    FileSeekCallback* seek = nullptr;
};

// The test capture device: a decoded WAV file written into a recording sound as blocks mix.
struct RecordTestDevice
{
    std::string name;
    PcmData input;
    uint64_t inputAt = 0;       // next input frame
    SoundData* sound = nullptr; // recording into, or null
    bool loop = false;
    uint64_t position = 0; // next frame of the sound
    uint64_t owed = 0;     // output frames x the sound's rate not yet recorded
    void Advance(unsigned outputFrames, int outputRate);
};
// Writes `frames` frames of float samples into the sound data at `frame` in its own format.
void WriteFrames(PcmData& pcm, uint64_t frame, uint64_t frames, const float* in);

// A recording from one of SDL2's capture devices: the device's callback thread writes what it
// captured into the sound (under the system's lock) until the sound is full (or forever, looping).
struct CaptureRecording
{
    SoundData* sound = nullptr; // recording into, or null once it ended
    bool loop = false;
    uint64_t position = 0; // next frame of the sound
    uint32_t device = 0;   // SDL2's device id (0: closed)
    // Takes `frames` interleaved float frames of the sound's channel count.
    void Write(const float* frames, size_t count);
};
// SDL2's capture devices by name (none without SDL2 or a device).
std::vector<std::string> ListSdlCaptureDevices();
// Opens the named capture device at the recording sound's rate and channel count in float
// samples; its callback writes into `recording`, taking `lock`. 0 when it cannot be opened.
uint32_t OpenSdlCapture(const std::string& name, CaptureRecording& recording, SystemMutex& lock);
// Closes the device (waits for its callback; the caller must not hold the system's lock).
void CloseSdlCapture(uint32_t device);
// Ends the recordings into `sound` (every recording when null); their open devices are added to
// `closing` for the caller to close after it lets go of the lock. The caller holds the lock.
void StopCapturesOf(SystemData& system, const SoundData* sound, std::vector<uint32_t>& closing);

struct ReverbData : Reverb
{
    SystemData* system = nullptr;
    Vector position = {0, 0, 0};
    float minDistance = 0.0f, maxDistance = 0.0f;
    ReverbProperties properties = {};
    bool active = true;
    void* userData = nullptr;
};
// The reverb-off properties a new reverb starts with.
ReverbProperties ReverbOffProperties();

struct SystemData : System
{
    SystemMutex lock;
    std::atomic<uint64_t> clock{0};
    uint64_t blockSerial = 0; // blocks mixed since the system was made (units note theirs)
    OutputType outputType = kOutputAutoDetect;
    OutputType activeOutput = kOutputUnknown;
    std::unique_ptr<KitOutput> output;
    bool initialized = false;
    int driver = 0;
    int speakerMode = kSpeakerModeStereo;
    int outputChannels = 2;
    unsigned bufferLength = 1024;
    int bufferCount = 4;
    int sampleRate = 48000;
    SoundFormat format = kFormatPcmFloat;
    int maxInputChannels = 6;
    int resampler = 1;
    int softwareChannels = 64;
    unsigned streamBufferSize = 16384;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Vector listener[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}}; // position, velocity, forward, up
    FileHooks files;
    SystemCallback* callback = nullptr;
    RolloffCallback* rolloff = nullptr;
    void* userData = nullptr;
    GroupData* master = nullptr;
    std::vector<std::unique_ptr<ChannelData>> channels;
    std::vector<GroupData*> groups;
    std::vector<DSPData*> units;
    std::vector<SoundData*> sounds;
    // The mixer's scratch, sized at init for the block (and by each new sound for its channel
    // count): mixing never grows them.
    std::vector<float> resampleScratch;
    std::vector<float> sourceScratch;
    std::vector<float> channelScratch;
    std::unique_ptr<RecordTestDevice> recordTest;
    std::vector<ReverbData*> reverbs;
    // SDL2's capture devices as record drivers (after the test device, when one is set): their
    // names as listed by the last driver count, and the recordings, by driver.
    std::vector<std::string> captureNames;
    std::vector<std::unique_ptr<CaptureRecording>> captures;
    // The 3D reverbs' mix: what channels send this block, the SFX reverb it goes through, its
    // output; `reverbSending` while some reverb is active (channels add to the send only then).
    bool reverbSending = false;
    // The send and the output are sized at init, the reverb with the first zone.
    std::vector<float> reverbSend;
    std::vector<float> reverbWet;
    std::unique_ptr<BuiltinEffect> zoneReverb;

    uint64_t outputFileLimit = kMaxWavDataBytes; // setOutputFileLimit
    // Set by an output when the device went away or the list of devices changed; the next update
    // raises the system callback with kSystemCallbackDeviceListChanged.
    std::atomic<bool> deviceListChanged{false};
    // Non-real-time pacing (advanceNonRealTime): once paced, an update mixes the whole blocks of
    // the frames owed.
    bool nonRealTimePaced = false;
    double nonRealTimeOwed = 0.0; // frames at the output rate
    // The blocks the next non-real-time update mixes: one when unpaced. The caller holds the lock.
    uint64_t TakeNonRealTimeBlocksLocked();

    // Sizes the mixer's scratch for a block of sounds of `sourceChannels` channels. The caller
    // holds the lock.
    void SizeScratchLocked(int sourceChannels);
    // Mixes one block of bufferLength frames into `out` (outputChannels wide) and advances the
    // clock. The caller holds the lock.
    void MixBlockLocked(float* out);
    // 3D reverbs: before a block, clears the send when a reverb is active; after it, adds the
    // blended reverb of the send to `out`. The caller holds the lock.
    void BeginReverbBlockLocked();
    void FinishReverbBlockLocked(float* out);
    // Adds a channel's own frames (from frame `offset` of the block) to the reverb send by its reverb level and its
    // groups' gains.
    void SendToReverbLocked(const ChannelData& channel, const float* frames, size_t count, size_t offset);
    // The thread mixing a block (its callbacks may call back into the kit without the lock).
    static bool IsMixingThread();
    // Ends channels the mixer finished and calls their callbacks outside the lock.
    void ReportEndedChannels();
};

// An output: where mixed blocks go and who drives the mixing.
struct KitOutput
{
    virtual ~KitOutput() = default;
    virtual Result Start(SystemData& system, void* extraDriverData) = 0;
    virtual void Stop() = 0;
    // Non-real-time outputs mix one block here, on the caller's thread.
    virtual void Update(SystemData&) {}
    // Device outputs open the default device again (setDriver after init); the caller does not
    // hold the system's lock.
    virtual Result Reopen() { return kOk; }
};
std::unique_ptr<KitOutput> CreateNoSoundOutput(bool realTime);
std::unique_ptr<KitOutput> CreateWavWriterOutput();
std::unique_ptr<KitOutput> CreateSdlOutput();
// Audio devices SDL2 finds (0 without SDL2 or a device).
int CountSdlDevices();

// The bytes a decoder reads, in order. Read gives fewer bytes than asked only at the end of the
// file (a reader over an arriving file waits for them instead); ReadSome gives what it can at once,
// so that a decoder hands on what arrived before it waits for more.
struct ByteReader
{
    virtual ~ByteReader() = default;
    virtual size_t Read(void* out, size_t size) = 0;
    // Up to `size` bytes, without waiting for more once some are read: 0 only at the end.
    virtual size_t ReadSome(void* out, size_t size) { return Read(out, size); }
    // Moves to `position`; false when the reader cannot go there.
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    // The file's size, when every byte is known from the start (a file in memory).
    virtual bool KnownSize(uint64_t& size) const = 0;
};

// A file in memory.
class MemoryByteReader : public ByteReader
{
public:
    MemoryByteReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    size_t Read(void* out, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t Tell() const override { return m_At; }
    bool KnownSize(uint64_t& size) const override
    {
        size = m_Size;
        return true;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
};

// Where a decoder puts its frames: the sound's data, grown as frames come. With the system's lock
// given, the frames count grows and the buffer moves under it, so that the mixer may play the
// frames already written while more are decoded (only the writer writes past them).
class PcmWriter
{
public:
    PcmWriter(PcmData& pcm, SystemMutex* lock) : m_Pcm(pcm), m_Lock(lock) {}
    // The sound's shape, before the first frames: kErrFormat for a channel count or rate the kit
    // does not play.
    Result Begin(SoundFormat format, int channels, int rate, SoundType type);
    bool HasBegun() const { return m_FrameBytes != 0; }
    // Room for `frames` frames at once (a hint: the writer grows as needed).
    void Reserve(uint64_t frames);
    // The most decoded bytes the file can justify (MaxDecodedBytes of what was read).
    void SetLimit(size_t bytes) { m_Limit = bytes; }
    // Appends `count` frames in the sound's format: kErrMemory past the limit or out of memory.
    Result Append(const void* frames, size_t count);
    uint64_t Frames() const { return m_Frames; }
    // Fits the buffer to the frames written.
    Result Finish();

private:
    Result Resize(size_t bytes);
    PcmData& m_Pcm;
    SystemMutex* m_Lock;
    size_t m_FrameBytes = 0;
    uint64_t m_Frames = 0;
    size_t m_Limit = SIZE_MAX;
};

// Decoders reading through a reader into a writer. WAV and Ogg Vorbis read their file in order,
// so they also decode a file that is still arriving; a file cut short ends where its bytes end.
// Each checks what it can of the file's size when the reader knows it.
Result DecodeWav(ByteReader& in, PcmWriter& out);
Result DecodeOggVorbis(ByteReader& in, PcmWriter& out);

// Decodes a whole sound from memory. The result owns its samples; errors are kit results
// (kErrFormat for an unknown or malformed header, kErrFileBad for a body that does not match it,
// kErrUnsupported for a known container with an encoding the kit does not read, kErrMemory when
// the decoded size is more than the file can justify).
Result DecodeSound(const uint8_t* bytes, size_t size, SoundType suggested, PcmData& out);
Result DecodeWav(const uint8_t* bytes, size_t size, PcmData& out);
Result DecodeOggVorbis(const uint8_t* bytes, size_t size, PcmData& out);
Result DecodeMpeg(const uint8_t* bytes, size_t size, PcmData& out);
Result DecodeTracker(const uint8_t* bytes, size_t size, PcmData& out);
// Largest decoded size in bytes a compressed file of `size` bytes may claim.
size_t MaxDecodedBytes(size_t size);
// Largest decoded size in bytes of a tracker module: its song plays for `seconds` (as the module
// library finds by playing its patterns through), decoded at `rate` into `channels`, plus one
// second; within the 1 GB ceiling. A module's size says nothing of its length: a few kilobytes
// of patterns and samples may play for minutes.
size_t MaxTrackerDecodedBytes(double seconds, int rate, int channels);

// Writes a float WAV header for `frames` frames.
void WriteWavHeader(uint8_t header[58], int channels, int rate, uint64_t frames);

void* KitAlloc(size_t size, unsigned type);
void KitFree(void* pointer, unsigned type);
} // namespace AudioKit
