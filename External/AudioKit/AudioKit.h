#pragma once
// Our own audio kit: a software mixer with a graph of DSP units in float, sounds decoded from
// WAV (our own reader), Ogg Vorbis, MP3 and tracker modules, resampling through libsamplerate, a
// 64-bit DSP clock counted in output frames, and outputs to SDL2's audio device, to nothing
// ("no sound", real time or not) and to a WAV file (not real time: one block per update).
//
// Shape: a System owns every Sound, Channel, ChannelGroup and DSP it creates; each call returns
// a Result (0 is kOk). Channels come from a pool of virtual channels made at init and stay
// allocated until the system closes, so a stale Channel pointer answers kErrInvalidHandle
// rather than touching freed memory. One lock per system guards the graph; the mixer thread of a
// real-time output takes it for every block. Channel end callbacks run on the thread calling
// System::update or Channel::stop, never on the mixer thread.
#include <cstdint>

namespace AudioKit
{
enum Result : int
{
    kOk = 0,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEof = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInitialized = 31,
    kErrInternal = 33,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNetSocket = 51,
    kErrNotReady = 54,
    kErrOutputCreateBuffer = 57,
    kErrOutputFormat = 59,
    kErrOutputInit = 60,
    kErrUninitialized = 79,
    kErrUnsupported = 80,
};

// The text of a result, for logs ("Unknown error." for a code the kit does not give).
const char* ResultText(int result);

enum OutputType : int
{
    kOutputAutoDetect = 0,
    kOutputUnknown = 1,
    kOutputNoSound = 2,      // a mixer thread that runs at real-time pace and discards the mix
    kOutputWavWriter = 3,    // unused name kept free; the real-time WAV writer is not offered
    kOutputNoSoundNrt = 4,   // one block per System::update, discarded
    kOutputWavWriterNrt = 5, // one block per System::update, written to the file named at init
    kOutputSdl = 6,          // SDL2's default audio device, opened at run time
};

// Speaker modes: the output channel layout. Matrix (7) encodes surround into stereo, which this
// kit does not do: setSpeakerMode refuses it with kErrUnsupported.
// What a WAV file's 32-bit sizes can hold: the writer's largest and default limit.
const uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 58u;

enum SpeakerMode : int
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeMatrix = 7,
};
// Output channels of a speaker mode (0 for raw and unknown modes).
int SpeakerModeChannels(int mode);

enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPcm8 = 1,
    kFormatPcm16 = 2,
    kFormatPcm24 = 3,
    kFormatPcm32 = 4,
    kFormatPcmFloat = 5,
};

enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeMpeg = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeWav = 20,
    kSoundTypeTracker = 21,
};

enum TimeUnit : unsigned
{
    kTimeUnitMs = 1,
    kTimeUnitPcm = 2,
    kTimeUnitPcmBytes = 4,
    kTimeUnitRawBytes = 8,
};

enum OpenState : int
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

// Mode bits of sounds.
enum : unsigned
{
    kModeDefault = 0x0,
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeNonBlocking = 0x10000,
    kModeIgnoreTags = 0x2000000,
};

enum DelayType : int
{
    kDelayEndMs = 0,
    kDelayDspClockStart = 1,
    kDelayDspClockEnd = 2,
    kDelayDspClockPause = 3,
};

// Built-in DSP units (System::createDSPByType) and their parameters (DSP::setParameter):
// low-pass and high-pass: 0 cutoff in Hz (10 to 22000), 1 resonance Q (1 to 10), a two-pole
// filter; echo: 0 delay in ms (10 to 5000), 1 decay ratio per repeat, 2 unused, 3 dry mix, 4 wet
// mix; distortion: 0 level (0 to 1); chorus: 0 dry mix, 1 to 3 the three taps' wet mixes, 4 delay
// in ms, 5 rate in Hz, 6 depth (fraction of the delay); SFX reverb: 0 dry level, 1 room, 2 room
// HF (mB), 3 decay time in s, 4 decay HF ratio, 5 reflections level (mB), 6 reflections delay in
// s, 7 reverb level (mB), 8 reverb delay in s, 9 diffusion, 10 density (percent), 11 HF
// reference, 12 room LF (mB), 13 LF reference (Hz).
enum DSPType : int
{
    kDspTypeUnknown = 0,
    kDspTypeLowPass = 3,
    kDspTypeHighPass = 5,
    kDspTypeEcho = 6,
    kDspTypeDistortion = 8,
    kDspTypeChorus = 12,
    kDspTypeSfxReverb = 17,
};

