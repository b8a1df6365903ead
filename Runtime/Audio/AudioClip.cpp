/*
 * Turns a clip, stored or made at run time, into a kit sound and hands out channels that play it.
 * Awakening goes through Reload to CreateSound, which picks the way by the legacy record: a
 * script-made sound, a download's file, an existing sound kept as it is, or, without a record,
 * LoadSound from the stored resource. The results share m_Sound, which CreateChannel and the
 * queries then use. For run-time clips m_SoundPending tells whether the sound still has to be
 * made. The callbacks near the end go the other way, from a kit sound back to its clip and on to
 * the scripting host.
 */
#include "Runtime/Audio/AudioClip.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
const char* const kClipSource = "Runtime/Audio/AudioClip";

// Kit mode bits the clip combines (besides AudioKit's named ones).
const uint32_t kModeHardware = 0x20;
const uint32_t kModeAccurateTime = 0x4000;
} // namespace

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Frequency(0), m_Channels(0), m_BitsPerSample(0), m_IsTrackerFormat(false), m_Length(0),
      m_LoadType(kDecompressOnLoad), m_SubsoundIndex(0), m_PreloadAudioData(true), m_LoadInBackground(false),
      m_Legacy3D(false), m_CompressionFormat(0), m_LoadedOnRequest(false)
{
}

void SampleClip::MainThreadCleanup() { Super::MainThreadCleanup(); }

int SampleClip::GetLoadState() const { return m_Sound.GetLoadState(); }

// Stores none of the sample fields declared in SampleClip; AudioClip::Transfer does that for its
// own clips.
template<class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ModifiedClipNode(this), m_LegacyData(nullptr)
{
}

AudioClip::~AudioClip()
{
    // Only the record is freed here. It has to outlive MainThreadCleanup, where the download it
    // points to is given back.
    if (m_LegacyData != nullptr)
        KAVRI_DELETE(m_LegacyData, kMemAudio);
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An awakening whose mode has bit 0x20 set keeps the present sound; any other one makes it
    // anew.
    if ((int(mode) & 0x20) != 0)
        return;
    Reload();
}

void AudioClip::CheckConsistency()
{
    Super::CheckConsistency();
    // Both ends of the range are valid: 1 and 768000 Hz pass, 0 and 768001 do not.
    if (m_Frequency > 0 && m_Frequency <= kMaxUserFrequency)
        return;
    ErrorStringObject(Format("Audio clip '%s' stores a frequency of %d Hz, outside 1 to %d Hz; it is read as 0 Hz "
                             "(no samples).",
                             GetName(), int(m_Frequency), kMaxUserFrequency),
                      GetInstanceID());
    // Zeroed only after the message is built, so the message names the stored value. With 0 Hz,
    // GetSampleCount of a stored clip gives 0.
    m_Frequency = 0;
}

void AudioClip::MainThreadCleanup()
{
    // Leaves the sound manager's list first, so the list keeps no link to a dying clip; the sound
    // then goes before the download whose file it may play.
    m_ModifiedClipNode.RemoveFromList();
    m_Sound.Release();
    ReleaseDownload();
    Super::MainThreadCleanup();
}

