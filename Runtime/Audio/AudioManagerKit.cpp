// The audio manager's kit: start-up (memory and file hooks, output, speaker mode, format, voice
// counts, the fixed tree of channel groups and the master unit that drives the clock record),
// restart on configuration changes and device changes, the script sample arrays, and shutdown.
//
// Threads: the memory hooks run on every kit thread and use only the engine's thread-safe
// allocator; the file hooks run on the threads that open sounds; the master unit's read callback
// runs on the mixer thread and only adds to the clock record's tick counter and copies samples;
// the system callback only sets flags that the next frame update acts on.
#include <cstdlib>
#include <cstring>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include <vector>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

using namespace AudioKit;

namespace
{
const char* const kManagerSource = "Runtime/Audio/AudioManager";

// One line of the player's log names where the mix goes, each time the kit starts.
void PrintAudioOutput(System& kit, const KavriStr& wavPath)
{
    OutputType output = kOutputUnknown;
    kit.getOutput(&output);
    int rate = 0;
    int channels = 0;
    kit.getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
    if (output == kOutputSdl)
        printf_console("Audio: the system's default sound device, %d Hz, %d channels\n", rate, channels);
    else if (output == kOutputWavWriterNrt)
        printf_console("Audio: the mix is written to \"%s\", %d Hz, %d channels\n", wavPath.c_str(), rate, channels);
    else
        printf_console("Audio: no sound device: silent\n");
}

// --- Memory hooks ---

MemLabelId LabelForKitMemory(unsigned type)
{
    // The low 16 bits pick the label and higher bits are ignored, so a type of 0x10004 is counted
    // as sample memory.
    switch (type & 0xFFFF)
    {
        case 1:
        case 2: return kMemAudioKitStream;
        case 4: return kMemAudioKitSample;
        case 8: return kMemAudioKitExtraDSP;
        default: return kMemAudioKit;
    }
}

void* KitMemoryAlloc(unsigned size, unsigned type)
{
    return KAVRI_MALLOC_ALIGNED_NULL(LabelForKitMemory(type), size, 16);
}

void* KitMemoryRealloc(void* pointer, unsigned size, unsigned type)
{
    return KAVRI_REALLOC_ALIGNED(LabelForKitMemory(type), pointer, size, 16);
}

// The label is worked out again from the type, so the kit has to free a block with a type that
// maps to the label it was allocated under.
void KitMemoryFree(void* pointer, unsigned type) { KAVRI_FREE(LabelForKitMemory(type), pointer); }

// --- File hooks: every named sound is read through the engine's file system ---

Result KitFileOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    // The accessor becomes the kit's file handle. It lives until KitFileClose deletes it, or is
    // deleted here when the open fails.
    FileAccessor* file = KAVRI_NEW(FileAccessor, kMemAudio)();
    if (file == nullptr)
        return kErrMemory;
    if (!file->Open(FileSystemEntry(PathToAbsolute(name)), kReadPermission))
    {
        KAVRI_DELETE(file, kMemAudio);
        return kErrFileNotFound;
    }
    // The kit takes sizes in 32 bits, so a larger file is reported as 4294967295 bytes instead of
    // a wrapped, much smaller number.
    const uint64_t size = file->Size();
    *fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(size);
    *handle = file;
    return kOk;
}

Result KitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return kErrFileBad;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    // The accessor is deleted even when closing fails; the failure is passed on in the result.
    const bool closed = file->Close();
    KAVRI_DELETE(file, kMemAudio);
    return closed ? kOk : kErrFileBad;
}

Result KitFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    if (handle == nullptr)
        return kErrInternal;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, &read))
        return kErrFileBad;
    *bytesRead = unsigned(read);
    // A short read still hands over what it got: with 4096 bytes asked for and 1000 left, the
    // count is 1000 and the result is end of file.
    return read == size ? kOk : kErrFileEof;
}

Result KitFileSeek(void* handle, unsigned position, void*)
{
    if (handle == nullptr)
        return kErrInternal;
    return static_cast<FileAccessor*>(handle)->Seek(int64_t(position), kBeginning) ? kOk : kErrFileBad;
}