enum : int
{
    kChannelFree = -1,
    kChannelReuse = -2,
};

enum : unsigned
{
    kInitNormal = 0x0,
    kInitEnableProfile = 0x20,
};

enum ChannelCallbackType : int
{
    kChannelCallbackEnd = 0,
};

enum SystemCallbackType : int
{
    kSystemCallbackDeviceListChanged = 0,
};

// Memory types handed to the allocation hooks.
enum : unsigned
{
    kMemoryNormal = 0x0,
    kMemoryStreamFile = 0x1,
    kMemoryStreamDecode = 0x2,
    kMemorySampleData = 0x4,
    kMemoryDspBuffer = 0x8,
};

class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class Reverb;

typedef void* MemoryAllocCallback(unsigned size, unsigned type);
typedef void* MemoryReallocCallback(void* pointer, unsigned size, unsigned type);
typedef void MemoryFreeCallback(void* pointer, unsigned type);
typedef Result FileOpenCallback(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
typedef Result FileCloseCallback(void* handle, void* userData);
typedef Result FileReadCallback(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
typedef Result FileSeekCallback(void* handle, unsigned position, void* userData);
typedef Result ChannelCallback(Channel* channel, ChannelCallbackType type, void* data1, void* data2);
typedef Result SystemCallback(System* system, SystemCallbackType type, void* data1, void* data2);
typedef Result PcmReadCallback(Sound* sound, void* data, unsigned byteLength);
// A user stream's reader is told where reading goes on before a jump: a seek, a loop back to the
// start, a new channel starting it from its start.
typedef Result PcmSetPositionCallback(Sound* sound, int subsound, unsigned position, TimeUnit unit);
// Called on the mixer thread for every 3D channel and block with the listener distance; its
// answer (0 to 1) replaces the kit's own logarithmic roll-off. Channel::getUserData may be called
// from it.
typedef float RolloffCallback(Channel* channel, float distance);

// The allocation hooks every later allocation of sample data and DSP buffers goes through
// (process-wide; null hooks restore malloc). Set before any system is created.
Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback* alloc, MemoryReallocCallback* realloc,
                         MemoryFreeCallback* free, unsigned typeMask);
Result Debug_SetLevel(unsigned level);
Result System_Create(System** system);

struct Vector
{
    float x, y, z;
};

// What createSound reads besides the name. Every field is optional (0).
struct CreateSoundExInfo
{
    int cbsize;           // the record's size, checked
    unsigned length;      // bytes of an in-memory sound or of a file's part; user sounds: bytes
    unsigned fileoffset;  // where the sound starts in its file
    int numchannels;      // user and raw sounds
    int defaultfrequency; // user and raw sounds
    SoundFormat format;   // user and raw sounds
    unsigned decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    PcmReadCallback* pcmreadcallback;
    SoundType suggestedsoundtype;
    FileOpenCallback* useropen;
    FileCloseCallback* userclose;
    FileReadCallback* userread;
    FileSeekCallback* userseek;
    void* userdata;
    PcmSetPositionCallback* pcmsetposcallback; // user streams
};

struct ReverbChannelProperties
{
    int direct;
    int room;
    unsigned flags;
    void* connectionPoint;
};

// A 3D reverb's properties (System::createReverb). Levels in millibels, times in seconds;
// the kit's SFX reverb reads room, room HF and LF, decay time and HF ratio, reflections with
// their delay, reverb with its delay, diffusion, density and the HF and LF references; the other
// fields are kept and given back.
struct ReverbProperties
{
    int instance;
    int environment;
    float envDiffusion;
    int room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay;
    float modulationTime, modulationDepth;
    float hfReference, lfReference;
    float diffusion, density;
    unsigned flags;
};

// Windows of the spectrum calls (Channel::getSpectrum, ChannelGroup::getSpectrum).
enum FFTWindow : int
{
    kFFTWindowRect = 0,
    kFFTWindowTriangle = 1,
    kFFTWindowHamming = 2,
    kFFTWindowHanning = 3,
    kFFTWindowBlackman = 4,
    kFFTWindowBlackmanHarris = 5,
};

// A DSP unit's process function: reads inChannels-wide frames, writes outChannels-wide frames.
struct DSPState
{
    DSP* instance;
    void* plugindata;
};
typedef Result DSPReadCallback(DSPState* state, float* inBuffer, float* outBuffer, unsigned length, int inChannels,
                               int outChannels);

struct DSPDescription
{
    char name[32];
    unsigned version;
    int channels; // 0: as its input
    DSPReadCallback* read;
    void* userdata;
};

class System
{
public:
    Result release();
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result getNumDrivers(int* count);
    Result getDriverInfo(int id, char* name, int nameLength);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverCaps(int id, unsigned* caps, int* minFrequency, int* maxFrequency, int* controlPanelSpeakerMode);
    Result setSpeakerMode(int mode);
    Result getSpeakerMode(int* mode);
    Result setDSPBufferSize(unsigned length, int count);
    Result getDSPBufferSize(unsigned* length, int* count);
    Result setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels, int maxInputChannels,
                             int resampleMethod);
    Result getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels, int* maxInputChannels,
                             int* resampleMethod, int* bits);
    Result setSoftwareChannels(int count);
    Result setStreamBufferSize(unsigned size, TimeUnit unit);
    Result setFileSystem(FileOpenCallback* open, FileCloseCallback* close, FileReadCallback* read,
                         FileSeekCallback* seek, void* asyncRead, void* asyncCancel, int blockAlign);
    Result setCallback(SystemCallback* callback);
    Result set3DRolloffCallback(RolloffCallback* callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward,
                                   const Vector* up);
    // The most sample bytes the WAV writer writes (whole frames; beyond them the mix goes on
    // unwritten). At most, and by default, what a WAV file's 32-bit sizes can hold. Read by init.
    Result setOutputFileLimit(uint64_t bytes);
    // extraDriverData: the WAV file's path for kOutputWavWriterNrt.
    Result init(int maxChannels, unsigned flags, void* extraDriverData);
    Result close();
    Result update();
    // Non-real-time outputs: from the first call on, each update mixes the whole blocks that the
    // spans given so far add up to (none, one or several) instead of one block, so that the mix
    // keeps the caller's time; a part of a block waits for later spans. Real-time outputs keep
    // their own time: kErrUnsupported.
    Result advanceNonRealTime(double seconds);
    Result getDSPClock(unsigned* high, unsigned* low);
    Result getChannelsPlaying(int* count);
    Result createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound);
    Result createStream(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound);
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    // Recording drivers. The kit opens no capture device itself; the test capture device, set
    // with the path of a WAV file (null removes it), is driver 0 ("Test capture (<file name>)"):
    // as the mixer mixes, it writes the file's samples (looping) into the recording sound at
    // that sound's rate. Its caps are 0x10 (16-bit) and the file's rate.
    Result setRecordTestFile(const char* wavPath);
    Result getRecordNumDrivers(int* count);
    Result getRecordDriverInfo(int id, char* name, int nameLength);
    Result getRecordDriverCaps(int id, unsigned* caps, int* minFrequency, int* maxFrequency);
    // Records into a user sound (kModeOpenUser) from its start; without `loop` recording stops at
    // the sound's end.
    Result recordStart(int id, Sound* sound, bool loop);
    Result recordStop(int id);
    Result isRecording(int id, bool* recording);
    // The next frame recording writes into the sound.
    Result getRecordPosition(int id, unsigned* position);
    // A built-in unit (DSPType); kErrUnsupported for any other type.
    Result createDSPByType(int type, DSP** dsp);
    // Plays a unit's output on a free channel: the unit is pulled as the channel's source
    // (its inputs silent), at the output rate, looping until stopped.
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
    // A 3D reverb, active, with the reverb-off properties and no extent until it is given them.
    // Every block the listener's position weighs the active reverbs: 1 within a reverb's minimum
    // distance, falling linearly to 0 at its maximum. Their properties, averaged by weight, drive
    // one SFX reverb that every channel sends to (by its reverb properties' room level, in
    // millibels: 0 sends the channel as mixed, -10000 nothing); its output, scaled by the weights'
    // sum (at most 1), joins the master group's.
    Result createReverb(Reverb** reverb);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

