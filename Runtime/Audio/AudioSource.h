#pragma once
// AudioSource (class 82): plays clips at its game object's position. It owns a main channel for
// its clip, one-shot channels (PlayOneShot), and two kit channel groups: the dry group
// "ASrcDryGroup" every channel plays into, and the wet group "ASrcWetGroup" that carries the
// filters of its game object and plays into one of the audio manager's four listener groups.
// Every frame (or fixed step) the audio manager has it send its position, velocity, spatial
// blend, spread and reverb mix to its channels; the kit asks it for the distance roll-off on the
// mixer thread (AudioSourceRolloffCallback), which reads only settings written on the main
// thread and the roll-off curve under its lock.
#include <mutex>
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Serialization/AnimationCurve.h"
#include "Runtime/ObjectModel/PPtr.h"

class AudioClip;
class AudioManager;
class AudioMixerGroup;
class MovieTexture;
namespace AudioKit
{
class ChannelGroup;
class DSP;
} // namespace AudioKit

enum AudioRolloffMode : int32_t
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

class AudioSource : public AudioBehaviour
{
    REGISTER_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE(AudioSource)

public:
    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;
    static void InitializeClass();
    static void CleanupClass() {}

    // --- Object and behaviour ---
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Playback ---
    // `delay` in seconds: 0 now, negative from now, positive an absolute DSP time.
    void Play(double delay = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    void UpdatePauseState();
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    double GetTime() const;
    void SetTime(double seconds);
    uint32_t GetTimeSamples() const;
    void SetTimeSamples(uint32_t samples);
    // The last `count` output frames of the main channel's output channel `channel`.
    void GetOutputData(float* data, int count, int channel) const;
    // The magnitude spectrum of the main channel's last output (the kit's getSpectrum: `count`
    // a power of two from 64 to 8192, `window` an FFT window); nothing without a channel.
    void GetSpectrumData(float* data, int count, int channel, int window) const;
    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    int GetOneShotCount() const { return m_OneShots.size_slow(); }
    // The channel whose instance ended told by the instance.
    void OnChannelDestroyed(SoundChannelInstance* instance);

    // --- Routing ---
    void CreateGroups();
    void ApplyRouting();
    // The kit group of the mixer group the source outputs to; null without one (or when the
    // mixer does not know the group), which routes by the listener flags instead.
    AudioKit::ChannelGroup* GetMixerGroupOutput() const;
    const PPtr<Object>& GetOutputAudioMixerGroup() const { return OutputAudioMixerGroup; }
    // Routes the source to a mixer group (null: by the listener flags again); a change re-routes.
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    void AddFilterDSPsToWetGroup();
    // Puts script filters that have appeared since the chain was built into it.
    void JoinNewScriptFilters();
    void ReleaseFiltersAndGroups();
    AudioKit::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_wetGroup; }

    // --- Settings (pushed to every channel of the source) ---
    void ApplyAllParameters();
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // Refuses NaN, infinities and negative values for compressed or streamed clips (logged).
    void SetPitch(float pitch);
    bool GetLoop() const { return Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return Mute; }
    void SetMute(bool mute);
    int GetPriority() const { return Priority; }
    void SetPriority(int priority);
    float GetDopplerLevel() const { return DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return MaxDistance; }
    void SetMaxDistance(float distance);
    float GetPan() const { return Pan2D; }
    void SetPan(float pan);
    float GetSpatialBlend() const;
    void SetSpatialBlend(float blend);
    float GetReverbZoneMix() const;
    void SetReverbZoneMix(float mix);
    float GetSpread() const;
    void SetSpread(float degrees);
    int GetRolloffMode() const { return rolloffMode; }
    void SetRolloffMode(int mode) { rolloffMode = mode; }
    void SetRolloffCurve(const AnimationCurve& curve);
    bool GetBypassEffects() const { return BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    // The distance gain of the roll-off mode, 0 to 1 (mixer thread).
    float GetRolloffGain(float distance) const;
    // Sends position, velocity and the distance curves to every channel.
    void UpdateAllChannels3D();

    ListNode<AudioSource> m_ManagerNode;   // the audio manager's active sources
    ListNode<AudioSource> m_ScheduledNode; // the audio manager's sources waiting to start
    double m_RequestedDelay;               // stored by the manager's ScheduleAudioSource
    SoundChannel m_Channel;                // the main channel
    bool m_HasScheduledStartDelay;

private:
    struct OneShot : ListElement
    {
        SoundChannel channel;
    };

    bool UpdateChannel3D(SoundChannel& channel);
    // Says which scene object's source cannot play which clip whose sound failed to load.
    void WarnUnplayableClip(const AudioClip& clip) const;
    // The same for the clip of a movie texture whose data is damaged, naming the movie too.
    void WarnDamagedMovieClip(const AudioClip& clip, const MovieTexture& movie) const;
    // The audio manager when the source may play (audio on, the source active and enabled: else
    // logged), with its groups made; null otherwise.
    AudioManager* ManagerToPlayWith();
    // Plays the first script filter's output as the source's sound; false when the source must
    // not play (logged).
    bool PlayScriptFilter();
    void ForEachChannel(void (*apply)(SoundChannelInstance&, const AudioSource&));
    bool IsActiveAndEnabled() const;
    void ShiftScheduledDelays(int64_t ticks);
    void StartOneShotRouting(SoundChannel& channel);

    AnimationCurve panLevelCustomCurve;
    AnimationCurve reverbZoneMixCustomCurve;
    AnimationCurve spreadCustomCurve;
    AnimationCurve rolloffCustomCurve; // read on the mixer thread under m_RolloffLock
    mutable std::mutex m_RolloffLock;
    float m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume;
    int32_t Priority;
    float DopplerLevel, MinDistance, MaxDistance, Pan2D, m_Pitch, m_Volume;
    int32_t rolloffMode;
    bool Loop, Mute, BypassEffects, BypassListenerEffects, BypassReverbZones;
    bool m_IgnoreListenerPause;
    List<OneShot> m_OneShots;
    PPtr<AudioClip> m_audioClip;
    PPtr<Object> OutputAudioMixerGroup; // an AudioMixerGroup, or none
    AudioKit::ChannelGroup* m_dryGroup;
    AudioKit::ChannelGroup* m_wetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_HasScheduledEndDelay;
    int32_t m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    uint64_t m_PausedAtDSPClock;
    uint32_t m_SamplePosition;
    bool m_Pause;
    AudioKit::DSP* m_PlayingDSP;
    bool m_LoadedFromOlderVersion;
};

// The kit's roll-off callback: the owning source's GetRolloffGain, 1 for other channels.
float AudioSourceRolloffCallback(AudioKit::Channel* channel, float distance);