// --- The system callback: the default device changed ---

Result KitSystemCallback(System* system, SystemCallbackType type, void*, void*)
{
    if (type != kSystemCallbackDeviceListChanged)
        return kOk;
    int drivers = 0;
    Result result = system->getNumDrivers(&drivers);
    // With no driver left there is nothing to select, so the manager is not told and the current
    // output stays as it is.
    if (result != kOk || drivers == 0)
        return result;
    result = system->setDriver(0);
    void* userData = nullptr;
    // The user data is the manager that InitAudioKit stored on the system. It learns of the change
    // whether or not the driver could be selected; a failed selection also asks for a reset.
    system->getUserData(&userData);
    if (AudioManager* manager = static_cast<AudioManager*>(userData))
        manager->OnDeviceListChanged(result != kOk);
    if (result != kOk)
        WarningString(Format("Default audio device was changed, but the audio system failed to initialize it (%s). "
                             "Attempting to reset sound system.",
                             AudioKit::ResultText(result)));
    return result;
}

// --- The master unit: counts the frames mixed into the clock record ---

Result MasterDSPRead(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    // The length is in frames, so a block of 1024 adds 1024 whatever the channel count. Relaxed
    // order is enough because the counter publishes no other data.
    __atomic_fetch_add(&GetAudioClockRecord().dspTick, uint64_t(length), __ATOMIC_RELAXED);
    // The unit passes the sound through unchanged: 1024 stereo frames are 1024 * 2 * 4 = 8192
    // bytes.
    std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return kOk;
}

int ParseDebugLevel()
{
    const KavriStr value = GetFirstValueForARGV("fmoddebuglevel");
    // A missing option gives level 0, and so does text that does not start with a number, since
    // atoi returns 0 for it.
    return value.empty() ? 0 : std::atoi(value.c_str());
}
} // namespace

// Turns a kit result into true or false, so that start-up steps can be chained with || and stop at
// the first failure. A failure is logged and also kept in m_LastErrorString and
// m_LastKitErrorResult; a later success does not clear them.
bool AudioManager::ValidateKitResult(int result, const char* message)
{
    if (result == kOk)
        return true;
    m_LastErrorString = AudioKit::ResultText(result);
    m_LastKitErrorResult = result;
    ErrorString(Format("%s%s", message, m_LastErrorString.c_str()));
    return false;
}

// Runs inside the kit's callback, so it leaves the work to Update, which resets the system if
// asked and then tells the scripts. Tearing the kit down here would close it while it is still
// making the call.
void AudioManager::OnDeviceListChanged(bool selectFailed)
{
    m_ConfigurationChangePending = true;
    m_DeviceWasChanged = true;
    if (selectFailed)
        m_ResetRequested = true;
}