void AudioClip::LoadSound()
{
    // Each of these cases leaves m_Sound untouched. A clip that is not preloaded gets past this
    // point only once LoadAudioData has set m_LoadedOnRequest.
    if ((!m_PreloadAudioData && !m_LoadedOnRequest) || m_Resource.m_Source.empty() || GetSoundManagerPtr() == nullptr)
        return;
    uint32_t mode = AudioKit::kMode3D | AudioKit::kModeLoopNormal;
    mode |= (m_CompressionFormat == 4 || m_CompressionFormat == 5) ? kModeHardware : AudioKit::kModeSoftware;
    uint32_t extraFlags = 0;
    if (m_IsTrackerFormat)
    {
        // Tracker modules are never opened with the non-blocking mode: a request for background
        // loading is reported and the load goes on, blocking.
        mode |= kModeAccurateTime;
        extraFlags = m_LoadType == kCompressedInMemory ? uint32_t(kSoundPerChannel) : 0u;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will "
                              "therefore block the system. Consider changing the load type of the AudioClip such that "
                              "it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= AudioKit::kModeNonBlocking;
    // A local copy, so the stored load type is not changed by the switch to streaming below.
    int loadType = m_LoadType;
    // Compressed clips of more than two channels are streamed instead of held compressed in
    // memory: six channels with a non-zero format stream, stereo stays in memory.
    if (m_Channels > 2 && m_CompressionFormat != 0 && loadType == kCompressedInMemory)
        loadType = kStreaming;
    switch (loadType)
    {
        case kDecompressOnLoad: mode |= AudioKit::kModeCreateSample; break;
        case kCompressedInMemory: mode |= AudioKit::kModeCreateCompressedSample; break;
        case kStreaming:
            mode |= AudioKit::kModeCreateStream;
            // Streams ask for a sound per channel, added to whatever the tracker case has already
            // set.
            extraFlags |= kSoundPerChannel;
            break;
        // An unknown stored load type makes no sound.
        default: return;
    }
    m_Sound = GetSoundManagerPtr()->GetHandle(m_Resource, m_SubsoundIndex, mode, extraFlags, GetInstanceID(), false);
}

// The order of the tests matters: script-made clips and downloads both have a record, so they are
// picked out before the general record case, and only clips without a record reach LoadSound. The
// sound ends up in m_Sound and the caller gets a handle to it, except where a missing manager
// returns an empty one.
SoundHandle AudioClip::CreateSound()
{
    if (m_LegacyData != nullptr && m_LegacyData->m_UserCreated)
    {
        SoundManager* manager = GetSoundManagerPtr();
        if (manager == nullptr)
            return SoundHandle();
        // Zeroed first, so options not set below stay at zero; cbsize tells the kit the size of
        // the structure.
        AudioKit::CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        // Length in bytes: samples per channel times channels times 4 bytes per float. One second
        // of stereo at 44100 Hz is 352800. Shapes accepted by CheckUserSoundShape hold at most
        // 2^30 bytes, so the product fits in 32 bits.
        info.length = unsigned(m_LegacyData->m_UserLengthSamples) * unsigned(m_Channels) * 4u;
        info.numchannels = m_Channels;
        info.defaultfrequency = m_Frequency;
        info.format = AudioKit::SoundFormat(m_LegacyData->m_SoundFormat);
        info.suggestedsoundtype = AudioKit::SoundType(m_LegacyData->m_SoundType);
        info.pcmreadcallback = m_LegacyData->m_ReaderCallbacks ? &AudioClipScriptPCMReadCallback : nullptr;
        // A stream's reader is asked as the clip plays (and told of its jumps); without a reader
        // the clip holds the samples SetData gives it, a stream or not.
        const bool stream = m_LegacyData->m_UserStream && m_LegacyData->m_ReaderCallbacks;
        info.pcmsetposcallback = stream ? &AudioClipScriptPCMSetPositionCallback : nullptr;
        const uint32_t mode = AudioKit::kModeOpenUser | AudioKit::kModeSoftware | AudioKit::kMode3D |
                              AudioKit::kModeLoopNormal |
                              (stream ? AudioKit::kModeCreateStream : AudioKit::kModeCreateSample);
        CHECK_AUDIO_KIT_ERROR(manager->createSound(GetName(), mode, &info, m_Sound, 0, GetInstanceID()), kClipSource,
                              "GetSoundManager().createSound(GetName(), mode, &exinfo, m_Sound, 0, this)");
        return m_Sound;
    }
    if (m_LegacyData != nullptr && m_LegacyData->m_WebStream != nullptr)
        return CreateDownloadSound();
    // A record of neither kind, such as a wrapped kit sound, has nothing to be created from, so
    // its current handle is returned.
    if (m_LegacyData != nullptr)
        return m_Sound;
    LoadSound();
    return m_Sound;
}

bool AudioClip::Reload()
{
    if (m_LegacyData != nullptr && !m_LegacyData->m_UserCreated && m_LegacyData->m_WebStream == nullptr)
        return m_Sound.IsValid(); // a wrapped kit sound cannot be made again
    // The old sound is let go before the new one is made. If creation fails, the clip is left
    // without a sound and m_SoundPending keeps its value.
    m_Sound.Release();
    m_Sound = CreateSound();
    if (!m_Sound.IsValid())
        return false;
    if (m_LegacyData != nullptr)
        m_LegacyData->m_SoundPending = 0;
    return true;
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTime)
{
    // Tested first because a movie's clip plays the movie's queue and has no sound in m_Sound.
    if (m_LegacyData != nullptr && m_LegacyData->m_MoviePlayback != nullptr)
        return CreateMovieChannel(paused);
    if (m_LegacyData != nullptr && m_LegacyData->m_WebStream != nullptr && !IsReadyToPlay())
        return SoundChannel(); // the download is not far enough
    // A last chance to load at play time; LoadSound still refuses a clip that is neither preloaded
    // nor requested.
    if (!m_Sound.IsValid())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // The 64-bit DSP clock is passed as two 32-bit halves, high first: 4294967298 becomes 1 and 2.
    // A start time of 0 means no delay.
    if (channel.IsValid() && startTime != 0)
        CHECK_AUDIO_KIT_ERROR(
            channel->setDelay(AudioKit::kDelayDspClockStart, uint32_t(startTime >> 32), uint32_t(startTime)),
            kClipSource,
            "channel->setDelay (kDelayDspClockStart, Kavri_HiWord(startTime), "
            "Kavri_LoWord(startTime))");
    return channel;
}

bool AudioClip::IsReadyToPlay()
{
    // A download's sound is made on the first query after the download is complete (a streamed
    // one's after its file's header has arrived).
    if (m_LegacyData != nullptr && m_LegacyData->m_WebStream != nullptr && m_LegacyData->m_SoundPending != 0)
    {
        // On success Reload sets m_SoundPending to 0, which makes the result below true. On
        // failure it is 3 and the next query tries again.
        if (!Reload())
            m_LegacyData->m_SoundPending = 3;
        return m_LegacyData->m_SoundPending == 0;
    }
    if (m_LegacyData != nullptr && m_LegacyData->m_WebStream != nullptr)
        ReportFailedStreamedDownload();
    // Other clips with a record count as ready without a look at the load state; only stored clips
    // are asked for it below.
    if (m_LegacyData != nullptr)
        return true;
    return m_Sound.IsValid() && m_Sound.GetLoadState() == SoundHandleShared::kLoaded;
}

bool AudioClip::LoadAudioData()
{
    // False means there was nothing to request: the clip is preloaded or was already requested.
    if (m_LoadedOnRequest || m_PreloadAudioData)
        return false;
    // Must be set before LoadSound, which otherwise returns at once for a clip that is not
    // preloaded. The true returned below says the request was taken, not that loading has
    // finished; GetScriptLoadState tells that.
    m_LoadedOnRequest = true;
    LoadSound();
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->RegisterModifiedClip(*this);
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                          GetInstanceID());
        return false;
    }
    if (!m_LoadedOnRequest)
        return false;
    const int state = m_Sound.GetLoadState();
    // Only a warning: the unload goes ahead even while the sound is still loading.
    if (m_Sound.IsValid() && state != SoundHandleShared::kLoaded && state != SoundHandleShared::kFailed)
        WarningStringObject("Dynamically unloading a sound that hasn't finished loading yet. If you see this message "
                            "a lot, some scripts may be doing too many dynamic load/unload operations which will "
                            "negatively affect performance.",
                            GetInstanceID());
    // With the flag cleared, a later CreateChannel cannot load the sound again by itself; that
    // takes another LoadAudioData.
    m_LoadedOnRequest = false;
    // Taken before the release, because the emptied handle no longer leads to the instance that
    // the manager is to unload.
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    m_Sound.Release();
    if (instance != nullptr && GetSoundManagerPtr() != nullptr)
        GetSoundManagerPtr()->DynamicUnload(instance);
    return true;
}

