#pragma once
// The audio manager (global game manager, class 11, manager-context slot 3): the project's audio
// settings, the audio kit's system object with its fixed tree of channel groups, the pause state
// and DSP time, and the frame's audio work. Main thread only, except the kit hooks noted in
// AudioManagerKit.cpp.
//
// Start: AwakeFromLoad starts the kit (InitAudioKit) the first time and restarts it (ResetSystem)
// when the settings differ from the active configuration. Without a kit every operation returns
// its empty result and audio is silent; the rest of the engine goes on.
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

namespace AudioKit
{
class System;
class ChannelGroup;
} // namespace AudioKit
class SoundManager;
class AudioScriptBuffers;
class AudioSource;
class AudioListener;
class AudioReverbZone;
class AudioMixer;
namespace Kavri
{
class GameObject;
}

// The five start-up settings as scripts see them (20 bytes).
struct AudioConfiguration
{
    int32_t speakerMode;
    int32_t dspBufferSize;
    int32_t sampleRate;
    int32_t numRealVoices;
    int32_t numVirtualVoices;
};
static_assert(sizeof(AudioConfiguration) == 20, "five int32 in script order");

// The process-wide record of the kit's clock, shared with native effects: the DSP tick counter,
// flags (bit 0: the manager updates; bit 1: the player is paused) and the output rate.
struct AudioClockRecord
{
    uint64_t dspTick;
    uint32_t flags;
    uint32_t sampleRate;
};
AudioClockRecord& GetAudioClockRecord();

