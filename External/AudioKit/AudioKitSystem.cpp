// System: configuration before init, start and stop of the output, the frame update that
// reports ended channels, and the DSP clock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <samplerate.h>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Implements the System methods over one SystemData, which is the object behind each System
// pointer, with its lock guarding most shared state. Setters store configuration that init later
// turns into channel slots, a master group and a running output; settings that fix the mix layout
// are refused once initialized is set. The update method lets the output do its work, then
// recycles ended channels through ReportEndedChannels and raises the device-list callback. Units,
// groups, sounds and reverbs are owned by lists in SystemData and freed by close, which release
// runs first. Calls that wait on other threads or run user callbacks are made with the lock
// released.
SystemData& Data(System* system) { return *static_cast<SystemData*>(system); }

// Clears the pointer after deleting, so a second call on the same channel does nothing. Both close
// and ReportEndedChannels use it before the ChannelData is destroyed or overwritten, while the
// handle can still be reached.
void FreeChannelResampler(ChannelData& channel)
{
    if (channel.resampler != nullptr)
        src_delete(channel.resampler);
    channel.resampler = nullptr;
}

// Callers must hold the system lock, because this adds to the shared unit list. That list owns the
// unit from here on and close deletes it, so callers keep only plain pointers. The unit starts
// with no connections made here.
DSPData* NewUnit(SystemData& system, DSPData::Kind kind, const char* name)
{
    DSPData* unit = new DSPData();
    unit->system = &system;
    unit->kind = kind;
    unit->name = name;
    system.units.push_back(unit);
    SizeUnitBuffersLocked(*unit);
    return unit;
}
} // namespace

void DetachUnitLocked(DSPData& unit);

Result System_Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = new SystemData();
    return kOk;
}

// The order matters: close stops the output and frees what init and later calls made, and both
// calls still use the SystemData that is deleted last. The System pointer is invalid afterwards.
Result System::release()
{
    close();
    setRecordTestFile(nullptr);
    SystemData* data = &Data(this);
    delete data;
    return kOk;
}

// Stores only the request; init turns it into a real output. The range test relies on the order of
// the enum values, with the two values inside the range that cannot be chosen refused by name.
Result System::setOutput(OutputType output)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (s.initialized)
        return kErrInitialized;
    if (output < kOutputAutoDetect || output > kOutputSdl || output == kOutputWavWriter || output == kOutputUnknown)
        return kErrInvalidParam;
    s.outputType = output;
    return kOk;
}

Result System::getOutput(OutputType* output)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    // Before init this is the requested type, which may be auto-detect; after init it is the type
    // init settled on. After close it is the request again.
    if (output != nullptr)
        *output = s.initialized ? s.activeOutput : s.outputType;
    return kOk;
}

Result System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    SystemData& s = Data(this);
    OutputType type;
    {
        // Only the copy of the type is made under the lock, so counting devices does not hold up
        // other threads that need it.
        std::lock_guard guard(s.lock);
        type = s.outputType;
    }
    // Outputs without a device offer one driver, themselves; the device outputs as many as SDL2
    // finds.
    *count = type == kOutputAutoDetect || type == kOutputSdl ? CountSdlDevices() : 1;
    return kOk;
}

Result System::getDriverInfo(int id, char* name, int nameLength)
{
    if (id != 0 || name == nullptr || nameLength <= 0)
        return kErrInvalidParam;
    // Copies at most nameLength - 1 characters and ends the text by hand, since strncpy adds no
    // terminator when the source is cut. A nameLength of 4 gives "def", and 1 gives an empty
    // string.
    std::strncpy(name, "default", size_t(nameLength) - 1);
    name[nameLength - 1] = '\0';
    return kOk;
}

Result System::getDriver(int* driver)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (driver != nullptr)
        *driver = s.driver;
    return kOk;
}

// Before init this just records the choice. Once an output is running its Reopen is called after
// the lock is released, and its result becomes the result of this call.
Result System::setDriver(int driver)
{
    if (driver != 0)
        return kErrInvalidParam;
    SystemData& s = Data(this);
    KitOutput* output;
    {
        std::lock_guard guard(s.lock);
        s.driver = driver;
        output = s.initialized ? s.output.get() : nullptr;
    }
    // After init a device output opens the (new) default device.
    return output != nullptr ? output->Reopen() : kOk;
}

