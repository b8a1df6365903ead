// The sound manager's list of modified clips (sounds that differ from their stored asset) and
// what leaving play mode does with them. Apart from SoundManager.cpp, so that the manager's own
// unit does not include the clip, which includes it.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/sound/SoundManager.h"

namespace
{
const char* const kModifiedClipsSource = "Runtime/Audio/sound/SoundManager";
} // namespace

bool SoundManager::IsModifiedClip(const AudioClip& clip) const { return clip.m_ModifiedClipNode.IsInList(); }

void SoundManager::RegisterModifiedClip(AudioClip& clip)
{
    clip.m_ModifiedClipNode.RemoveFromList();
    m_ModifiedClips.push_back(clip.m_ModifiedClipNode);
}

void SoundManager::UnloadDynamicClip(AudioClip& clip)
{
    if (SoundHandle::Instance* instance = clip.m_Sound.GetInstance())
    {
        clip.m_Sound.Release();
        DynamicUnload(instance);
    }
    clip.m_ModifiedClipNode.RemoveFromList();
}

void SoundManager::OnExitPlayMode()
{
    LoopGuard guard(kModifiedClipsSource, __LINE__);
    while (!m_ModifiedClips.empty())
    {
        guard.Check();
        AudioClip& clip = *m_ModifiedClips.front().GetData();
        clip.m_ModifiedClipNode.RemoveFromList();
        if (clip.m_LoadedOnRequest && !clip.m_PreloadAudioData)
            clip.UnloadAudioData();
        else
            clip.ReloadFromDisk();
    }
}