class AudioManager : public GlobalGameManager
{
    REGISTER_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(AudioManager)

public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The clamps of the settings (volume 0..1, roll-off and Doppler 0..10, speaker mode 1..7,
    // sample rate 0..96000, DSP buffer 0..8192, virtual voices 1..4095, real voices 1..255).
    void CheckConsistency() override;
    // Shutdown: closes and releases the kit for good.
    void MainThreadCleanup() override;

    // --- Kit start-up, reset and shutdown ---
    bool InitAudioKit();
    void ResetSystem();
    void CloseAudioKit();
    bool ValidateKitResult(int result, const char* message);
    void InvokeOnAudioConfigurationChanged();
    AudioConfiguration GetConfiguration() const;
    bool SetConfiguration(const AudioConfiguration& configuration);

    AudioKit::System* GetKitSystem() const { return m_KitSystem; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    bool IsProfilerEnabled() const { return m_ProfilerEnabled; }
    const KavriStr& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastKitErrorResult() const { return m_LastKitErrorResult; }
    // The system callback's device-change report (also what the kit calls).
    void OnDeviceListChanged(bool selectFailed);

    // --- Settings ---
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { SetListenerVolume(volume); }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    int GetSampleRate() const { return m_SampleRate; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    int GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    int GetRealVoiceCount() const { return m_RealVoiceCount; }
    float GetListenerVolume() const { return m_ListenerVolume; }
    void SetListenerVolume(float volume);
    void UpdateListener(const float position[3], const float velocity[3], const float up[3], const float forward[3]);

    // --- Pause and time ---
    bool IsPaused(bool ignoreListenerPause = false) const;
    bool GetListenerPause() const { return m_IsPaused; }
    void SetPause(bool paused);
    void SetApplicationPause(bool paused);
    uint64_t GetDSPClock() const;
    double GetDSPTime() const;
    // The DSP clock at which a scheduled start lands: a positive time is an absolute DSP time
    // in seconds (net of pauses), a negative one a delay from `clockNow`; 0 means no delay.
    uint64_t ScheduledStartClock(double time, uint64_t clockNow) const;

    // --- Component lists (entered while the components are active; walked oldest first;
    // AudioManagerComponents.cpp) ---
    void AddAudioSource(AudioSource& source);
    // Leaves both the active and the scheduled lists.
    void RemoveAudioSource(AudioSource& source);
    void UnscheduleAudioSource(AudioSource& source);
    // `time`: positive an absolute DSP time, negative a delay from now, 0 none; the start clock
    // is set at the next update.
    void ScheduleAudioSource(AudioSource& source, double time);
    void AddAudioListener(AudioListener& listener);
    void RemoveAudioListener(AudioListener& listener);
    // The listener registered most recently; null when none.
    AudioListener* GetActiveListener() const;
    // Reverb zones: in the list while enabled and active; each update moves their kit reverbs
    // to their transforms.
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    // Mixers (AudioManagerMixers.cpp): linked at their awake (moved to the end when linked),
    // updated every frame with the frame's delta time, unlinked at their clean-up.
    void AddAudioMixer(AudioMixer& mixer);
    void UpdateMixers(float deltaTime);
    // Routes every source and then every mixer again (mute and solo changed).
    void ReapplyAllOutputs();
    // Releases every mixer whose output group belongs to `mixer`.
    void ReleaseMixersRoutedInto(AudioMixer& mixer);
    // 1 (fixed step) when the game object or an ancestor has a Rigidbody, else 2 (every frame).
    static int GetAutomaticUpdateMode(Kavri::GameObject& gameObject);

    // --- Microphone (record drivers of the kit) ---
    // The drivers' names, made unique with " 1", " 2", ...; refills the name map.
    std::vector<KavriStr> GetRecordDevices();
    // The driver of a name (the map filled first when empty); unknown names give 0.
    int GetMicrophoneDeviceIDFromName(const KavriStr& name);
    // Starts recording into a new clip named "Microphone" of one channel; its instance ID, 0 on
    // failure (logged).
    int StartRecord(int deviceID, bool loop, int lengthSec, int frequency);
    void EndRecord(int deviceID);
    bool IsRecording(int deviceID);
    uint32_t GetRecordPosition(int deviceID);
    void GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency);

    // --- Frame work over the component lists (AudioManagerComponents.cpp) ---
    void Update();
    void FixedUpdate();

    // --- The WAV capture ("audio-output-wav", AudioManagerCapture.cpp) ---
    // Before each frame's update: the capture mixes the game time passed since the last call
    // (from the first call on, one block ahead of the game), so that a second of game time is a
    // second of the file, whatever the frame rate. Nothing without a capture. Once the file
    // reaches its size limit the error says so, once; the mix goes on unwritten.
    void KeepCaptureAtGameTime(double gameTime);

    // The managed sample arrays of script PCM readers and script DSP filters, made on the first
    // call and kept until shutdown; null while the scripting runtime is not running. Any thread
    // attached to the runtime (the first call makes the arrays: the main thread, as a rule).
    AudioScriptBuffers* GetScriptBufferManager();

    // 1 - (1 - a)^(1/b), approximated for the mixer's envelopes.
    static float FastComplementPow(float a, float b);

    // Replaces every setting, then clamps them (CheckConsistency); SetConfiguration changes the five
    // start-up settings through it.
    void SetSettings(float volume, float rolloffScale, float dopplerFactor, int speakerMode, int sampleRate,
                     int dspBufferSize, int virtualVoices, int realVoices, bool disableAudio);

private:
    bool InitSystem();
    // Sets the capture's file limit from "audio-output-wav-limit" and starts its pacing anew.
    void PrepareCapture();
    void RerouteReverbDSP();
    void UpdatePauseState();
    void ProcessScheduledSources();
    // Sources, listeners and filters give their kit objects back before the kit stops, and take
    // new ones after it restarts.
    void ReleaseComponentKitObjects();
    void RecreateComponentKitObjects();
    bool ConfigurationDiffers() const;
    // The five start-up settings become the active configuration.
    void ActivateConfiguration();

    // Serialized settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    bool m_DisableAudio;

    // Run-time state.
    float m_ListenerVolume;
    bool m_IsPaused;
    bool m_IsPausedByApplication;
    uint64_t m_AccumulatedPauseTicks;
    uint64_t m_PauseStartTicks;

    // The kit.
    AudioKit::System* m_KitSystem;
    AudioKit::ChannelGroup* m_ChannelGroup_KitMaster;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_UseVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume;
    int32_t m_DriverCaps;
    int32_t m_DriverSpeakerMode;
    int32_t m_ActiveSpeakerMode;
    int32_t m_ActiveSampleRate;
    int32_t m_ActiveDSPBufferSize;
    int32_t m_ActiveVirtualVoiceCount;
    int32_t m_ActiveRealVoiceCount;
    KavriStr m_LastErrorString;
    int32_t m_LastKitErrorResult;
    SoundManager* m_SoundManager;
    bool m_ProfilerEnabled;
    bool m_ConfigurationChangePending;
    bool m_DeviceWasChanged;
    bool m_ResetRequested;
    int32_t m_ConfigurationChangeDepth;
    // Written once under the creation lock, read without it (atomic pointer loads).
    AudioScriptBuffers* m_ScriptBuffers;

    List<ListNode<AudioSource>> m_Sources;
    List<ListNode<AudioSource>> m_ScheduledSources;
    List<ListNode<AudioListener>> m_Listeners;
    List<ListNode<AudioReverbZone>> m_ReverbZones;
    List<ListNode<AudioMixer>> m_Mixers;
    std::map<KavriStr, int> m_RecordDevices;
    // The WAV capture: whether the kit writes one, its limit in bytes, the game time it has mixed
    // up to (negative before the first frame) and whether the limit was reported.
    bool m_Capturing = false;
    uint64_t m_CaptureLimitBytes = 0;
    double m_CaptureGameTime = -1.0;
    bool m_CaptureLimitReported = false;
};

// The manager of manager-context slot 3; null before the global managers are loaded.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
// The audio manager's sound manager; null while the kit is stopped.
SoundManager* GetSoundManagerPtr();

// The command-line option "audio-output-wav <file>": the kit mixes into that WAV file instead of
// playing it, at game time (a recording of the game's sound), up to the size limit the option
// "audio-output-wav-limit <megabytes>" gives (1 to 4095; 512 when not given).
extern const char* const kAudioOutputWavOption;
extern const char* const kAudioOutputWavLimitOption;
const int kDefaultCaptureLimitMegabytes = 512;
// The command-line option "audio-record-test-wav <file>": the microphone's test capture device
// (record driver 0) plays that WAV file as its input.
extern const char* const kAudioRecordTestWavOption;