Result System::getDriverCaps(int id, unsigned* caps, int* minFrequency, int* maxFrequency, int* controlPanelSpeakerMode)
{
    if (id != 0)
        return kErrInvalidParam;
    if (caps != nullptr)
        *caps = 0;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (maxFrequency != nullptr)
        *maxFrequency = 192000;
    // Every output of this kit mixes for stereo unless told otherwise.
    if (controlPanelSpeakerMode != nullptr)
        *controlPanelSpeakerMode = kSpeakerModeStereo;
    return kOk;
}

Result System::setSpeakerMode(int mode)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (s.initialized)
        return kErrInitialized;
    if (mode == kSpeakerModeMatrix)
        return kErrUnsupported; // no matrix encoder in this kit
    if (mode < kSpeakerModeMono || mode > kSpeakerMode7Point1)
        return kErrInvalidParam;
    s.speakerMode = mode;
    // The channel count is derived here and must stay in step with the mode: init sizes the master
    // group's wave from it, and createDSPByType prepares effects with it.
    s.outputChannels = SpeakerModeChannels(mode);
    return kOk;
}

Result System::getSpeakerMode(int* mode)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (mode != nullptr)
        *mode = s.speakerMode;
    return kOk;
}

// Both values are checked before either is stored, so a refused call leaves the old pair whole.
// The length is in frames, as TakeNonRealTimeBlocksLocked divides owed frames by it.
Result System::setDSPBufferSize(unsigned length, int count)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (s.initialized)
        return kErrInitialized;
    if (length < 16 || length > 16384 || count < 2 || count > 64)
        return kErrInvalidParam;
    s.bufferLength = length;
    s.bufferCount = count;
    return kOk;
}

Result System::getDSPBufferSize(unsigned* length, int* count)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (length != nullptr)
        *length = s.bufferLength;
    if (count != nullptr)
        *count = s.bufferCount;
    return kOk;
}

// The unnamed third argument is ignored, because the output channel count comes from
// setSpeakerMode. Only float and 16-bit PCM pass, which is why getSoftwareFormat can report 32
// bits for whatever is not 16-bit.
Result System::setSoftwareFormat(int sampleRate, SoundFormat format, int, int maxInputChannels, int resampleMethod)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (s.initialized)
        return kErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000 || (format != kFormatPcmFloat && format != kFormatPcm16) ||
        maxInputChannels < 1 || maxInputChannels > 16)
        return kErrInvalidParam;
    s.sampleRate = sampleRate;
    s.format = format;
    s.maxInputChannels = maxInputChannels;
    s.resampler = resampleMethod;
    return kOk;
}

Result System::getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels, int* maxInputChannels,
                                 int* resampleMethod, int* bits)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (sampleRate != nullptr)
        *sampleRate = s.sampleRate;
    if (format != nullptr)
        *format = s.format;
    if (numOutputChannels != nullptr)
        *numOutputChannels = s.outputChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = s.maxInputChannels;
    if (resampleMethod != nullptr)
        *resampleMethod = s.resampler;
    if (bits != nullptr)
        *bits = s.format == kFormatPcm16 ? 16 : 32;
    return kOk;
}

Result System::setSoftwareChannels(int count)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (s.initialized)
        return kErrInitialized;
    if (count < 0 || count > 4096)
        return kErrInvalidParam;
    s.softwareChannels = count;
    return kOk;
}

// Unlike the mix settings, this is accepted after init as well. The unit argument is ignored and
// the size is stored as given.
Result System::setStreamBufferSize(unsigned size, TimeUnit)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    s.streamBufferSize = size;
    return kOk;
}

Result System::setFileSystem(FileOpenCallback* open, FileCloseCallback* close, FileReadCallback* read,
                             FileSeekCallback* seek, void*, void*, int)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    s.files = {open, close, read, seek};
    return kOk;
}

Result System::setCallback(SystemCallback* callback)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    s.callback = callback;
    return kOk;
}

