// The audio mixer through the audio manager and the kit's WAV writer: a snapshot transition's
// gain ramp, the fader's scale of the reverb sends, suspending and waking, circular routing, and
// constants refused as malformed.
#include <cmath>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using AudioTests::AudioSettingsRow;
using AudioTests::StartedAudioManager;

namespace
{
// The sounds and the output share this rate, and the suspend countdown starts from it, so it also
// stands for one second of samples.
const int kMixerRate = 44100;
// One kit update mixes one block of this size, about 5.8 ms at 44100 Hz. Block counts turn into
// output positions by multiplying with it, which holds one to one because the output is mono.
const unsigned kMixerBlock = 256;
const GUID kMasterID(1, 2, 3, 4);
const GUID kMusicID(5, 6, 7, 8);

AudioSettingsRow MixerMonoSettings()
{
    AudioSettingsRow settings;
    settings.speakerMode = 1;
    settings.sampleRate = kMixerRate;
    settings.dspBufferSize = int(kMixerBlock);
    return settings;
}

// A master group with a "Music" group below it. Values: master volume and pitch, music volume
// and pitch. Snapshot "Loud" leaves everything at 0 dB; "Quiet" takes the music to `quietDb`.
// The music volume is exposed as "MusicVolume".
std::unique_ptr<AudioMixerConstant> TwoGroupConstant(float quietDb)
{
    // Groups refer to values by index: the master reads 0 and 1, the music 2 and 3. Each snapshot
    // therefore needs exactly four values in that order, and a test that adds a value has to add
    // it to both snapshots.
    auto c = std::make_unique<AudioMixerConstant>();
    c->groups.resize(2);
    c->groups[0] = GroupConstant{-1, 0, 1, false, false, false};
    c->groups[1] = GroupConstant{0, 2, 3, false, false, false};
    c->groupGUIDs = {kMasterID, kMusicID};
    // An array rather than a pointer, so that sizeof covers the inner terminator and the final
    // one: 6 + 1 + 5 + 1 = 13 bytes, with each name ending in its own zero.
    const char names[] = "Master\0Music";
    c->groupNameBuffer.assign(names, names + sizeof(names));
    SnapshotConstant loud, quiet;
    loud.nameHash = ComputeCRC32("Loud");
    loud.values = {0.0f, 1.0f, 0.0f, 1.0f};
    quiet.nameHash = ComputeCRC32("Quiet");
    quiet.values = {0.0f, 1.0f, quietDb, 1.0f};
    c->snapshots = {loud, quiet};
    c->snapshotGUIDs = {GUID(9, 9, 9, 1), GUID(9, 9, 9, 2)};
    c->exposedParameterNames = {ComputeCRC32("MusicVolume")};
    // Index 2 is the music group's volume slot, so the exposed name and the group's fader act on
    // the same value.
    c->exposedParameterIndices = {2};
    return c;
}

class AudioMixerFixture : public testing::Test
{
protected:
    std::string Mix() const { return m_Folder / "mix.wav"; }