// Starts the kit, both the first time and again from ResetSystem. A false return can leave the
// start half done, with the system created and some groups made; CloseAudioKit copes with that
// because it checks the groups and the sound manager for null.
bool AudioManager::InitAudioKit()
{
    Debug_SetLevel(unsigned(ParseDebugLevel()));
    // CloseAudioKit closes the system but keeps the object, so a restart skips this block and
    // reuses the hooks and user data set here.
    if (m_KitSystem == nullptr)
    {
        // The memory hooks go in before the system is created, so that the system's own memory
        // already comes from them.
        Memory_Initialize(nullptr, 0, &KitMemoryAlloc, &KitMemoryRealloc, &KitMemoryFree, 0xFFFFFFFFu);
        if (!ValidateKitResult(System_Create(&m_KitSystem), "The audio kit failed to initialize ... "))
            return false;
        m_KitSystem->setFileSystem(&KitFileOpen, &KitFileClose, &KitFileRead, &KitFileSeek, nullptr, nullptr, -1);
        m_KitSystem->setUserData(this);
    }
    if (!InitSystem())
        return false;
    // These steps come after InitSystem and are repeated on each restart. The master group fetched
    // last is the root for the units and groups attached below.
    if (!ValidateKitResult(m_KitSystem->setStreamBufferSize(64000, kTimeUnitRawBytes),
                           "The audio kit failed to initialize ... ") ||
        !ValidateKitResult(m_KitSystem->setCallback(&KitSystemCallback),
                           "The audio kit failed to setup system callbacks ... ") ||
        !ValidateKitResult(m_KitSystem->set3DRolloffCallback(&AudioSourceRolloffCallback),
                           "The audio kit failed to setup channel callbacks ... ") ||
        !ValidateKitResult(m_KitSystem->getMasterChannelGroup(&m_ChannelGroup_KitMaster),
                           "The audio kit failed to setup channel groups ... "))
        return false;

    // The rate and starting tick are written before the master unit is attached, so the unit's
    // additions carry on from the kit's own clock. Attached first, it could count blocks that this
    // store would then overwrite.
    AudioClockRecord& record = GetAudioClockRecord();
    int rate = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    record.sampleRate = uint32_t(rate);
    __atomic_store_n(&record.dspTick, GetDSPClock(), __ATOMIC_RELAXED);
    DSPDescription description = {};
    std::strncpy(description.name, "MasterDSP", sizeof(description.name) - 1);
    description.read = &MasterDSPRead;
    description.userdata = &record;
    DSP* masterDSP = nullptr;
    // A failure here does not stop the start: sound still plays, but this unit then adds nothing
    // to the clock record.
    if (m_KitSystem->createDSP(&description, &masterDSP) == kOk)
        CHECK_AUDIO_KIT_ERROR(m_ChannelGroup_KitMaster->addDSP(masterDSP, nullptr), kManagerSource,
                              "m_ChannelGroup_KitMaster->addDSP(masterDSP, NULL)");

    struct NamedGroup
    {
        const char* name;
        ChannelGroup** group;
    };
    const NamedGroup groups[] = {{"FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume},
                                 {"FX_UseVol", &m_ChannelGroup_FX_UseVolume},
                                 {"NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume},
                                 {"NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume}};
    // The table holds the addresses of the member pointers, so each created group lands directly
    // in its member.
    for (const NamedGroup& named : groups)
        if (!ValidateKitResult(m_KitSystem->createChannelGroup(named.name, named.group),
                               "The audio kit failed to setup channel groups ... "))
            return false;
    // Builds two branches under the master group, one for sounds with effects and one for those
    // without. In each, the UseVol group hangs below the IgnoreVol group, so a volume set on the
    // inner group leaves sounds placed directly in the outer one alone.
    if (!ValidateKitResult(m_ChannelGroup_KitMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume),
                           "The audio kit failed to setup channel groups ... ") ||
        !ValidateKitResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume),
                           "The audio kit failed to setup channel groups ... ") ||
        !ValidateKitResult(m_ChannelGroup_KitMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume),
                           "The audio kit failed to setup channel groups ... ") ||
        !ValidateKitResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume),
                           "The audio kit failed to setup channel groups ... "))
        return false;
    RerouteReverbDSP();
    ActivateConfiguration();
    // The sound manager works on the started system, so it is made last; CloseAudioKit deletes it
    // before closing the kit.
    m_SoundManager = KAVRI_NEW_ALIGNED(SoundManager, kMemAudio, 16)(m_KitSystem);
    return true;
}

// Copies the wanted settings to the active ones. The two sets are separate so that
// GetConfiguration can report what the kit was started with, while new settings wait for a
// restart.
void AudioManager::ActivateConfiguration()
{
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
}