Result System::set3DRolloffCallback(RolloffCallback* callback)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    s.rolloff = callback;
    return kOk;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    // A zero distance factor is refused while zero is allowed for the two scales. Nothing is
    // stored unless all three values pass.
    if (distanceFactor <= 0.0f || dopplerScale < 0.0f || rolloffScale < 0.0f)
        return kErrInvalidParam;
    s.dopplerScale = dopplerScale;
    s.distanceFactor = distanceFactor;
    s.rolloffScale = rolloffScale;
    return kOk;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (dopplerScale != nullptr)
        *dopplerScale = s.dopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = s.distanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = s.rolloffScale;
    return kOk;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    // The array order fixes the layout of s.listener: 0 position, 1 velocity, 2 forward, 3 up. A
    // null argument leaves that entry as it was, so a caller can move the listener without
    // restating its orientation.
    const Vector* given[4] = {position, velocity, forward, up};
    for (int i = 0; i < 4; ++i)
        if (given[i] != nullptr)
            s.listener[i] = *given[i];
    return kOk;
}

// Builds the whole mixing state under the lock before starting the output, since the output may
// begin mixing as soon as it starts. Arguments are checked first, so a refused call changes
// nothing.
Result System::init(int maxChannels, unsigned flags, void* extraDriverData)
{
    SystemData& s = Data(this);
    if (maxChannels < 1 || maxChannels > 4095)
        return kErrInvalidParam;
    // The kit has no network profiler: asking for one is a socket that cannot be opened.
    if (flags & kInitEnableProfile)
        return kErrNetSocket;
    std::unique_ptr<KitOutput> output;
    OutputType type;
    {
        std::lock_guard guard(s.lock);
        if (s.initialized)
            return kErrInitialized;
        type = s.outputType;
    }
    // Auto-detect is settled here, once per init: SDL when at least one device is found, otherwise
    // the silent output. The switch below therefore never sees auto-detect.
    if (type == kOutputAutoDetect)
        type = CountSdlDevices() > 0 ? kOutputSdl : kOutputNoSound;
    switch (type)
    {
        case kOutputNoSound: output = CreateNoSoundOutput(true); break;
        case kOutputNoSoundNrt: output = CreateNoSoundOutput(false); break;
        case kOutputWavWriterNrt: output = CreateWavWriterOutput(); break;
        case kOutputSdl: output = CreateSdlOutput(); break;
        default: return kErrInvalidParam;
    }
    {
        std::lock_guard guard(s.lock);
        s.channels.clear();
        // Each slot is allocated separately, so its address stays the same until close; channel
        // pointers are handed to callbacks and kept while the lock is released.
        for (int i = 0; i < maxChannels; ++i)
        {
            s.channels.push_back(std::make_unique<ChannelData>());
            s.channels.back()->system = &s;
        }
        s.master = new GroupData();
        s.master->system = &s;
        s.master->name = "ChannelGroup master";
        // With no effects added yet, one unit is both the head, where inputs arrive, and the top,
        // whose result leaves the group. The group also joins s.groups, so close frees it like the
        // others.
        s.master->head = s.master->top = NewUnit(s, DSPData::kGroupHead, "ChannelGroup master");
        s.master->head->group = s.master;
        s.groups.push_back(s.master);
        s.master->wave.Reset(s.outputChannels);
        s.master->waveWanted = true;
        s.SizeScratchLocked(1);
        s.activeOutput = type;
        // Set before the output starts, because close returns at once when this is false and would
        // then leave the state built above in place after a failed start.
        s.initialized = true;
    }
    // Called without the lock, which the mixer thread also takes. On failure close tears down the
    // state, and the output, still held by the local pointer, is destroyed on return.
    const Result started = output->Start(s, extraDriverData);
    if (started != kOk)
    {
        close();
        return started;
    }
    std::lock_guard guard(s.lock);
    // The output is published only after a successful start. Until then update and setDriver find
    // a null pointer and skip it.
    s.output = std::move(output);
    return kOk;
}