protected:
    System() = default;
    ~System() = default;
};

class Sound
{
public:
    Result release();
    Result getLength(unsigned* length, TimeUnit unit);
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving, bool* diskBusy);
    Result getNumSubSounds(int* count);
    Result getSubSound(int index, Sound** subSound);
    Result setMode(unsigned mode);
    Result getMode(unsigned* mode);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    // The sample data in the sound's own format, `length` bytes from `offset` (at most the
    // sound's size each): a window past the end wraps, its second part being the sound's start.
    // Not for streams (kErrUnsupported).
    Result lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned len1, unsigned len2);

protected:
    Sound() = default;
    ~Sound() = default;
};

class Channel
{
public:
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result setMode(unsigned mode);
    Result setPosition(unsigned position, TimeUnit unit);
    Result getPosition(unsigned* position, TimeUnit unit);
    Result setDelay(DelayType type, unsigned high, unsigned low);
    Result getDelay(DelayType type, unsigned* high, unsigned* low);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    // 3D channels (a sound or channel mode with kMode3D): the listener-relative distance gives
    // the roll-off gain (the system's roll-off callback, else min / max(distance, min)), the
    // listener-relative side the pan, and the speeds along the line between them the Doppler
    // shift (speed of sound 340 units per second); the pan level blends that with the 2D volume
    // and pan (1 fully 3D), the spread (degrees) narrows the 3D pan (180 and more: centred).
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DConeOrientation(Vector* orientation);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DDopplerLevel(float level);
    Result set3DMinMaxDistance(float minimum, float maximum);
    Result set3DPanLevel(float level);
    Result set3DSpread(float angle);
    Result isPlaying(bool* playing);
    // The last `count` frames the channel added to its group (after gains), of output channel
    // `channelOffset`; zeros before the channel's first block.
    Result getWaveData(float* data, int count, int channelOffset);
    // The magnitude spectrum of the last 2 x `count` frames the channel added (output channel
    // `channelOffset`), through the window (FFTWindow): `count` bins from 0 Hz up to half the
    // output rate, bin k centred on k x rate / (2 x count), scaled so that a sine of amplitude A
    // on a bin reads A. `count` is a power of two from 64 to 8192, else kErrInvalidParam.
    Result getSpectrum(float* spectrum, int count, int channelOffset, int window);
    Result setCallback(ChannelCallback* callback);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result getCurrentSound(Sound** sound);

protected:
    Channel() = default;
    ~Channel() = default;
};