    AudioMixer* MakeMixer(std::unique_ptr<AudioMixerConstant> constant, const char* name = "Mixer")
    {
        // The name is set first because the mixer's log messages carry it. The constant may be
        // refused on the way; the mixer is still returned, with a null constant, and the fixture
        // still destroys it.
        AudioMixer* mixer = static_cast<AudioMixer*>(Object::Produce(ClassID(AudioMixer)));
        mixer->SetName(name);
        mixer->SetConstant(std::move(constant));
        mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Objects.push_back(mixer);
        return mixer;
    }
    AudioMixerSnapshot* MakeSnapshot(AudioMixer* mixer, const char* name)
    {
        // The object gets no GUID, so its name is all that ties it to the constant's data: it has
        // to be a name whose CRC32 the constant lists, "Loud" or "Quiet".
        AudioMixerSnapshot* snapshot = static_cast<AudioMixerSnapshot*>(Object::Produce(ClassID(AudioMixerSnapshot)));
        snapshot->SetName(name);
        snapshot->m_AudioMixer = mixer;
        m_Objects.push_back(snapshot);
        return snapshot;
    }
    AudioMixerGroup* MakeGroup(AudioMixer* mixer, const GUID& id)
    {
        AudioMixerGroup* group = static_cast<AudioMixerGroup*>(Object::Produce(ClassID(AudioMixerGroup)));
        group->m_AudioMixer = mixer;
        // Unlike a snapshot, a group is tied to the constant by its GUID, so the id has to be one
        // listed in groupGUIDs.
        group->m_GroupID = id;
        m_Objects.push_back(group);
        return group;
    }
    // A looping constant signal of 0.5 on a channel in the mixer group's kit group.
    AudioKit::Channel* PlayConstant(AudioManager& manager, AudioKit::ChannelGroup* group)
    {
        AudioKit::System* system = manager.GetKitSystem();
        AudioKit::Sound* sound = nullptr;
        // EXPECT is used here because the ASSERT macros return without a value and do not compile
        // in a function that returns one. The signal is the same at every sample, so the loop's
        // seam every 4096 frames cannot be heard in the output.
        EXPECT_EQ(AudioKitTest::LoadSound(system,
                                          AudioKitTest::MakeWavFloat(std::vector<float>(4096, 0.5f), 1, kMixerRate),
                                          &sound, AudioKit::kModeLoopNormal),
                  AudioKit::kOk);
        AudioKit::Channel* channel = nullptr;
        // The channel starts paused and is released only once its loop mode and group are set;
        // otherwise a block could be mixed past the mixer group's fader.
        EXPECT_EQ(system->playSound(AudioKit::kChannelFree, sound, true, &channel), AudioKit::kOk);
        channel->setMode(AudioKit::kModeLoopNormal);
        channel->setChannelGroup(group);
        channel->setPaused(false);
        return channel;
    }
    // One frame: the mixer's update with the frame's time, then one block of the kit.
    static void Frame(AudioManager& manager, AudioMixer& mixer, float deltaTime)
    {
        // The mixer goes first so that the block mixed next already ramps towards this frame's
        // gain. The time passed in is independent of the block's real length: a test can give 0.1
        // s to a block of 5.8 ms.
        mixer.Update(deltaTime);
        manager.GetKitSystem()->update();
    }
    void TearDown() override
    {
        // Reverse order destroys snapshots and groups before the mixer they point to, since each
        // is made after its mixer. The test body has returned by now, so its audio manager is
        // already gone.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }

    TemporaryFolder m_Folder;
    std::vector<Object*> m_Objects;
};

// At -80 dB and below the gain is exactly 0, not the 0.0001 the formula gives. Above that, -20 dB
// gives 0.1 and 0 dB gives 1.
float Gain(float decibels) { return decibels <= -80.0f ? 0.0f : float(std::pow(10.0, decibels / 20.0)); }
} // namespace

TEST_F(AudioMixerFixture, ASnapshotTransitionRampsTheGroupGainBlockByBlock)
{
    // Over 4 frames of 0.1 s the music moves linearly in decibels from 0 to -20 dB; each block
    // ramps linearly from the gain the last block reached to the gain of its frame.
    const float quietDb = -20.0f;
    // Declared outside the inner scope because the WAV is read only after that scope has destroyed
    // the manager, while the position is known only as long as the manager runs.
    size_t start = 0;
    {
        StartedAudioManager manager(MixerMonoSettings(), {"-audio-output-wav", Mix()});
        AudioMixer* mixer = MakeMixer(TwoGroupConstant(quietDb));
        AudioMixerSnapshot* quiet = MakeSnapshot(mixer, "Quiet");
        ASSERT_NE(mixer->GetGroupForOutput(kMusicID), nullptr);
        mixer->ApplyOutput();
        PlayConstant(*manager, mixer->GetGroupForOutput(kMusicID));
        // A mixer with nothing playing begins suspended, so it is woken before the first block;
        // the check of the sample before the transition depends on that block being heard.
        mixer->WakeOutputChain();
        Frame(*manager, *mixer, 0.1f); // at 0 dB: passed through
        // The clock counts output frames, so after the first frame it is the index of the first
        // sample the transition can change.
        start = size_t(manager->GetDSPClock());
        mixer->TransitionToSnapshot(*quiet, 0.4f);
        // Four frames use up the 0.4 s; the other two show that the gain then holds at -20 dB.
        for (int frame = 0; frame < 6; ++frame)
            Frame(*manager, *mixer, 0.1f);
    }
    const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
    ASSERT_GE(output.size(), start + 6 * kMixerBlock);
    EXPECT_NEAR(output[start - 1], 0.5f, 1e-6f);
    float reached = 1.0f;
    for (unsigned block = 0; block < 6; ++block)
    {
        // Block 0 aims at a quarter of the way, -5 dB or a gain of 0.562; block 3 arrives at -20
        // dB. The minimum keeps blocks 4 and 5 there.
        const float fraction = std::min(float(block + 1) * 0.25f, 1.0f);
        const float target = Gain(quietDb * fraction);
        // A step of 51 visits 0, 51 and so on up to 255, so both the first and the last sample of
        // each block are checked.
        for (unsigned k = 0; k < kMixerBlock; k += 51)
        {
            // The ramp divides by the full block length, so the target is met by the first sample
            // of the next block. In block 0, sample 0 is still 0.5 and sample 255 is about 0.282,
            // just short of 0.281.
            const float expected = 0.5f * (reached + float(k) * (target - reached) / float(kMixerBlock));
            ASSERT_NEAR(output[start + block * kMixerBlock + k], expected, 2e-3f * 0.5f)
                << "block " << block << " frame " << k;
        }
        reached = target;
    }
}

TEST_F(AudioMixerFixture, AGroupsFaderScalesTheReverbSendsOfItsSources)
{
    // The WAV is never read in this test. The option is there so that the kit mixes in step with
    // the updates, not on a real-time thread.
    StartedAudioManager manager(MixerMonoSettings(), {"-audio-output-wav", Mix()});
    AudioMixer* mixer = MakeMixer(TwoGroupConstant(-20.0f));
    AudioMixerSnapshot* quiet = MakeSnapshot(mixer, "Quiet");
    AudioKit::ChannelGroup* music = mixer->GetGroupForOutput(kMusicID);
    ASSERT_NE(music, nullptr);
    mixer->ApplyOutput();
    PlayConstant(*manager, music);
    mixer->WakeOutputChain();
    Frame(*manager, *mixer, 0.1f);
    float gain = 0.0f;
    ASSERT_EQ(music->getSecondaryGain(&gain), AudioKit::kOk);
    // The gain is read once at 0 dB first, so that the later value is shown to come from the
    // transition.
    EXPECT_NEAR(gain, 1.0f, 1e-6f);
    // A transition of no length still needs the next update to take effect, hence the frame before
    // the gain is read again.
    mixer->TransitionToSnapshot(*quiet, 0.0f);
    Frame(*manager, *mixer, 0.1f);
    ASSERT_EQ(music->getSecondaryGain(&gain), AudioKit::kOk);
    // A difference of 0.1 dB is a factor of about 1.0116, which gives the 1.2 percent: the gain
    // may lie between 0.0988 and 0.1012.
    EXPECT_NEAR(gain, Gain(-20.0f), Gain(-20.0f) * 0.012f); // the mixer's decibels, within 0.1 dB
}

TEST_F(AudioMixerFixture, AnExposedValueOverridesEverySnapshotUntilCleared)
{
    StartedAudioManager manager(MixerMonoSettings());
    AudioMixer* mixer = MakeMixer(TwoGroupConstant(-20.0f));
    AudioMixerSnapshot* quiet = MakeSnapshot(mixer, "Quiet");
    float value = 0.0f;
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -6.0f));
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(value, 0.0f); // the previous value until the next update
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(value, -6.0f);
    // Quiet alone would put the music at -20 dB, so a value still at -6 dB after the update shows
    // that the exposed value wins over the snapshot.
    mixer->TransitionToSnapshot(*quiet, 0.0f);
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    EXPECT_EQ(value, -6.0f);
    ASSERT_TRUE(mixer->ClearFloat("MusicVolume"));
    mixer->Update(0.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", &value));
    // Clearing falls back to Quiet's -20 dB and not to Loud's 0 dB: the transition took place
    // underneath while the exposed value hid it.
    EXPECT_EQ(value, -20.0f);
    KavriTestSupport::LogCapture log;
    EXPECT_FALSE(mixer->SetFloat("Nothing", 1.0f));
    EXPECT_TRUE(log.Contains("Exposed name does not exist: Nothing"));
}