// Opens the output in a fixed order: output type, driver, speaker mode, block length, sample
// format and voice count, then init, which takes them all into use. Most steps end the start when
// they fail; the speaker mode, sample rate and profiler each have a fallback first.
bool AudioManager::InitSystem()
{
    // The option "audio-output-wav <file>" records the mix instead of playing it.
    const KavriStr wavPath = GetFirstValueForARGV(kAudioOutputWavOption);
    m_Capturing = !wavPath.empty();
    if (m_Capturing)
    {
        // The writer is chosen before the drivers are counted and queried below, so those answers
        // are for the capture output and not for a sound card.
        m_KitSystem->setOutput(kOutputWavWriterNrt);
        PrepareCapture();
    }
    // The option "audio-record-test-wav <file>" gives the microphone a test capture device that
    // plays the file as its input.
    const KavriStr recordPath = GetFirstValueForARGV(kAudioRecordTestWavOption);
    if (!recordPath.empty())
        ValidateKitResult(m_KitSystem->setRecordTestFile(recordPath.c_str()),
                          "The test capture device could not read its WAV file");
    int drivers = 0;
    if (!ValidateKitResult(m_KitSystem->getNumDrivers(&drivers), "The audio kit failed to get number of drivers ... "))
        return false;
    // A machine without a sound device gets the silent output, so the game still runs with a
    // working audio system.
    if (drivers == 0 && !ValidateKitResult(m_KitSystem->setOutput(kOutputNoSound),
                                           "The audio kit failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    m_KitSystem->getDriver(&driver);
    unsigned caps = 0;
    int driverSpeakerMode = 0;
    if (!ValidateKitResult(m_KitSystem->getDriverCaps(driver, &caps, nullptr, nullptr, &driverSpeakerMode),
                           "The audio kit failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = int32_t(caps);
    m_DriverSpeakerMode = driverSpeakerMode;

    ActivateConfiguration();
    // Modes are compared as numbers: a driver whose mode is below the project's gets its own mode,
    // while the matrix mode is left as the project set it.
    if (m_DriverSpeakerMode < m_DefaultSpeakerMode && m_DefaultSpeakerMode != kSpeakerModeMatrix)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;
    unsigned flags = HasARGV("fmodprofiler") ? kInitEnableProfile : kInitNormal;

    Result result = m_KitSystem->setSpeakerMode(m_ActiveSpeakerMode);
    if (result != kOk)
    {
        WarningString("The audio kit could not set speaker mode to the one specified in the project settings. Falling "
                      "back to stereo.");
        result = m_KitSystem->setSpeakerMode(kSpeakerModeStereo);
    }
    if (!ValidateKitResult(result, "The audio kit failed to set speaker mode ... "))
        return false;

    // A block length of 0 keeps the kit's own. Otherwise the current length and count are read
    // first, so that the count can be handed back unchanged with the new length.
    if (m_DSPBufferSize != 0)
    {
        unsigned length = 0;
        int count = 0;
        if (!ValidateKitResult(m_KitSystem->getDSPBufferSize(&length, &count),
                               "The audio kit failed to get DSP Buffer size ... ") ||
            !ValidateKitResult(m_KitSystem->setDSPBufferSize(unsigned(m_DSPBufferSize), count),
                               "The audio kit failed to set DSP Buffer size ... "))
            return false;
    }
    int rate = 0;
    SoundFormat format = kFormatNone;
    int resampler = 0;
    // The kit's current format is read so that the call below changes the rate but passes the
    // sample format and resampler back as they were.
    if (!ValidateKitResult(m_KitSystem->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr),
                           "The audio kit failed to get driver capabilities ... "))
        return false;
    // A project rate of 0 means the kit's own rate: with the kit at 48000, a setting of 0 asks for
    // 48000 and a setting of 22050 asks for 22050.
    result =
        m_KitSystem->setSoftwareFormat(m_ActiveSampleRate != 0 ? m_ActiveSampleRate : rate, format, 0, 8, resampler);
    // A rate the kit rejects is not fatal; the format is set once more with the rate the kit
    // reported itself.
    if (result == kErrInvalidParam)
        result = m_KitSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!ValidateKitResult(result, "The audio kit failed to get driver capabilities ... "))
        return false;
    // Two voice counts are in play: this one limits the voices really mixed, while init below
    // takes the larger pool of virtual voices. With 32 and 512, up to 512 can play and 32 of them
    // are heard.
    m_KitSystem->setSoftwareChannels(m_RealVoiceCount);

    // The driver data carries the capture's file name. It points into wavPath, which therefore has
    // to stay alive across both init calls.
    void* driverData = wavPath.empty() ? nullptr : const_cast<char*>(wavPath.c_str());
    result = m_KitSystem->init(m_VirtualVoiceCount, flags, driverData);
    // The profiler needs a network socket. When that cannot be opened, the kit starts again
    // without profiling, so a busy port does not cost the game its sound.
    if (result == kErrNetSocket)
    {
        flags &= ~unsigned(kInitEnableProfile);
        result = m_KitSystem->init(m_VirtualVoiceCount, flags, driverData);
    }
    // This result gets a message of its own because the player can cure it in the system's sound
    // settings.
    if (result == kErrOutputFormat)
    {
        ValidateKitResult(
            result, "The audio kit failed to initialize. This may be because your sound card is configured to give "
                    "applications exclusive access, thus preventing Kavri from using this device. You can "
                    "change this in Control Panel > Audio Devices and Sound Themes > Playback Device > "
                    "Properties > Options ... ");
        return false;
    }
    if (!ValidateKitResult(result, "The audio kit failed to initialize ... "))
        return false;
    PrintAudioOutput(*m_KitSystem, wavPath);
    // Read from the final flags, so it is false when the profiler was asked for but had to be
    // dropped.
    m_ProfilerEnabled = (flags & kInitEnableProfile) != 0;
    return true;
}

// Moves the kit's reverb units from beside the master group to a point below it, so that their
// output passes through the master group's chain, including the units added there. The connections
// are found by walking the graph, and an unexpected shape ends the walk with the graph unchanged.
void AudioManager::RerouteReverbDSP()
{
    m_KitSystem->update();
    DSP* dspMaster = nullptr;
    if (CHECK_AUDIO_KIT_ERROR(m_ChannelGroup_KitMaster->getDSPHead(&dspMaster), kManagerSource,
                              "m_ChannelGroup_KitMaster->getDSPHead(&dspMaster)") != kOk ||
        dspMaster == nullptr)
        return;
    DSP* dspMasterParent = nullptr;
    int outputs = 0;
    dspMaster->getNumOutputs(&outputs);
    // The unit that the master's head feeds is where the reverbs are looked for; without an output
    // there is no such unit.
    if (outputs == 0 || CHECK_AUDIO_KIT_ERROR(dspMaster->getOutput(0, &dspMasterParent, nullptr), kManagerSource,
                                              "dspMaster->getOutput(0, &dspMasterParent, NULL)") != kOk)
        return;
    DSP* dspTarget = nullptr;
    // The target lies two steps below the head: the first call gives the head's first input, and
    // the second replaces it with that unit's own first input.
    if (CHECK_AUDIO_KIT_ERROR(dspMaster->getInput(0, &dspTarget, nullptr), kManagerSource,
                              "dspMaster->getInput(0, &dspTarget, NULL)") != kOk ||
        CHECK_AUDIO_KIT_ERROR(dspTarget->getInput(0, &dspTarget, nullptr), kManagerSource,
                              "dspTarget->getInput(0, &dspTarget, NULL)") != kOk)
        return;
    int numInputs = 0;
    CHECK_AUDIO_KIT_ERROR(dspMasterParent->getNumInputs(&numInputs), kManagerSource,
                          "dspMasterParent->getNumInputs(&numInputs)");
    for (int n = 0; n < numInputs; ++n)
    {
        DSP* dspToBeRerouted = nullptr;
        CHECK_AUDIO_KIT_ERROR(dspMasterParent->getInput(n, &dspToBeRerouted, nullptr), kManagerSource,
                              "dspMasterParent->getInput(n, &dspToBeRerouted, NULL)");
        // A failed read leaves the pointer null, and the loop goes on with the next input.
        if (dspToBeRerouted == nullptr)
            continue;
        char namebuf[32] = {};
        CHECK_AUDIO_KIT_ERROR(dspToBeRerouted->getInfo(namebuf, nullptr, nullptr, nullptr, nullptr), kManagerSource,
                              "dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)");
        // Units are recognised by the kit's own name for its reverb; other inputs, the master's
        // head among them, stay connected where they are.
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // The outputs are cut and the inputs kept, so what feeds the reverb still reaches it.
        // Without the cut, its sound would arrive twice, by the old path and by the new one.
        CHECK_AUDIO_KIT_ERROR(dspToBeRerouted->disconnectAll(false, true), kManagerSource,
                              "dspToBeRerouted->disconnectAll(false, true)");
        CHECK_AUDIO_KIT_ERROR(dspTarget->addInput(dspToBeRerouted, nullptr), kManagerSource,
                              "dspTarget->addInput(dspToBeRerouted, NULL)");
    }
}

// Takes down all that was built on the kit but keeps the system object for a restart;
// MainThreadCleanup releases that. The components let go of their units, sounds and groups first,
// while the system they belong to is still open.
void AudioManager::CloseAudioKit()
{
    if (m_KitSystem == nullptr)
        return;
    // Mixers release their kit objects here as they are built.
    ReleaseComponentKitObjects();
    // The pointers are set to null so that a second close, or one after a start that failed half
    // way, skips groups that do not exist.
    for (ChannelGroup** group : {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                 &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    // The master group was fetched from the kit, not created here, so it is forgotten without a
    // release.
    m_ChannelGroup_KitMaster = nullptr;
    if (m_SoundManager != nullptr)
        KAVRI_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    m_KitSystem->close();
}

// Restarts the kit with the current settings. Closing makes the components drop their kit objects
// and the later steps rebuild them on the new start; the scripts are told last, so that their
// handlers find the rebuilt system.
void AudioManager::ResetSystem()
{
    CloseAudioKit();
    InitAudioKit();
    // A larger block length or more channels need a larger array for the script filters.
    if (m_ScriptBuffers != nullptr)
        m_ScriptBuffers->FitDSPReadArrayToKit(m_KitSystem);
    // Script filters and reverb zones re-create their kit objects here as they are built.
    RecreateComponentKitObjects();
    m_ConfigurationChangePending = true;
    InvokeOnAudioConfigurationChanged();
}

void AudioManager::InvokeOnAudioConfigurationChanged()
{
    if (!m_ConfigurationChangePending)
        return;
    // The flags are copied and cleared before the scripts run, so a change that a handler makes
    // counts as a new one and is not wiped afterwards.
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_ConfigurationChangePending = false;
    m_DeviceWasChanged = false;
    ++m_ConfigurationChangeDepth;
    // A handler that calls SetConfiguration each time comes back here through ResetSystem: depths
    // 1 and 2 reach the scripts, and depth 3 logs the error instead, which ends the chain.
    if (m_ConfigurationChangeDepth > 2)
        ErrorString(
            "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have "
            "been aborted after two recursions. Use the deviceWasChanged argument to only call "
            "AudioSettings.SetConfiguration in response to device changes.");
    else
        GetScriptingHost().AudioConfigurationChanged(deviceWasChanged);
    --m_ConfigurationChangeDepth;
}

AudioConfiguration AudioManager::GetConfiguration() const
{
    // The active settings are the starting point, and the block length stays 0 when there is no
    // kit to ask.
    AudioConfiguration config = {m_ActiveSpeakerMode, 0, m_ActiveSampleRate, m_ActiveRealVoiceCount,
                                 m_ActiveVirtualVoiceCount};
    if (m_KitSystem == nullptr)
        return config;
    unsigned length = 0;
    if (CHECK_AUDIO_KIT_ERROR(m_KitSystem->getDSPBufferSize(&length, nullptr), kManagerSource,
                              "m_KitSystem->getDSPBufferSize((unsigned int*)&config.dspBufferSize, NULL)") == kOk)
        config.dspBufferSize = int32_t(length);
    // Stored settings may be 0 for the kit's default, so the real rate is asked of the kit; if
    // that fails, the stored one stands.
    int rate = config.sampleRate;
    if (CHECK_AUDIO_KIT_ERROR(
            m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), kManagerSource,
            "m_KitSystem->getSoftwareFormat(&config.sampleRate, NULL, NULL, NULL, NULL, NULL)") == kOk)
        config.sampleRate = rate;
    return config;
}

// Changes the output settings and passes the volume, rolloff, Doppler and disable settings back as
// they are. The restart happens within the call, so kit objects held from before are no longer
// valid when it returns.
bool AudioManager::SetConfiguration(const AudioConfiguration& configuration)
{
    SetSettings(m_Volume, m_RolloffScale, m_DopplerFactor, configuration.speakerMode, configuration.sampleRate,
                configuration.dspBufferSize, configuration.numVirtualVoices, configuration.numRealVoices,
                m_DisableAudio);
    ResetSystem();
    // The restart's outcome is read from the kit itself: an update that reports it as
    // uninitialized means the start failed.
    return m_KitSystem != nullptr && m_KitSystem->update() != kErrUninitialized;
}

// Finds the components by type, not through the manager's lists, because one that is in no list
// can still hold kit objects.
void AudioManager::ReleaseComponentKitObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(AudioSource), &objects);
    for (Object* source : objects)
        static_cast<AudioSource*>(source)->ReleaseFiltersAndGroups();
    // Filters on objects without a source (a listener's, or none yet) hold units too.
    objects.clear();
    Object::FindObjectsOfType(ClassID(AudioFilter), &objects);
    for (Object* filter : objects)
        static_cast<AudioFilter*>(filter)->ReleaseDSP();
    ReleaseAllAudioCustomFilters();
    objects.clear();
    Object::FindObjectsOfType(ClassID(AudioClip), &objects);
    for (Object* clip : objects)
        static_cast<AudioClip*>(clip)->ReleaseSound();
    objects.clear();
    Object::FindObjectsOfType(ClassID(AudioReverbZone), &objects);
    for (Object* zone : objects)
        static_cast<AudioReverbZone*>(zone)->ReleaseZoneReverb();
    objects.clear();
    Object::FindObjectsOfType(ClassID(AudioMixer), &objects);
    for (Object* mixer : objects)
        static_cast<AudioMixer*>(mixer)->ReleaseRuntimeOnly();
}

// Clips are reloaded before the sources wake, so that a source turning to its clip finds the new
// sound. Listeners and zones are taken from the manager's lists, so those not in a list are passed
// over.
void AudioManager::RecreateComponentKitObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(AudioClip), &objects);
    for (Object* clip : objects)
        static_cast<AudioClip*>(clip)->Reload();
    objects.clear();
    Object::FindObjectsOfType(ClassID(AudioSource), &objects);
    for (Object* source : objects)
        source->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (ListNode<AudioListener>& listener : m_Listeners)
        listener->ApplyFilters();
    for (ListNode<AudioReverbZone>& zone : m_ReverbZones)
        zone->InitZoneReverb();
}

