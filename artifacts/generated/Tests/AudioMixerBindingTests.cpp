// Audio mixers from scripts on the real runtime: an exposed parameter set by a script reaches the
// group's fader at the next update, snapshots and groups are found by name, a weighted transition
// with mismatched lists is refused, and a destroyed mixer raises the null-object exception.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/AudioCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedAudioManager.h"

using BindingTests::RunManaged;

namespace
{
// Runs one static method of the managed test class and hands back the string it returns. The tests
// compare that string whole, so each expectation covers several script results at once.
std::string RunMixerTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.AudioMixerTests::") + method).c_str());
}

// "Master" with "Music" below it; Music's volume (value 2) exposed as "MusicVolume"; snapshots
// "Loud" (0 dB) and "Quiet" (-20 dB), with their objects and the two group objects.
struct ScriptedMixer
{
    // Not an owning pointer: the mixer is also listed in objects, and the destructor releases it
    // from there.
    AudioMixer* mixer;
    std::vector<int32_t> objects; // instance IDs: a script may destroy one

    ScriptedMixer()
    {
        // The constant is tied together by index. Group 0 has no parent (-1), group 1 has parent
        // 0, and the numbers after the parent are positions in each snapshot's values. Music's
        // volume is position 2, so Quiet's {0, 1, -20, 1} lowers Music and leaves Master at 0 dB.
        auto c = std::make_unique<AudioMixerConstant>();
        c->groups = {GroupConstant{-1, 0, 1, false, false, false}, GroupConstant{0, 2, 3, false, false, false}};
        c->groupGUIDs = {GUID(1, 0, 0, 1), GUID(2, 0, 0, 2)};
        const char names[] = "Master\0Music";
        // sizeof takes in the embedded and the final terminator, 13 bytes in all, so the buffer
        // holds two complete names. A plain C string copy would stop after "Master".
        c->groupNameBuffer.assign(names, names + sizeof(names));
        SnapshotConstant loud, quiet;
        loud.nameHash = ComputeCRC32("Loud");
        loud.values = {0, 1, 0, 1};
        quiet.nameHash = ComputeCRC32("Quiet");
        quiet.values = {0, 1, -20, 1};
        c->snapshots = {loud, quiet};
        c->snapshotGUIDs = {GUID(3, 0, 0, 3), GUID(4, 0, 0, 4)};
        // Names are stored as hashes. Entry 0 here pairs with entry 0 of the indices below, which
        // points at value 2.
        c->exposedParameterNames = {ComputeCRC32("MusicVolume")};
        c->exposedParameterIndices = {2};
        mixer = Make<AudioMixer>("Mixer");
        AudioMixerGroup* master = Make<AudioMixerGroup>("Master");
        AudioMixerGroup* music = Make<AudioMixerGroup>("Music");
        // The group objects share their GUIDs with the constant's groups. These are read from c,
        // so this has to come before c is moved into the mixer.
        master->m_GroupID = c->groupGUIDs[0];
        music->m_GroupID = c->groupGUIDs[1];
        master->m_Children = {music};
        for (AudioMixerGroup* group : {master, music})
            group->m_AudioMixer = mixer;
        mixer->m_MasterGroup = master;
        // Same order as the snapshots in the constant, Loud first.
        for (const char* name : {"Loud", "Quiet"})
        {
            AudioMixerSnapshot* snapshot = Make<AudioMixerSnapshot>(name);
            snapshot->m_AudioMixer = mixer;
            mixer->m_Snapshots.push_back(snapshot);
        }
        // The mixer takes ownership of the constant here and c is empty afterwards. The object
        // links above are already complete when the mixer checks and awakes.
        mixer->SetConstant(std::move(c));
        mixer->CheckConsistency();
        mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~ScriptedMixer()
    {
        // Newest first, so the snapshots and groups go before the mixer they point to. An ID whose
        // object a script has already destroyed gives null and is skipped.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroySingleObject(object);
    }
    template<class T> T* Make(const char* name)
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        object->SetName(name);
        objects.push_back(object->GetInstanceID());
        return object;
    }
    // Fader 1 belongs to Music, as in the constant's group list. The runtime must exist, so call
    // EnsureRuntime first.
    float MusicTargetGain() const { return mixer->GetRuntime()->groupFaders[1].targetGain; }
};
} // namespace