// Tears down in stages: threads that use the state are stopped first, with the lock free, and only
// then is the state deleted under it. Calling it again, or before init, succeeds and does nothing.
// Configuration such as rate, speaker mode and buffer size is kept, so init can follow.
Result System::close()
{
    SystemData& s = Data(this);
    std::unique_ptr<KitOutput> output;
    std::vector<uint32_t> closing;
    {
        std::lock_guard guard(s.lock);
        if (!s.initialized)
            return kOk;
        // Moving the output out under the lock leaves s.output null, so later calls no longer find
        // it while it is being stopped.
        output = std::move(s.output);
        StopCapturesOf(s, nullptr, closing);
    }
    if (output != nullptr)
        output->Stop(); // joins the mixer thread outside the lock it takes
    for (uint32_t device : closing)
        CloseSdlCapture(device); // waits for the capture callbacks, which take the lock
    std::vector<SoundData*> sounds;
    {
        std::lock_guard guard(s.lock);
        // Works on a copy of the list, because the joins below must run without the lock and the
        // list itself may only be read under it.
        sounds = s.sounds;
    }
    for (SoundData* sound : sounds)
        EndArrivingSound(*sound); // joins their decoding threads, which take the lock
    std::lock_guard guard(s.lock);
    s.captures.clear();
    if (s.recordTest != nullptr)
        s.recordTest->sound = nullptr; // its sound is freed below
    for (std::unique_ptr<ChannelData>& channel : s.channels)
        FreeChannelResampler(*channel);
    s.channels.clear();
    // The head units of groups are in this list too, since NewUnit registers each unit it makes,
    // so deleting the groups below leaves no unit behind.
    for (DSPData* unit : s.units)
        delete unit;
    s.units.clear();
    for (GroupData* group : s.groups)
        delete group;
    s.groups.clear();
    s.master = nullptr;
    for (SoundData* sound : s.sounds)
    {
        sound->pcm.buffer.Free();
        delete sound;
    }
    s.sounds.clear();
    for (ReverbData* reverb : s.reverbs)
        delete reverb;
    s.reverbs.clear();
    s.zoneReverb.reset();
    s.initialized = false;
    s.activeOutput = kOutputUnknown;
    s.clock = 0;
    s.deviceListChanged = false;
    s.nonRealTimePaced = false;
    s.nonRealTimeOwed = 0.0;
    return kOk;
}

Result System::update()
{
    SystemData& s = Data(this);
    KitOutput* output;
    {
        std::lock_guard guard(s.lock);
        if (!s.initialized)
            return kErrUninitialized;
        output = s.output.get();
    }
    if (output != nullptr)
        output->Update(s);
    // Runs after the output's Update, so channels that end while it mixes are reported within the
    // same call.
    s.ReportEndedChannels();
    SystemCallback* callback;
    {
        std::lock_guard guard(s.lock);
        callback = s.callback;
    }
    // The exchange reads and clears the flag in one step, so a change signalled by another thread
    // just afterwards is kept for the next update. It comes first in the condition, so the flag is
    // cleared even when no callback is set.
    if (s.deviceListChanged.exchange(false) && callback != nullptr)
        callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
    return kOk;
}

// Collects the ended channels under the lock, then handles them one by one, taking the lock again
// for each reset. This lets the end callback call methods that need the lock.
void SystemData::ReportEndedChannels()
{
    std::vector<ChannelData*> ended;
    {
        std::lock_guard guard(lock);
        for (std::unique_ptr<ChannelData>& channel : channels)
            if (channel->inUse && channel->ended)
                ended.push_back(channel.get());
    }
    for (ChannelData* channel : ended)
    {
        // The callback comes before the reset, so it still sees the channel as it was when it
        // ended.
        if (channel->callback != nullptr)
            channel->callback(channel, kChannelCallbackEnd, nullptr, nullptr);
        std::lock_guard guard(lock);
        if (channel->unit != nullptr)
            DetachUnitLocked(*channel->unit);
        FreeChannelResampler(*channel);
        // Breaks the link back from the played unit, which would otherwise go on pointing at a
        // slot that may soon play something else.
        if (channel->playedUnit != nullptr)
            channel->playedUnit->playedBy = nullptr;
        // Resets the slot to defaults but carries over its system and its unit, so the slot can be
        // reused without making a new unit. The resampler was freed above because this assignment
        // overwrites its pointer.
        ChannelData fresh;
        fresh.system = this;
        fresh.unit = channel->unit;
        *channel = fresh;
    }
}

Result System::setOutputFileLimit(uint64_t bytes)
{
    if (bytes > kMaxWavDataBytes)
        return kErrInvalidParam;
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    s.outputFileLimit = bytes;
    return kOk;
}