// Makes the script buffers on first use, from whichever thread asks first. It returns null until
// the scripting runtime has started, so callers have to be ready for that.
AudioScriptBuffers* AudioManager::GetScriptBufferManager()
{
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished object, and later calls need no lock.
    AudioScriptBuffers* buffers = __atomic_load_n(&m_ScriptBuffers, __ATOMIC_ACQUIRE);
    if (buffers != nullptr)
        return buffers;
    // A filter's first block on the mixer thread may meet a reader's first call on a stream
    // thread: one of them makes the arrays.
    static EngineMutex s_CreationLock;
    EngineMutex::AutoLock lock(s_CreationLock);
    // Checked again under the lock, because another thread may have made the buffers while this
    // one waited.
    if (m_ScriptBuffers == nullptr && IsScriptingRuntimeStarted())
        __atomic_store_n(&m_ScriptBuffers, KAVRI_NEW(AudioScriptBuffers, kMemAudio)(m_KitSystem), __ATOMIC_RELEASE);
    return m_ScriptBuffers;
}

// The lists are emptied first, then the kit is closed and released. The script buffers go after
// it, since filters on the mixer thread use them while the kit runs.
void AudioManager::MainThreadCleanup()
{
    m_Sources.clear();
    m_ScheduledSources.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
    CloseAudioKit();
    if (m_KitSystem != nullptr)
        m_KitSystem->release();
    m_KitSystem = nullptr;
    KAVRI_DELETE(m_ScriptBuffers, kMemAudio);
    m_ScriptBuffers = nullptr;
    Super::MainThreadCleanup();
}