// A movie's clip has no sound of its own: its shape is the movie's sound's, which linking the
// movie wrote into the clip (AudioClipMovie.cpp), and its length is the movie's duration.
int AudioClip::GetChannels() const
{
    return m_LegacyData != nullptr && GetMoviePlayback() == nullptr ? m_Sound.GetNumChannels() : m_Channels;
}

int AudioClip::GetFrequency() const
{
    return m_LegacyData != nullptr && GetMoviePlayback() == nullptr ? int(m_Sound.GetFrequency()) : m_Frequency;
}

uint32_t AudioClip::GetSampleCount() const
{
    if (GetMoviePlayback() != nullptr)
    {
        // The samples of every channel over the duration; none while the movie states none.
        const double samples = double(m_Frequency) * double(GetMovieDuration()) * double(m_Channels);
        // 48000 Hz in stereo for 10 seconds gives 960000. A duration of -1 makes the product
        // negative and gives 0, and the upper limit keeps the conversion within 32 bits.
        return samples > 0.0 ? uint32_t(std::min(samples, 4294967295.0)) : 0;
    }
    if (m_LegacyData != nullptr)
        return m_Sound.GetLengthPCM();
    // A stored length past 32 bits of samples (or NaN, or negative) is not converted unchecked.
    const float samples = float(m_Frequency) * m_Length;
    // The negated comparison catches NaN as well as zero and negative products.
    if (!(samples > 0.0f))
        return 0;
    // The limit is 2^32, which a float holds exactly, unlike UINT32_MAX; anything below it
    // converts without overflow. A clip of 2.5 seconds at 44100 Hz gives 110250.
    return samples >= 4294967296.0f ? UINT32_MAX : uint32_t(samples);
}

