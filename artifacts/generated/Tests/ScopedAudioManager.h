#pragma once
// An audio manager started as the player starts it (on the no-sound output where there is no
// device), in the manager context for the test's lifetime, then shut down and destroyed.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

class ScopedAudioManager
{
public:
    ScopedAudioManager() : m_Manager(static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager))))
    {
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~ScopedAudioManager()
    {
        m_Manager->MainThreadCleanup();
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    ScopedAudioManager(const ScopedAudioManager&) = delete;
    ScopedAudioManager& operator=(const ScopedAudioManager&) = delete;

    AudioManager& Get() { return *m_Manager; }

private:
    AudioManager* m_Manager;
};