class ChannelGroup
{
public:
    Result release();
    Result addGroup(ChannelGroup* group);
    Result getParentGroup(ChannelGroup** group);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setPaused(bool paused);
    Result setMute(bool mute);
    Result stop();
    // Adds the unit on top of the group's chain: it processes what the group mixed before.
    Result addDSP(DSP* dsp, void* connection);
    // The group's head unit: what its channels and child groups connect into.
    Result getDSPHead(DSP** dsp);
    Result getName(char* name, int length);
    Result getNumChannels(int* count);
    // The group's channels and child groups by index, in the order they joined it.
    Result getChannel(int index, Channel** channel);
    Result getNumGroups(int* count);
    Result getGroup(int index, ChannelGroup** group);
    // A playback-rate factor for every channel below the group (nested groups multiply).
    // A gain beside the volume for what the channels below the group send to the 3D reverbs
    // (0 or more, 1 at first): the mixer's faders scale the sends with it, not the direct sound.
    Result setSecondaryGain(float gain);
    Result getSecondaryGain(float* gain);
    Result setPitch(float pitch);
    Result getPitch(float* pitch);
    // An inactive group gives silence and processes nothing below it (its channels still
    // advance as the clock does not: they are simply not pulled). Groups start active.
    Result setActive(bool active);
    Result getActive(bool* active);
    // What the group gave its parent (the master group: the whole output), as Channel's calls.
    // The master group keeps its output always; another group from its first such call on
    // (zeros before).
    Result getWaveData(float* data, int count, int channelOffset);
    Result getSpectrum(float* spectrum, int count, int channelOffset, int window);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    Result release();
    Result addInput(DSP* input, void* connection);
    Result disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of its chain: whatever read it reads its inputs instead.
    Result remove();
    Result getNumInputs(int* count);
    Result getNumOutputs(int* count);
    Result getInput(int index, DSP** input, void* connection);
    Result getOutput(int index, DSP** output, void* connection);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    // What the unit passes on: its output (processed, or its input when bypassed) times `wet`,
    // plus its input times `dry` (a parallel dry path). 1 and 0 at creation.
    Result setMix(float wet, float dry);
    Result getMix(float* wet, float* dry);
    Result setActive(bool active);
    Result getInfo(char* name, unsigned* version, int* channels, int* configWidth, int* configHeight);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    // Parameters of built-in units (DSPType); others answer kErrInvalidParam.
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value);

protected:
    DSP() = default;
    ~DSP() = default;
};

// A 3D reverb zone of the kit (System::createReverb); released with its system's close.
class Reverb
{
public:
    Result release();
    // The centre and the two radii (minimum at most maximum, both at least 0).
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

protected:
    Reverb() = default;
    ~Reverb() = default;
};
} // namespace AudioKit