float AudioClip::GetLength() const
{
    if (GetMoviePlayback() != nullptr)
        return GetMovieDuration();
    // The sound reports milliseconds: 2500 becomes 2.5 seconds.
    return m_LegacyData != nullptr ? m_Sound.GetLengthMS() * 0.001f : m_Length;
}

bool AudioClip::GetData(float* data, uint32_t sampleCount, uint32_t offset) const
{
    return m_Sound.GetData(data, sampleCount, offset);
}

bool AudioClip::SetData(const float* data, uint32_t sampleCount, uint32_t offset)
{
    // A failed write leaves the clip out of the modified list, since its sound was not changed.
    if (!m_Sound.SetData(data, sampleCount, offset))
        return false;
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->RegisterModifiedClip(*this);
    return true;
}

bool AudioClip::ReloadFromDisk()
{
    // The clip leaves the list before the read, so it is off the list even when the read fails.
    m_ModifiedClipNode.RemoveFromList();
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->ReloadFromDisk(this);
}

int AudioClip::GetScriptLoadState()
{
    // Clips with a record report only 2 or 0, not loading or failed. The query can do work: for a
    // finished download, IsReadyToPlay makes the sound.
    if (m_LegacyData != nullptr)
        return IsReadyToPlay() ? 2 : 0;
    switch (GetLoadState())
    {
        case SoundHandleShared::kLoadingBank:
        case SoundHandleShared::kLoadingSubSound: return 1;
        case SoundHandleShared::kLoaded: return 2;
        case SoundHandleShared::kFailed: return 3;
        default: return 0;
    }
}

AudioClipLegacyData& AudioClip::EnsureLegacyData()
{
    // Once the record exists the clip counts as legacy until it is destroyed, which changes the
    // path taken by CreateSound, the queries and GetScriptLoadState.
    if (m_LegacyData == nullptr)
        m_LegacyData = KAVRI_NEW(AudioClipLegacyData, kMemAudio)();
    return *m_LegacyData;
}

const char* AudioClip::CheckUserSoundShape(int lengthSamples, int channels, int frequency)
{
    if (lengthSamples <= 0)
        return "Length of created clip must be larger than 0";
    if (channels <= 0 || channels > kMaxUserChannels)
        return "Number of channels in created clip must be from 1 to 32";
    if (frequency <= 0 || frequency > kMaxUserFrequency)
        return "Frequency in created clip must be from 1 to 768000 Hz";
    // Both factors are known to be positive here, so widening them to 64 bits is exact and the
    // product cannot overflow. Exactly 2^30 bytes still passes: 134217728 stereo samples fit, one
    // more does not.
    if (uint64_t(lengthSamples) * uint64_t(channels) * sizeof(float) > kMaxUserBytes)
        return "Created clip would hold more than 1 GB of samples (length times channels times 4 bytes)";
    return nullptr;
}

bool AudioClip::CreateUserSound(const char* name, int lengthSamples, int channels, int frequency, bool stream,
                                bool readerCallbacks)
{
    // Takes the shape as given; CheckUserSoundShape is the test for it, and the byte count in
    // CreateSound relies on its limits. The result is true even when no sound could be made, which
    // shows as an invalid m_Sound and a pending value of 3.
    AudioClipLegacyData& legacy = EnsureLegacyData();
    Reset();
    m_Sound.Release();
    m_Channels = int16_t(channels);
    m_Frequency = frequency;
    m_BitsPerSample = 32;
    legacy.m_UserCreated = true;
    legacy.m_UserLengthSamples = lengthSamples;
    legacy.m_UserStream = stream;
    legacy.m_SoundFormat = AudioKit::kFormatPcmFloat;
    legacy.m_ReaderCallbacks = readerCallbacks;
    // The mixing thread calls a stream's reader in the domain its script runs in.
    legacy.m_ScriptDomain = IsScriptingRuntimeStarted() ? scripting_domain_get() : nullptr;
    SetName(name);
    // Comes after the name and the record are filled in, because CreateSound reads both.
    m_Sound = CreateSound();
    legacy.m_SoundPending = m_Sound.IsValid() ? 0 : 3;
    return true;
}

