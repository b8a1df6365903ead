// The sound manager's list of clips whose sound differs from their stored asset: clips join it
// when loaded on request or changed with SetData, leave it when destroyed, when the kit restarts
// and when play mode ends (on-request clips unload their data then).
#include <gtest/gtest.h>
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

using namespace AudioTests;

TEST(AudioModifiedClips, ClipsJoinWhenChangedAndLeaveWhenPlayModeEnds)
{
    AudioComponentScene scene;
    SoundManager& sounds = *scene.manager().GetSoundManager();
    AudioClip& changed = scene.MakeClip(std::vector<float>(4800, 0.25f));
    AudioClip& onRequest = scene.MakeClip(std::vector<float>(4800, 0.5f));
    onRequest.m_PreloadAudioData = false;
    onRequest.ReleaseSound();
    EXPECT_FALSE(sounds.IsModifiedClip(changed));
    // A failed SetData changes nothing; a good one lists the clip (once, however often).
    const std::vector<float> data(100, 0.75f);
    EXPECT_FALSE(changed.SetData(data.data(), 100, 1000000));
    EXPECT_FALSE(sounds.IsModifiedClip(changed));
    ASSERT_TRUE(changed.SetData(data.data(), 100, 0));
    ASSERT_TRUE(changed.SetData(data.data(), 100, 200));
    EXPECT_TRUE(sounds.IsModifiedClip(changed));
    ASSERT_TRUE(onRequest.LoadAudioData());
    EXPECT_TRUE(sounds.IsModifiedClip(onRequest));
    EXPECT_EQ(onRequest.GetScriptLoadState(), 2);
    // Leaving play mode, raised through the engine's callback list the sound manager entered:
    // the on-request clip unloads; the changed one reads itself again (it has no file here) and
    // leaves the list.
    ASSERT_TRUE(GlobalCallbacks::Get().exitPlayModeHook.IsRegistered(&SoundManager::OnExitPlayModeStatic));
    GlobalCallbacks::Get().exitPlayModeHook.Invoke();
    EXPECT_FALSE(sounds.IsModifiedClip(changed));
    EXPECT_FALSE(sounds.IsModifiedClip(onRequest));
    EXPECT_EQ(onRequest.GetScriptLoadState(), 0);
    EXPECT_FALSE(onRequest.m_LoadedOnRequest);
}

TEST(AudioModifiedClips, DestroyedClipsAndKitRestartsLeaveNoLinkBehind)
{
    AudioComponentScene scene;
    AudioClip& kept = scene.MakeClip(std::vector<float>(4800, 0.25f));
    AudioClip* gone = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    ASSERT_TRUE(gone->CreateUserSound("Gone", 4800, 1, 48000, false, false));
    const std::vector<float> data(100, 0.5f);
    ASSERT_TRUE(gone->SetData(data.data(), 100, 0));
    ASSERT_TRUE(kept.SetData(data.data(), 100, 0));
    ASSERT_TRUE(scene.manager().GetSoundManager()->IsModifiedClip(*gone));
    DestroySingleObject(gone); // leaves the list (the sanitizer sees any stale link below)
    scene.manager().GetSoundManager()->OnExitPlayMode();
    ASSERT_TRUE(kept.SetData(data.data(), 100, 0));
    EXPECT_TRUE(kept.m_ModifiedClipNode.IsInList());
    // A restart makes a new sound manager: the old one's list lets its clips go, and the list
    // of exit-play-mode callbacks holds the entry once.
    scene.manager().ResetSystem();
    int entries = 0;
    for (int slot = 0; slot < CallbackArray::kMaxCallback; ++slot)
        entries += GlobalCallbacks::Get().exitPlayModeHook.GetCallback(slot) == &SoundManager::OnExitPlayModeStatic;
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(kept.m_ModifiedClipNode.IsInList());
    EXPECT_FALSE(scene.manager().GetSoundManager()->IsModifiedClip(kept));
}