TEST_F(AudioMixerFixture, AnIdleMixerSuspendsAfterASecondAndWakesWhenASourcePlays)
{
    StartedAudioManager manager(MixerMonoSettings(), {"-audio-output-wav", Mix()});
    AudioMixer* mixer = MakeMixer(TwoGroupConstant(-20.0f));
    ASSERT_TRUE(mixer->EnsureRuntime());
    mixer->ApplyOutput();
    AudioMixerRuntime& runtime = *mixer->GetRuntime();
    // Group 0 is the master, the root of the mixer's groups; its active flag tells whether the
    // whole mixer is suspended.
    AudioKit::ChannelGroup* root = runtime.groups[0];
    bool active = true;
    // Nothing plays at creation: it starts suspended.
    root->getActive(&active);
    EXPECT_FALSE(active);
    AudioKit::Channel* channel = PlayConstant(*manager, mixer->GetGroupForOutput(kMusicID));
    mixer->WakeOutputChain();
    root->getActive(&active);
    EXPECT_TRUE(active);
    Frame(*manager, *mixer, 0.0f);
    // One block after waking, the countdown stands at 44100 - 256 = 43844 samples.
    EXPECT_EQ(runtime.groupFaders[0].countdown, kMixerRate - int(kMixerBlock));
    channel->stop();
    // A second of silence (the level decays below -80 dB), then it suspends.
    int frames = 0;
    // The bound of 1000 frames, about 5.8 s of audio, ends the loop if the mixer never suspends;
    // the check after it then fails.
    while (frames < 1000)
    {
        Frame(*manager, *mixer, 0.0f);
        ++frames;
        root->getActive(&active);
        if (!active)
            break;
    }
    EXPECT_FALSE(active);
    // Suspension may not come early: 172 blocks are only 44032 samples, so at least 173 frames
    // have to pass.
    EXPECT_GE(frames * int(kMixerBlock), kMixerRate);
    // A countdown of -1 marks the suspended state.
    EXPECT_EQ(runtime.groupFaders[0].countdown, -1);
    // Suspended, the graph is not pulled; a new source wakes it.
    PlayConstant(*manager, mixer->GetGroupForOutput(kMusicID));
    // WakeOutputChain is not called this time, so playing into the group and running a frame have
    // to be enough to wake the mixer.
    Frame(*manager, *mixer, 0.0f);
    root->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioMixerFixture, WithSuspendDisabledAMixerNeverSuspends)
{
    StartedAudioManager manager(MixerMonoSettings());
    AudioMixer* mixer = MakeMixer(TwoGroupConstant(-20.0f));
    // Set before the runtime is made, because a mixer that may suspend is created suspended when
    // nothing plays.
    mixer->m_EnableSuspend = false;
    ASSERT_TRUE(mixer->EnsureRuntime());
    for (int frame = 0; frame < 400; ++frame)
        Frame(*manager, *mixer, 0.0f);
    // It begins as false so that a query that writes nothing cannot pass the test.
    bool active = false;
    mixer->GetRuntime()->groups[0]->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(AudioMixerFixture, AnOutputThatLeadsBackIntoTheMixerIsRefused)
{
    StartedAudioManager manager(MixerMonoSettings());
    AudioMixer* a = MakeMixer(TwoGroupConstant(-20.0f), "A");
    AudioMixer* b = MakeMixer(TwoGroupConstant(-20.0f), "B");
    AudioMixerGroup* groupOfA = MakeGroup(a, kMusicID);
    AudioMixerGroup* groupOfB = MakeGroup(b, kMusicID);
    // One direction is allowed: B now feeds a group of A. Sending A into a group of B would then
    // close the loop A, B, A.
    b->SetOutputAudioMixerGroup(groupOfA);
    EXPECT_EQ(b->GetOutputAudioMixerGroup(), groupOfA);
    KavriTestSupport::LogCapture log;
    a->SetOutputAudioMixerGroup(groupOfB);
    EXPECT_TRUE(log.Contains("Cannot set Output Mixer for AudioMixer: A, creates curcular routing."));
    EXPECT_EQ(a->GetOutputAudioMixerGroup(), nullptr);
    // A group of the mixer itself is the shortest loop, and it is refused without B being
    // involved.
    a->SetOutputAudioMixerGroup(groupOfA);
    EXPECT_EQ(a->GetOutputAudioMixerGroup(), nullptr);
    // Loaded data may hold a loop already: walks along it end, and releasing frees both once.
    a->m_OutputGroup = groupOfB;
    EXPECT_TRUE(b->CreatesCircularRouting(groupOfA));
    a->WakeOutputChain();
    a->ReleaseRuntime();
    // Only A was released by name; B's constant is gone as well because the release reaches B
    // through the loop.
    EXPECT_EQ(b->GetConstant(), nullptr);
}

TEST_F(AudioMixerFixture, MalformedConstantsAreRefusedWithTheirFault)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(AudioMixerConstant&);
        const char* message;
    };
    // Each row spoils one thing in a sound constant. The indices are the nearest wrong ones: with
    // four values, 4 is the first past the end, and group 1 as its own parent is the shortest loop
    // that misses the root.
    const Case cases[] = {
        {"no snapshot",
         [](AudioMixerConstant& c) {
             c.snapshots.clear();
             // The GUIDs are cleared along with the snapshots so that the two lists still agree in
             // length, and the fault reported is the missing snapshot.
             c.snapshotGUIDs.clear();
         },
         "it has no snapshots"},
        {"short GUID list", [](AudioMixerConstant& c) { c.groupGUIDs.pop_back(); }, "share a count"},
        {"value past the end", [](AudioMixerConstant& c) { c.groups[1].volumeIndex = 4; }, "value index past"},
        {"parent loop", [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 1; }, "does not reach the root"},
        {"uneven snapshots", [](AudioMixerConstant& c) { c.snapshots[1].values.pop_back(); }, "holds 3 values"},
        {"transition lists", [](AudioMixerConstant& c) { c.snapshots[1].transitionTypes = {1}; }, "transition types"},
        {"receiver without buffer",
         [](AudioMixerConstant& c) {
             // The constant has numSideChainBuffers at its default, so a receive has no buffer to
             // read. The GUID added below keeps the effect lists equal in length, so that the
             // count check does not answer first.
             c.effects.push_back(
                 EffectConstant{kMixerEffectReceive, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}});
             c.effectGUIDs.push_back(GUID(1, 1, 1, 1));
         },
         "side-chain buffers"},
        {"unnamed plug-in",
         [](AudioMixerConstant& c) {
             c.effects.push_back(EffectConstant{1003, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}});
             c.effectGUIDs.push_back(GUID(1, 1, 1, 1));
         },
         "which has no name"},
        {"exposed past the end", [](AudioMixerConstant& c) { c.exposedParameterIndices[0] = 99; }, "exposed parameter"},
    };
    StartedAudioManager manager(MixerMonoSettings());
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<AudioMixerConstant> constant = TwoGroupConstant(-20.0f);
        row.spoil(*constant);
        // The capture begins before the mixer is made because the refusal is logged while
        // MakeMixer runs. A new one per row keeps an earlier row's message from satisfying this
        // one.
        KavriTestSupport::LogCapture log;
        AudioMixer* mixer = MakeMixer(std::move(constant));
        EXPECT_TRUE(log.Contains("the mixer data is malformed")) << log.Text();
        EXPECT_TRUE(log.Contains(row.message)) << log.Text();
        EXPECT_EQ(mixer->GetConstant(), nullptr);
        // Updating a refused mixer has to be harmless: it logs that the mixer is not initialized
        // and returns.
        mixer->Update(0.1f);
        EXPECT_TRUE(log.Contains("Mixer is not initialized"));
    }
}