bool AudioClip::InitWithKitSound(AudioKit::Sound* sound)
{
    AudioClipLegacyData& legacy = EnsureLegacyData();
    m_Sound.Release();
    if (GetSoundManagerPtr() != nullptr)
        m_Sound = GetSoundManagerPtr()->GetHandleFromKitSound(sound, 0, GetInstanceID());
    // The sound came from outside, so none is left to be made. Without a sound manager the handle
    // stays empty, and the call still returns true.
    legacy.m_SoundPending = 0;
    return true;
}

namespace
{
// The script-made clip a kit sound plays: the sound manager's record of the sound names the clip
// by its instance ID. Null (with the error for a clip that is not script-made) when there is none.
AudioClip* ScriptMadeClipOf(AudioKit::Sound* sound, const char* callback)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    AudioClip* clip = nullptr;
    // Looks the clip up by ID instead of keeping a pointer, so a clip that no longer exists comes
    // out as null. The thread-safe lookup is needed because streams call in from the mixing
    // thread.
    if (const SoundHandle::Instance* instance =
            static_cast<const SoundHandle::Instance*>(SoundUserDataGeneric::Get(userData, "SoundHandle::Instance")))
        clip = dynamic_pptr_cast<AudioClip>(Object::IDToPointerThreadSafe(instance->m_Clip));
    if (clip != nullptr && !clip->IsLegacy())
    {
        ErrorString(Format("Trying to call %s on non-legacy AudioClip!", callback));
        return nullptr;
    }
    return clip;
}
} // namespace

AudioKit::Result AudioClipScriptPCMReadCallback(AudioKit::Sound* sound, void* data, unsigned byteLength)
{
    AudioClip* clip = ScriptMadeClipOf(
        sound, "AudioKit::Result AudioClip::ScriptPCMReadCallback(AudioKit::Sound*,void *,unsigned int)");
    // With no clip left to ask, the kit is told that the data has ended.
    if (clip == nullptr)
        return AudioKit::kErrFileEof;
    // The kit counts bytes and the reader floats: a request for 4096 bytes asks for 1024 samples,
    // counted over all channels.
    GetScriptingHost().ReadAudioClipPCM(*clip, static_cast<float*>(data), byteLength / 4);
    return AudioKit::kOk;
}

AudioKit::Result AudioClipScriptPCMSetPositionCallback(AudioKit::Sound* sound, int subsound, unsigned position,
                                                       AudioKit::TimeUnit unit)
{
    // Script-made sounds are positioned only as a whole and in PCM samples; other units are
    // refused before the clip is looked up.
    if (subsound != 0 || unit != AudioKit::kTimeUnitPcm)
        return AudioKit::kErrInvalidParam;
    AudioClip* clip = ScriptMadeClipOf(
        sound,
        "AudioKit::Result AudioClip::ScriptPCMSetPositionCallback(AudioKit::Sound*,int,unsigned int,unsigned int)");
    if (clip == nullptr)
        return AudioKit::kErrFileEof;
    GetScriptingHost().SetAudioClipPCMPosition(*clip, position);
    return AudioKit::kOk;
}

int AudioTypeFromExtension(const char* extension)
{
    struct Row
    {
        const char* extension;
        int type;
    };
    static const Row rows[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20},
                               {"it", 10},  {"xm", 21},  {"s3m", 17}, {"mod", 12}};
    for (const Row& row : rows)
        if (std::strcmp(row.extension, extension) == 0)
            return row.type;
    return 0;
}

template<class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    // The order below is the stored layout. The handle and m_LoadedOnRequest are not part of it:
    // they describe the running state and are built up again after loading.
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    // Pads after the one-byte flag so that the 32-bit index that follows starts aligned; the three
    // flags after it are padded in the same way.
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(SampleClip)
IMPLEMENT_OBJECT_SERIALIZE(SampleClip)
IMPLEMENT_REGISTER_CLASS(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
