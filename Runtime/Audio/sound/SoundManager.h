#pragma once
// The sound manager: creates sound instances (from a streamed resource, a kit sound or the
// kit's create call), follows sounds opened without blocking, starts channels asked for while a
// sound loaded, and releases sounds once nothing refers to them. Owned by the audio manager:
// made at every kit start, destroyed at every kit stop. Main thread only (asserted).
#include "Runtime/Audio/sound/SoundHandle.h"

class AudioClip;

class SoundManager
{
public:
    // Works with the audio manager's kit system, which outlives it (the manager may already be
    // unreachable while it shuts the sound manager down).
    explicit SoundManager(AudioKit::System* system);
    // Waits for pending loads, disposes every sound and flushes.
    ~SoundManager();

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, uint32_t mode, uint32_t extraFlags,
                          int clip, bool unique);
    SoundHandle GetHandleFromKitSound(AudioKit::Sound* sound, uint32_t extraFlags, int clip);
    AudioKit::Result createSound(const char* name, uint32_t mode, AudioKit::CreateSoundExInfo* info,
                                 SoundHandle& handleOut, uint32_t extraFlags, int clip);
    void DisposeSound(SoundHandle::Instance* instance);
    bool AwaitLoading(SoundHandle::Instance* instance);
    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void DynamicUnload(SoundHandle::Instance* instance);
    // Clips whose sound differs from their stored asset (loaded on request or changed with
    // SetData; SoundManagerClips.cpp): registering moves a listed clip to the end.
    void RegisterModifiedClip(AudioClip& clip);
    // Unloads the clip's sound (and those related to it) and takes it off the list.
    void UnloadDynamicClip(AudioClip& clip);
    // Leaving play mode: clips loaded on request (not preloaded) unload their data, the others
    // read themselves again from their files; the list ends empty.
    void OnExitPlayMode();
    // The entry the constructor puts into the engine's exit-play-mode callback list (and the
    // destructor takes out): the current sound manager's OnExitPlayMode. The player itself never
    // raises that list.
    static void OnExitPlayModeStatic();
    bool IsModifiedClip(const AudioClip& clip) const;

    int CountSounds() const;

private:
    void DestroyInstance(SoundHandle::Instance* instance);
    void LinkInstance(SoundHandle::Instance* instance);

    AudioKit::System* m_System;
    List<SoundHandle::Instance> m_PendingSounds;
    List<SoundHandle::Instance> m_Sounds;
    List<SoundHandle::Instance> m_DisposedSounds;
    List<ListNode<AudioClip>> m_ModifiedClips;
};