TEST_F(AudioMixerFixture, ASendReachesItsReceiveInTheSameBlockAtItsLevel)
{
    // Music sends to a receive on the master at -6.02 dB (half): the master hears the music once
    // directly and once through the receive.
    auto c = TwoGroupConstant(-20.0f);
    // The send's level becomes value 4. It goes into both snapshots because they have to hold the
    // same number of values.
    for (SnapshotConstant& snapshot : c->snapshots)
        snapshot.values.push_back(-6.0206f);
    // The receive is effect 0 on group 0, the master. The send sits on group 1, names effect 0 as
    // its target and reads its level from value 4.
    c->effects = {EffectConstant{kMixerEffectReceive, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {}},
                  EffectConstant{kMixerEffectSend, 1, 0, 4, kMixerNoIndex, false, {}}};
    c->effectGUIDs = {GUID(7, 7, 7, 1), GUID(7, 7, 7, 2)};
    c->numSideChainBuffers = 1;
    size_t start = 0;
    {
        StartedAudioManager manager(MixerMonoSettings(), {"-audio-output-wav", Mix()});
        AudioMixer* mixer = MakeMixer(std::move(c));
        // With suspending off, the mixer is active from its creation and no wake call is needed.
        mixer->m_EnableSuspend = false;
        ASSERT_NE(mixer->GetGroupForOutput(kMusicID), nullptr);
        mixer->ApplyOutput();
        PlayConstant(*manager, mixer->GetGroupForOutput(kMusicID));
        for (int frame = 0; frame < 2; ++frame)
            Frame(*manager, *mixer, 0.0f);
        start = size_t(manager->GetDSPClock());
        for (int frame = 0; frame < 3; ++frame)
            Frame(*manager, *mixer, 0.0f);
    }
    const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
    ASSERT_GE(output.size(), start + 3 * kMixerBlock);
    // The expected level is 0.5 directly plus 0.5 * 0.5 through the receive, 0.75 in all. The odd
    // step of 37 lands at different offsets within the blocks.
    for (size_t i = start; i < start + 3 * kMixerBlock; i += 37)
        ASSERT_NEAR(output[i], 0.5f + 0.5f * 0.5f, 0.5f * 2e-3f) << "frame " << i;
}

