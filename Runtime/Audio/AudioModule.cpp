/*
 * Connects the engine's audio interface to the audio manager and hands the audio classes'
 * registration functions to the class table. One module object implements IAudio: setup publishes
 * it and clean-up withdraws it. Its manager calls look the manager up each time and do nothing
 * while there is none, so the module does not depend on the manager's lifetime.
 * RegisterAudioClasses only stores function pointers; setup and clean-up run later, when the
 * module table calls them.
 */
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"

// Declared by hand so that the table below can take their addresses without the header of every
// class.
void RegisterClass_AudioManager();
void RegisterClass_AudioListener();
void RegisterClass_AudioSource();
void RegisterClass_AudioClip();
void RegisterClass_AudioBehaviour();
void RegisterClass_SampleClip();
void RegisterClass_AudioReverbFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioDistortionFilter();
void RegisterClass_AudioFilter();
void RegisterClass_AudioReverbZone();
void RegisterClass_AudioMixer();
void RegisterClass_AudioMixerGroup();
void RegisterClass_AudioMixerSnapshot();
void RegisterClass_MovieTexture();

namespace
{
class AudioModule final : public IAudio
{
public:
    void SetPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(paused);
    }
    void SetApplicationPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetApplicationPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr)
            return;
        // Game time is handed over before the manager's own update, so that update already works
        // with this frame's time. Without a time manager only this step is skipped.
        if (TimeManager* time = GetTimeManagerPtr())
            manager->KeepCaptureAtGameTime(time->GetCurTime());
        manager->Update();
        // The sound manager belongs to the audio manager and is updated after it; it may be
        // absent.
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->Update();
    }
    void UpdateVideoTextures() override { VideoTextures::UpdateAll(); }
    void PauseVideoTextures() override { VideoTextures::PauseAll(); }
    void StopVideoTextures() override { VideoTextures::StopAll(); }
    MovieTexture* CreateMovieTextureFromWWW(WWW& download) override
    {
        auto* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
        // Reset gives the newly produced object its default values, so it has to come before the
        // stream is set.
        movie->Reset();
        movie->SetMovieStream(&download);
        return movie;
    }
    AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, bool compressed, int soundType) override
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        clip->Reset();
        // Set after Reset, so that the defaults cannot overwrite it, and before InitStream, so
        // that it is in place when the stream is opened.
        clip->m_Legacy3D = threeD;
        if (clip->InitStream(&download, stream, compressed, soundType))
            return clip;
        // The caller gets null on failure and has no pointer to free, so the half-made clip is
        // destroyed here.
        DestroySingleObject(clip);
        return nullptr;
    }
    void ReapplySettings() override
    {
        // Runs the manager's load step again on its current fields, so settings take effect by the
        // same path as after loading.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

void SetupAudioModule()
{
    // A second setup keeps the published object; replacing it would leak the first one.
    if (GetIAudio() == nullptr)
        SetIAudio(KAVRI_NEW(AudioModule, kMemAudio)());
}

void CleanupAudioModule()
{
    IAudio* audio = GetIAudio();
    // Withdrawn before it is deleted, so GetIAudio cannot hand out a dead object. Clean-up without
    // a setup does nothing more than this.
    SetIAudio(nullptr);
    if (audio != nullptr)
        KAVRI_DELETE(audio, kMemAudio);
}
} // namespace

void RegisterAudioClasses()
{
    // Each row pairs a class ID with the address of its registration function; none of them is
    // called here. A new audio class needs both a declaration above and a row here.
    SetClassRegistrations({
        {ClassID(AudioManager), &RegisterClass_AudioManager},
        {ClassID(AudioListener), &RegisterClass_AudioListener},
        {ClassID(AudioSource), &RegisterClass_AudioSource},
        {ClassID(AudioClip), &RegisterClass_AudioClip},
        {ClassID(AudioBehaviour), &RegisterClass_AudioBehaviour},
        {ClassID(SampleClip), &RegisterClass_SampleClip},
        {ClassID(AudioReverbFilter), &RegisterClass_AudioReverbFilter},
        {ClassID(AudioHighPassFilter), &RegisterClass_AudioHighPassFilter},
        {ClassID(AudioChorusFilter), &RegisterClass_AudioChorusFilter},
        {ClassID(AudioEchoFilter), &RegisterClass_AudioEchoFilter},
        {ClassID(AudioLowPassFilter), &RegisterClass_AudioLowPassFilter},
        {ClassID(AudioDistortionFilter), &RegisterClass_AudioDistortionFilter},
        {ClassID(AudioFilter), &RegisterClass_AudioFilter},
        {ClassID(AudioReverbZone), &RegisterClass_AudioReverbZone},
        {ClassID(AudioMixer), &RegisterClass_AudioMixer},
        {ClassID(AudioMixerGroup), &RegisterClass_AudioMixerGroup},
        {ClassID(AudioMixerSnapshot), &RegisterClass_AudioMixerSnapshot},
        {ClassID(MovieTexture), &RegisterClass_MovieTexture},
    });
    SetModuleLifetime({PlayerModule::Audio, &SetupAudioModule, &CleanupAudioModule});
}
