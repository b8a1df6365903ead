// The audio manager's settings, pause and DSP time. The kit's start-up, reset and shutdown are in
// AudioManagerKit.cpp, the component lists and the frame work over them in
// AudioManagerComponents.cpp: this file includes none of the components, which include it.
#include "Runtime/Audio/AudioManager.h"
#include <algorithm>
#include <cmath>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Foundation/Math/SaturatedConversion.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
template<class T> T ClampInto(T value, T low, T high) { return value < low ? low : value > high ? high : value; }
} // namespace

const char* const kAudioOutputWavOption = "audio-output-wav";
const char* const kAudioOutputWavLimitOption = "audio-output-wav-limit";
const char* const kAudioRecordTestWavOption = "audio-record-test-wav";

AudioClockRecord& GetAudioClockRecord()
{
    // Made on the first call and zeroed, so the record can be read before a manager exists.
    static AudioClockRecord s_Record = {};
    return s_Record;
}

// The active configuration starts equal to the default settings (speaker mode 2, rate 0, buffer 0,
// 512 virtual and 32 real voices), so ConfigurationDiffers is false until other settings are
// loaded.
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
    // The bool takes a single byte; the alignment puts whatever follows back on an aligned
    // boundary.
    transfer.Align();
}

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is not ordered: it would pass every clamp, so it takes the default first.
    for (float* value : {&m_Volume, &m_RolloffScale, &m_DopplerFactor})
        if (std::isnan(*value))
            *value = 1.0f;
    // Infinities need no step of their own, as they are ordered: a roll-off of plus infinity
    // becomes 10.
    m_Volume = ClampInto(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = ClampInto(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = ClampInto(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = ClampInto(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = ClampInto(m_SampleRate, 0, 96000);
    m_DSPBufferSize = ClampInto(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = ClampInto(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = ClampInto(m_RealVoiceCount, 1, 255);
}

// Changes the stored settings only. The running kit keeps its configuration until AwakeFromLoad or
// a reset takes them up.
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

// Compares just the settings that need a kit restart. Volume, roll-off and Doppler are left out
// because AwakeFromLoad applies them to the running kit.
bool AudioManager::ConfigurationDiffers() const
{
    return m_DefaultSpeakerMode != m_ActiveSpeakerMode || m_SampleRate != m_ActiveSampleRate ||
           m_DSPBufferSize != m_ActiveDSPBufferSize || m_VirtualVoiceCount != m_ActiveVirtualVoiceCount ||
           m_RealVoiceCount != m_ActiveRealVoiceCount;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Clamp before comparing: 5000 virtual voices left as they are would differ from an active
    // 4095 and cause a reset at every load.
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
        // A reset can end without a kit, so the pointer is tested again before it is used below.
        if (m_KitSystem == nullptr)
            return;
    }
    // Loading the settings overrides a volume set at run time through SetListenerVolume, which
    // leaves m_Volume alone.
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
    // The kit takes forward before up, the reverse of this method's own parameters.
    m_KitSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    // Ignoring the listener pause never hides an application pause: with both flags set, the
    // result is true either way.
    return m_IsPausedByApplication || (m_IsPaused && !ignoreListenerPause);
}

void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    // The flag changes before UpdatePauseState runs, so that IsPaused already gives the new answer
    // there. The combined state may stay the same, as when the listener pause ends during an
    // application pause.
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

uint64_t AudioManager::GetDSPClock() const
{
    if (m_KitSystem == nullptr)
        return 0;
    unsigned high = 0, low = 0;
    m_KitSystem->getDSPClock(&high, &low);
    // Widen before shifting, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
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
    // While paused, the stored start of the pause stands in for the running clock, so time stands
    // still. At 48000 Hz, a clock of 144000 with 48000 accumulated pause ticks gives 2.0 seconds.
    const uint64_t clock = IsPaused() ? m_PauseStartTicks : GetDSPClock();
    return double(uint64_t(clock - m_AccumulatedPauseTicks)) / double(rate);
}

uint64_t AudioManager::ScheduledStartClock(double time, uint64_t clockNow) const
{
    // A script's NaN is no schedule; a time past what the clock counts, the clock's end.
    if (time == 0.0 || std::isnan(time) || m_KitSystem == nullptr)
        return 0;
    int rate = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    const uint64_t ticks = SaturatedTruncateToUInt64(double(rate) * std::fabs(time));
    // An absolute time gets the pause ticks back that GetDSPTime took off: at 48000 Hz with 48000
    // pause ticks, 2.0 lands on clock 144000. A delay counts from clockNow: -0.5 at clock 100000
    // lands on 124000.
    const uint64_t base = time > 0.0 ? m_AccumulatedPauseTicks : clockNow;
    // Compares against the room left above the base, because the sum itself could wrap round to an
    // early clock.
    return ticks > ~uint64_t(0) - base ? ~uint64_t(0) : base + ticks;
}

int AudioManager::GetAutomaticUpdateMode(Kavri::GameObject& gameObject)
{
    const int rigidbody = 54; // Rigidbody, owned by the physics module
    // The walk starts at the object itself and goes up to the root, scanning every component on
    // the way, so callers do well to keep the answer as AudioListener does.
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
    // As b falls towards zero the power vanishes for a between 0 and 1, so the result tends to 1.
    // The same value covers a of 1 or more, where x has no logarithm.
    if (b <= 0.0f)
        return 1.0f;
    const float x = 1.0f - a;
    if (x <= 0.0f)
        return 1.0f;
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent) * 2.0f - 1.0f; // x = 2^(e-1) * (1 + m)
    // The cubic is 0 at mantissa 0 and about 1 at mantissa 1, so the curve joins up from one power
    // of two to the next. For x = 0.5 the exponent is 0 and the mantissa 0, giving exactly -1.
    const float log2x =
        float(exponent - 1) + 1.4379071f * mantissa + (0.19438113f * mantissa - 0.6322882f) * mantissa * mantissa;
    // A tiny b can make the quotient huge or infinite; the floor of -127 keeps the conversion to
    // int below in range.
    const float y = std::max(log2x / b, -127.0f);
    const float whole = std::floor(y);
    const float f = y - whole;
    // The quadratic runs from 1 at f = 0 to about 2 at f = 1, so the steps of whole join up. For a
    // = 0.5 and b = 2, y is -0.5, whole -1 and f 0.5; the power is about 0.710 and the result
    // 0.290, against an exact 0.293.
    const float power = std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, int(whole));
    return 1.0f - power;
}

AudioManager* GetAudioManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kAudioManager);
    // The slot holds a plain Object, so the class ID is checked before the cast; an empty slot or
    // another class gives null.
    return manager != nullptr && manager->GetClassID() == ClassID(AudioManager) ? static_cast<AudioManager*>(manager)
                                                                                : nullptr;
}

// Dereferences without a test, so the caller must know that the manager is loaded; otherwise use
// GetAudioManagerPtr.
AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }

SoundManager* GetSoundManagerPtr()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

IMPLEMENT_REGISTER_CLASS(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
