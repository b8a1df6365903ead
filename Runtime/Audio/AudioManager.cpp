// The audio manager's settings, pause and DSP time, and frame work. The kit's start-up, reset and
// shutdown are in AudioManagerKit.cpp.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include <vector>
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include <algorithm>
#include <cmath>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
template<class T> T ClampInto(T value, T low, T high) { return value < low ? low : value > high ? high : value; }

// The members of a component list, so that the walk survives members leaving it.
template<class T> std::vector<T*> Snapshot(List<ListNode<T>>& list)
{
    std::vector<T*> members;
    for (ListNode<T>& node : list)
        members.push_back(node.GetData());
    return members;
}
} // namespace

const char* const kAudioOutputWavOption = "audio-output-wav";
const char* const kAudioRecordTestWavOption = "audio-record-test-wav";

AudioClockRecord& GetAudioClockRecord()
{
    static AudioClockRecord s_Record = {};
    return s_Record;
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Volume(1.0f), m_RolloffScale(1.0f), m_DopplerFactor(1.0f), m_DefaultSpeakerMode(2),
      m_SampleRate(0), m_DSPBufferSize(0), m_VirtualVoiceCount(512), m_RealVoiceCount(32), m_DisableAudio(false),
      m_ListenerVolume(1.0f), m_IsPaused(false), m_IsPausedByApplication(false), m_AccumulatedPauseTicks(0),
      m_PauseStartTicks(0), m_KitSystem(nullptr), m_ChannelGroup_KitMaster(nullptr),
      m_ChannelGroup_FX_IgnoreVolume(nullptr), m_ChannelGroup_FX_UseVolume(nullptr),
      m_ChannelGroup_NoFX_IgnoreVolume(nullptr), m_ChannelGroup_NoFX_UseVolume(nullptr), m_DriverCaps(0),
      m_DriverSpeakerMode(2), m_ActiveSpeakerMode(2), m_ActiveSampleRate(0), m_ActiveDSPBufferSize(0),
      m_ActiveVirtualVoiceCount(512), m_ActiveRealVoiceCount(32), m_LastKitErrorResult(0), m_SoundManager(nullptr),
      m_ProfilerEnabled(false), m_ConfigurationChangePending(false), m_DeviceWasChanged(false), m_ResetRequested(false),
      m_ConfigurationChangeDepth(0), m_ScriptBuffers(nullptr)
{
}

AudioScriptBuffers* AudioManager::GetScriptBufferManager()
{
    AudioScriptBuffers* buffers = __atomic_load_n(&m_ScriptBuffers, __ATOMIC_ACQUIRE);
    if (buffers != nullptr)
        return buffers;
    // A filter's first block on the mixer thread may meet a reader's first call on a stream
    // thread: one of them makes the arrays.
    static EngineMutex s_CreationLock;
    EngineMutex::AutoLock lock(s_CreationLock);
    if (m_ScriptBuffers == nullptr && IsScriptingRuntimeStarted())
        __atomic_store_n(&m_ScriptBuffers, KAVRI_NEW(AudioScriptBuffers, kMemAudio)(m_KitSystem), __ATOMIC_RELEASE);
    return m_ScriptBuffers;
}

template<class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Align();
}

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is not ordered: it would pass every clamp, so it takes the default first.
    for (float* value : {&m_Volume, &m_RolloffScale, &m_DopplerFactor})
        if (std::isnan(*value))
            *value = 1.0f;
    m_Volume = ClampInto(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = ClampInto(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = ClampInto(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = ClampInto(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = ClampInto(m_SampleRate, 0, 96000);
    m_DSPBufferSize = ClampInto(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = ClampInto(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = ClampInto(m_RealVoiceCount, 1, 255);
}

void AudioManager::SetSettings(float volume, float rolloffScale, float dopplerFactor, int speakerMode, int sampleRate,
                               int dspBufferSize, int virtualVoices, int realVoices, bool disableAudio)
{
    m_Volume = volume;
    m_RolloffScale = rolloffScale;
    m_DopplerFactor = dopplerFactor;
    m_DefaultSpeakerMode = speakerMode;
    m_SampleRate = sampleRate;
    m_DSPBufferSize = dspBufferSize;
    m_VirtualVoiceCount = virtualVoices;
    m_RealVoiceCount = realVoices;
    m_DisableAudio = disableAudio;
    CheckConsistency();
}

bool AudioManager::ConfigurationDiffers() const
{
    return m_DefaultSpeakerMode != m_ActiveSpeakerMode || m_SampleRate != m_ActiveSampleRate ||
           m_DSPBufferSize != m_ActiveDSPBufferSize || m_VirtualVoiceCount != m_ActiveVirtualVoiceCount ||
           m_RealVoiceCount != m_ActiveRealVoiceCount;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
    if (m_KitSystem == nullptr)
    {
        InitAudioKit();
        m_IsPaused = false;
        if (m_KitSystem == nullptr)
            return;
    }
    if (ConfigurationDiffers())
    {
        ResetSystem();
        if (m_KitSystem == nullptr)
            return;
    }
    m_ListenerVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(m_ListenerVolume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_ListenerVolume);
    m_KitSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::SetListenerVolume(float volume)
{
    if (m_KitSystem == nullptr || m_ChannelGroup_FX_UseVolume == nullptr)
        return;
    m_ChannelGroup_FX_UseVolume->setVolume(volume);
    m_ChannelGroup_NoFX_UseVolume->setVolume(volume);
    m_ListenerVolume = volume;
}

void AudioManager::UpdateListener(const float position[3], const float velocity[3], const float up[3],
                                  const float forward[3])
{
    if (m_KitSystem == nullptr)
        return;
    const AudioKit::Vector p = {position[0], position[1], position[2]};
    const AudioKit::Vector v = {velocity[0], velocity[1], velocity[2]};
    const AudioKit::Vector f = {forward[0], forward[1], forward[2]};
    const AudioKit::Vector u = {up[0], up[1], up[2]};
    m_KitSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    return m_IsPausedByApplication || (m_IsPaused && !ignoreListenerPause);
}

void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    m_IsPaused = paused;
    UpdatePauseState();
}

void AudioManager::SetApplicationPause(bool paused)
{
    if (paused == m_IsPausedByApplication)
        return;
    m_IsPausedByApplication = paused;
    UpdatePauseState();
}

void AudioManager::UpdatePauseState()
{
    const uint64_t clock = GetDSPClock();
    if (IsPaused())
    {
        if (m_PauseStartTicks == 0)
            m_PauseStartTicks = clock;
    }
    else if (m_PauseStartTicks != 0)
    {
        m_AccumulatedPauseTicks += clock - m_PauseStartTicks;
        m_PauseStartTicks = 0;
    }
    for (AudioSource* source : Snapshot(m_Sources))
        source->UpdatePauseState();
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_KitSystem == nullptr)
        return 0;
    unsigned high = 0, low = 0;
    m_KitSystem->getDSPClock(&high, &low);
    return (uint64_t(high) << 32) | low;
}

double AudioManager::GetDSPTime() const
{
    if (m_KitSystem == nullptr)
        return 0.0;
    int rate = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rate <= 0)
        return 0.0;
    const uint64_t clock = IsPaused() ? m_PauseStartTicks : GetDSPClock();
    return double(uint64_t(clock - m_AccumulatedPauseTicks)) / double(rate);
}

uint64_t AudioManager::ScheduledStartClock(double time, uint64_t clockNow) const
{
    if (time == 0.0 || m_KitSystem == nullptr)
        return 0;
    int rate = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    const uint64_t ticks = uint64_t(double(rate) * std::fabs(time));
    return time > 0.0 ? m_AccumulatedPauseTicks + ticks : clockNow + ticks;
}

void AudioManager::Update()
{
    if (m_KitSystem == nullptr)
        return;
    // Mixers join here as they are built.
    ReleaseOrphanAudioCustomFilters();
    ProcessScheduledSources();
    for (AudioListener* listener : Snapshot(m_Listeners))
        listener->Update();
    for (AudioSource* source : Snapshot(m_Sources))
        source->Update();
    for (AudioReverbZone* zone : Snapshot(m_ReverbZones))
        zone->Update();
    TimeManager* time = GetTimeManagerPtr();
    UpdateMixers(time != nullptr ? time->GetDeltaTime() : 0.0f);
    AudioClockRecord& record = GetAudioClockRecord();
    int rate = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    record.sampleRate = uint32_t(rate);
    record.flags |= 1u;
    m_KitSystem->update();
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetSystem();
    }
    InvokeOnAudioConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_KitSystem == nullptr)
        return;
    for (AudioListener* listener : Snapshot(m_Listeners))
        listener->FixedUpdate();
    for (AudioSource* source : Snapshot(m_Sources))
        source->FixedUpdate();
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t clock = GetDSPClock();
    for (AudioSource* source : Snapshot(m_ScheduledSources))
    {
        if (source->m_RequestedDelay != 0.0 && source->m_Channel.IsValid())
        {
            const uint64_t start = ScheduledStartClock(source->m_RequestedDelay, clock);
            source->m_Channel->setDelay(AudioKit::kDelayDspClockStart, uint32_t(start >> 32), uint32_t(start));
            source->m_HasScheduledStartDelay = true;
        }
        m_Sources.push_back(source->m_ManagerNode);
        source->UpdatePauseState();
    }
    m_ScheduledSources.clear();
}

void AudioManager::AddAudioSource(AudioSource& source) { m_Sources.push_back(source.m_ManagerNode); }

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    source.m_ManagerNode.RemoveFromList();
    source.m_ScheduledNode.RemoveFromList();
}