TEST(AudioMixerBindings, AnExposedParameterSetFromAScriptReachesTheFaderAtTheNextUpdate)
{
    ScopedAudioManager audio;
    ScriptedMixer scripted;
    ASSERT_TRUE(scripted.mixer->EnsureRuntime());
    // Loud is in effect at the start: 0 dB is a gain of 10^0 = 1.
    EXPECT_NEAR(scripted.MusicTargetGain(), 1.0f, 1e-6f);
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(RunMixerTest("SetMusicVolume"), "True 0 True 0 False");
    EXPECT_TRUE(log.Contains("Exposed name does not exist: Nothing"));
    // The script call only leaves a request. This update applies it, and so the next script call
    // reads -12.
    scripted.mixer->Update(0.02f);
    EXPECT_EQ(RunMixerTest("ReadMusicVolume"), "True -12");
    // -12 dB is a gain of 10^(-0.6), about 0.251.
    EXPECT_NEAR(scripted.MusicTargetGain(), std::pow(10.0f, -12.0f / 20.0f), 2e-3f);
    // The override outlasts a snapshot change.
    EXPECT_EQ(RunMixerTest("TransitionToQuiet"), "done");
    // Quiet alone would put Music at -20 dB. Reading -12 after this update shows that the script's
    // value still wins.
    scripted.mixer->Update(0.02f);
    EXPECT_EQ(RunMixerTest("ReadMusicVolume"), "True -12");
}

TEST(AudioMixerBindings, SnapshotsAndGroupsAreFoundByNameAndBadTransitionsRefused)
{
    ScopedAudioManager audio;
    ScriptedMixer scripted;
    EXPECT_EQ(RunMixerTest("NamesAndOwners"), "Quiet True True 1 Music True 2 Master True");
    KavriTestSupport::LogCapture log;
    // The refusal raises nothing in the script, which runs to its end and returns "done". Only the
    // log shows it, so the capture has to be in place before the call.
    EXPECT_EQ(RunMixerTest("TransitionBadly"), "done");
    EXPECT_TRUE(log.Contains("Number of items in name and weight lists don't match!"));
    EXPECT_EQ(RunMixerTest("NullMixer"), "NullReferenceException");
}

TEST(AudioMixerBindings, AScriptRoutesASourceToAGroupThatItsSnapshotLowers)
{
    // The capture and the two positions outlive the inner block. The audio manager is gone by the
    // time the recording is read.
    ScopedWavCapture capture;
    size_t routed = 0, unrouted = 0;
    {
        ScopedAudioManager audio;
        ScriptedMixer scripted;
        KavriTestSupport::LogCapture log;
        EXPECT_EQ(RunMixerTest("RouteToMusic"), "True True Music 0");
        for (const char* name : {"minVolume", "maxVolume", "rolloffFactor"})
            EXPECT_TRUE(log.Contains(std::string(name) +
                                     " is not supported anymore. Use min-, maxDistance and rolloffMode instead."))
                << name;
        RenderAudioBlocks(audio.Get(), 3);
        // A frame 100 before the end of what has been rendered, late enough for the routing to
        // have settled. If the clock reads 3072, this is frame 2972.
        routed = size_t(audio.Get().GetDSPClock()) - 100;
        EXPECT_EQ(RunMixerTest("Unroute"), "True");
        RenderAudioBlocks(audio.Get(), 3);
        unrouted = size_t(audio.Get().GetDSPClock()) - 100;
        EXPECT_EQ(RunMixerTest("RemoveSpeaker"), "done");
    }
    std::vector<float> samples;
    int channels = 0;
    ASSERT_TRUE(capture.Read(samples, channels));
    // The unrouted position is the later one, so this bound covers both reads below. Samples are
    // interleaved, hence frame times channels.
    ASSERT_GT(samples.size(), unrouted * size_t(channels));
    // Through "Music" at -20 dB, then straight to the listener.
    EXPECT_NEAR(samples[routed * size_t(channels)], 0.025f, 0.025f * 0.012f); // within 0.1 dB
    // Without the group the source arrives at its full 0.25, ten times the routed level, as 20 dB
    // is a factor of 10.
    EXPECT_FLOAT_EQ(samples[unrouted * size_t(channels)], 0.25f);
}