TEST_F(AudioMixerFixture, AnEffectsWetLevelMixesItWithItsDryPathAndZeroBypassesIt)
{
    // A high-pass at 1 kHz on the music group removes the steady signal; its wet level mixes what
    // it gives (0) with the unprocessed signal by 1 - wet.
    struct Case
    {
        float wetDb;
        float expected;
    };
    // The wet gains are 0, 0.5 and 1. As the filter's own output is 0, only the dry share is left:
    // 0.5 * (1 - wet) gives 0.5, 0.25 and 0.
    const Case cases[] = {{-80.0f, 0.5f}, {-6.0206f, 0.25f}, {0.0f, 0.0f}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.wetDb);
        auto c = TwoGroupConstant(-20.0f);
        // The three values take indices 4, 5 and 6: the wet level, then the two parameters that
        // the effect lists as {5, 6}.
        for (SnapshotConstant& snapshot : c->snapshots)
            snapshot.values.insert(snapshot.values.end(), {row.wetDb, 1000.0f, 1.0f});
        c->effects = {EffectConstant{5, 1, kMixerNoIndex, 4, kMixerNoIndex, false, {5, 6}}};
        c->effectGUIDs = {GUID(7, 7, 7, 3)};
        size_t start = 0;
        {
            StartedAudioManager manager(MixerMonoSettings(), {"-audio-output-wav", Mix()});
            AudioMixer* mixer = MakeMixer(std::move(c));
            mixer->m_EnableSuspend = false;
            ASSERT_NE(mixer->GetGroupForOutput(kMusicID), nullptr);
            mixer->ApplyOutput();
            PlayConstant(*manager, mixer->GetGroupForOutput(kMusicID));
            // Four blocks, about 23 ms, let the filter's response to the signal's onset die away
            // before the measured block.
            for (int frame = 0; frame < 4; ++frame)
                Frame(*manager, *mixer, 0.0f);
            start = size_t(manager->GetDSPClock());
            Frame(*manager, *mixer, 0.0f);
            bool bypass = false;
            // The bypass flag is read inside the scope because the unit belongs to the running
            // kit. Only the -80 dB row may be bypassed.
            static_cast<AudioKit::DSP*>(mixer->GetRuntime()->effects[0].unit)->getBypass(&bypass);
            EXPECT_EQ(bypass, row.wetDb <= -80.0f);
        }
        const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
        ASSERT_GE(output.size(), start + kMixerBlock);
        for (size_t i = start; i < start + kMixerBlock; i += 41)
            ASSERT_NEAR(output[i], row.expected, 2e-3f) << "frame " << i;
    }
}