void AudioManager::UnscheduleAudioSource(AudioSource& source) { source.m_ScheduledNode.RemoveFromList(); }

void AudioManager::ScheduleAudioSource(AudioSource& source, double time)
{
    source.m_ScheduledNode.RemoveFromList();
    source.m_RequestedDelay = time;
    m_ScheduledSources.push_back(source.m_ScheduledNode);
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    if (!zone.m_ManagerNode.IsInList())
        m_ReverbZones.push_back(zone.m_ManagerNode);
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone) { zone.m_ManagerNode.RemoveFromList(); }

void AudioManager::AddAudioListener(AudioListener& listener) { m_Listeners.push_back(listener.m_ManagerNode); }

void AudioManager::RemoveAudioListener(AudioListener& listener) { listener.m_ManagerNode.RemoveFromList(); }

AudioListener* AudioManager::GetActiveListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.back().GetData();
}

int AudioManager::GetAutomaticUpdateMode(Kavri::GameObject& gameObject)
{
    const int rigidbody = 54; // Rigidbody, owned by the physics module
    for (Transform* at = gameObject.QueryComponent<Transform>(); at != nullptr; at = at->GetParent())
    {
        Kavri::GameObject& holder = at->GetGameObject();
        for (int i = 0; i < holder.GetComponentCount(); ++i)
            if (holder.GetComponentAtIndex(i).GetClassID() == rigidbody)
                return kVelocityUpdateFixed;
    }
    return kVelocityUpdateDynamic;
}

float AudioManager::FastComplementPow(float a, float b)
{
    if (b <= 0.0f)
        return 1.0f;
    const float x = 1.0f - a;
    if (x <= 0.0f)
        return 1.0f;
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent) * 2.0f - 1.0f; // x = 2^(e-1) * (1 + m)
    const float log2x =
        float(exponent - 1) + 1.4379071f * mantissa + (0.19438113f * mantissa - 0.6322882f) * mantissa * mantissa;
    const float y = std::max(log2x / b, -127.0f);
    const float whole = std::floor(y);
    const float f = y - whole;
    const float power = std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, int(whole));
    return 1.0f - power;
}

AudioManager* GetAudioManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kAudioManager);
    return manager != nullptr && manager->GetClassID() == ClassID(AudioManager) ? static_cast<AudioManager*>(manager)
                                                                                : nullptr;
}

AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }

SoundManager* GetSoundManagerPtr()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

IMPLEMENT_REGISTER_CLASS(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