// Adds time for the non-real-time outputs to mix. The first successful call, even with 0 seconds,
// switches them from one block per take to paced mixing until close. The finite check keeps NaN
// and infinity out of the running total.
Result System::advanceNonRealTime(double seconds)
{
    SystemData& s = Data(this);
    if (!std::isfinite(seconds) || seconds < 0.0)
        return kErrInvalidParam;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    if (s.activeOutput != kOutputNoSoundNrt && s.activeOutput != kOutputWavWriterNrt)
        return kErrUnsupported;
    s.nonRealTimePaced = true;
    s.nonRealTimeOwed += seconds * double(s.sampleRate);
    return kOk;
}

// Returns how many whole blocks to mix now and keeps the remainder for later, so rounding loses no
// time. At 48000 Hz with 1024-frame blocks, 0.05 seconds owes 2400 frames: 2 blocks are returned
// and 352 frames stay owed. The result can be 0. The caller must hold the lock that guards the
// owed total.
uint64_t SystemData::TakeNonRealTimeBlocksLocked()
{
    if (!nonRealTimePaced)
        return 1;
    const uint64_t blocks = uint64_t(nonRealTimeOwed / double(bufferLength));
    nonRealTimeOwed -= double(blocks) * double(bufferLength);
    return blocks;
}

Result System::getDSPClock(unsigned* high, unsigned* low)
{
    // One atomic load supplies both halves, so they belong to the same moment even while the clock
    // advances. A clock of 4294967301 gives high 1 and low 5.
    const uint64_t clock = Data(this).clock.load();
    if (high != nullptr)
        *high = unsigned(clock >> 32);
    if (low != nullptr)
        *low = unsigned(clock);
    return kOk;
}

Result System::getChannelsPlaying(int* count)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    int playing = 0;
    // A channel that has ended still counts until update has reported it and reset its slot.
    for (std::unique_ptr<ChannelData>& channel : s.channels)
        playing += channel->inUse ? 1 : 0;
    if (count != nullptr)
        *count = playing;
    return kOk;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    SystemData& s = Data(this);
    if (group == nullptr)
        return kErrInvalidParam;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    GroupData* made = new GroupData();
    made->system = &s;
    made->name = name != nullptr ? name : "";
    made->head = made->top = NewUnit(s, DSPData::kGroupHead, made->name.c_str());
    made->head->group = made;
    s.groups.push_back(made);
    // A new group plays into the master group until it is added elsewhere.
    made->parent = s.master;
    // The link is recorded twice, as parent and child in the group tree and as output and input
    // between the units. Both sides of both links must change together whenever a group is moved.
    s.master->children.push_back(made);
    made->top->outputs.push_back(s.master->head);
    s.master->head->inputs.push_back(made->top);
    *group = made;
    return kOk;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    SystemData& s = Data(this);
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    if (group != nullptr)
        *group = s.master;
    return kOk;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    SystemData& s = Data(this);
    if (description == nullptr || dsp == nullptr)
        return kErrInvalidParam;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    // The extra byte stays zero, so the copied name is terminated even when all 32 characters of
    // the description are used.
    char name[33] = {};
    std::memcpy(name, description->name, 32);
    DSPData* unit = NewUnit(s, DSPData::kUnit, name);
    unit->read = description->read;
    unit->userData = description->userdata;
    *dsp = unit;
    return kOk;
}

Result System::createDSPByType(int type, DSP** dsp)
{
    SystemData& s = Data(this);
    if (dsp == nullptr)
        return kErrInvalidParam;
    // The effect is made before the lock is taken, so an unknown type is reported as unsupported
    // even before init. If the system turns out to be uninitialized, the unique_ptr frees the
    // effect.
    std::unique_ptr<BuiltinEffect> effect = CreateBuiltinEffect(type);
    if (effect == nullptr)
        return kErrUnsupported;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    // Prepared with the channel count and rate that stay fixed while the system is initialized,
    // and before the unit receives it, so the unit never holds an unprepared effect.
    effect->Prepare(s.outputChannels, s.sampleRate);
    DSPData* unit = NewUnit(s, DSPData::kUnit, "Built-in");
    unit->effect = std::move(effect);
    *dsp = unit;
    return kOk;
}

Result System::setUserData(void* userData)
{
    // Stored as an opaque pointer that close leaves alone, so it outlasts a close and a new init.
    Data(this).userData = userData;
    return kOk;
}

Result System::getUserData(void** userData)
{
    if (userData != nullptr)
        *userData = Data(this).userData;
    return kOk;
}
} // namespace AudioKit
