// Sounds and channels through the audio manager, rendered by the kit's WAV writer (the option
// "audio-output-wav"): exact output, scheduled starts, DSP time net of pauses, queued parameters,
// channel ends and sound disposal.
#include <chrono>
#include <cmath>
#include <thread>
#include <gtest/gtest.h>
#include <fstream>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using AudioTests::AudioSettingsRow;
using AudioTests::StartedAudioManager;

namespace
{
// Mono out at 44.1 kHz in blocks of 256 frames, recorded into the folder's "mix.wav".
AudioSettingsRow MonoSettings()
{
    // With one output channel, a frame is one sample, so the tests can use the DSP clock directly
    // as an index into the recorded output.
    AudioSettingsRow settings;
    settings.speakerMode = 1;
    settings.sampleRate = 44100;
    settings.dspBufferSize = 256;
    return settings;
}

std::vector<float> Signal(size_t frames)
{
    std::vector<float> samples(frames);
    // The product stays within 0.6, so nothing clips. The slow cosine changes the height of
    // successive waves, so output shifted by a whole wave would not match either.
    for (size_t i = 0; i < frames; ++i)
        samples[i] = 0.6f * std::sin(float(i) * 0.031f) * std::cos(float(i) * 0.0007f);
    return samples;
}

SoundHandle LoadFile(SoundManager& sounds, const std::string& path, uint32_t mode, uint32_t extraFlags = 0)
{
    // The mode decides whether the sound is ready on return: with kModeNonBlocking it is still
    // loading and needs an update of the sound manager. A failed load comes back as an invalid
    // handle.
    StreamedResource resource;
    resource.m_Source = path.c_str();
    return sounds.GetHandle(resource, -1, mode, extraFlags, 0, false);
}

// Renders `blocks` blocks: the frame's audio update, as the player calls it.
void RenderBlocks(AudioManager& manager, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        // This order matters: the kit mixes first, then the sound manager reports the channels
        // that ended in that block, so their handles turn invalid within the same round.
        manager.Update();
        manager.GetSoundManager()->Update();
    }
}

class AudioPlaybackFixture : public testing::Test
{
protected:
    std::string Mix() const { return m_Folder / "mix.wav"; }
    std::string Input(const std::vector<float>& samples, int rate = 44100)
    {
        // The counter gives each input its own file, in0.wav, in1.wav and so on, so one test can
        // load several without overwriting.
        const std::string path = m_Folder / ("in" + std::to_string(m_Inputs++) + ".wav");
        AudioTests::WriteFloatWav(path, samples, 1, rate);
        return path;
    }
    std::vector<std::string> WavOption() const { return {"-audio-output-wav", Mix()}; }

    TemporaryFolder m_Folder;
    int m_Inputs = 0;
};
} // namespace

TEST_F(AudioPlaybackFixture, A2DSoundAtVolumeOneRendersItsFileWithinAMillionth)
{
    const std::vector<float> input = Signal(3000);
    // Kept outside the scope below, because the recording is read only after the manager is
    // destroyed.
    size_t start = 0;
    {
        StartedAudioManager manager(MonoSettings(), WavOption());
        SoundHandle sound = LoadFile(*manager->GetSoundManager(), Input(input), AudioKit::kMode2D);
        ASSERT_TRUE(sound.IsValid());
        EXPECT_EQ(sound->GetLengthPCM(), 3000u);
        EXPECT_EQ(sound->GetFrequency(), 44100.0f);
        // Created paused, so that the group can be chosen before the first sample is mixed.
        SoundChannel channel = sound.CreateChannel(true);
        ASSERT_TRUE(channel.IsValid());
        channel->setChannelGroup(manager->GetChannelGroup_NoFX_IgnoreVolume());
        // The field only holds the wanted state; UpdatePauseState passes it on to the kit channel.
        // Both steps are needed to start the sound.
        channel->m_Paused = false;
        channel->UpdatePauseState();
        start = size_t(manager->GetDSPClock()); // the start-up mixed a block already
        // 14 blocks are 3584 frames, so the last 584 show that silence follows the sound's 3000.
        RenderBlocks(*manager, 14);
    }
    const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
    ASSERT_GE(output.size(), start + 14u * 256u);
    for (size_t i = 0; i < output.size(); ++i)
    {
        // Before the start this subtraction wraps round to a huge value. The condition below tests
        // i >= start first, so the wrapped index is never used.
        const size_t at = i - start;
        ASSERT_NEAR(output[i], i >= start && at < input.size() ? input[at] : 0.0f, 1e-6) << "frame " << i;
    }
}

TEST_F(AudioPlaybackFixture, AScheduledStartLandsOnTheExactSampleNetOfPauses)
{
    std::vector<float> impulse(16, 0.0f);
    // A single full sample at the front marks the exact frame on which playback begins.
    impulse[0] = 1.0f;
    {
        StartedAudioManager manager(MonoSettings(), WavOption());
        SoundHandle sound = LoadFile(*manager->GetSoundManager(), Input(impulse), AudioKit::kMode2D);
        RenderBlocks(*manager, 2);
        const double before = manager->GetDSPTime();
        manager->SetPause(true);
        RenderBlocks(*manager, 1); // 256 ticks paused
        manager->SetPause(false);
        // The clock goes on through the pause but the DSP time does not, so the two are now 256
        // ticks apart.
        EXPECT_NEAR(manager->GetDSPTime(), before, 1e-12);
        // An absolute DSP time of half a second lands at 22050 + the 256 paused ticks.
        const uint64_t start = manager->ScheduledStartClock(0.5, manager->GetDSPClock());
        EXPECT_EQ(start, 22306u);
        // A negative time is a delay from the clock passed in: 7000 + 22050 = 29050, with no
        // paused ticks added. Zero means no schedule and gives 0.
        EXPECT_EQ(manager->ScheduledStartClock(-0.5, 7000), 7000u + 22050u);
        EXPECT_EQ(manager->ScheduledStartClock(0.0, 7000), 0u);
        SoundChannel channel = sound.CreateChannel(true);
        // The kit takes the 64-bit clock as two 32-bit halves, the high one first.
        channel->setDelay(AudioKit::kDelayDspClockStart, uint32_t(start >> 32), uint32_t(start));
        channel->m_Paused = false;
        channel->UpdatePauseState();
        // With the three blocks before, this makes 88 blocks or 22528 frames, past the impulse at
        // 22306.
        RenderBlocks(*manager, 85);
    }
    const std::vector<float> output = AudioTests::ReadWrittenWav(Mix());
    ASSERT_GT(output.size(), 22306u);
    // The comparison is exact: a start one sample off, or one between two samples, would put a
    // value other than 0 elsewhere.
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], i == 22306 ? 1.0f : 0.0f) << "frame " << i;
}

TEST_F(AudioPlaybackFixture, DSPTimeStandsStillThroughEitherPause)
{
    StartedAudioManager manager(MonoSettings(), WavOption());
    const double block = 256.0 / 44100.0;
    const double start = manager->GetDSPTime();
    RenderBlocks(*manager, 4);
    EXPECT_NEAR(manager->GetDSPTime(), start + 4 * block, 1e-12);
    struct Pause
    {
        // A pointer to the setter lets both kinds of pause run through the same checks.
        void (AudioManager::*set)(bool);
    };
    for (Pause pause : {Pause{&AudioManager::SetPause}, Pause{&AudioManager::SetApplicationPause}})
    {
        const double before = manager->GetDSPTime();
        ((*manager).*pause.set)(true);
        RenderBlocks(*manager, 3);
        EXPECT_NEAR(manager->GetDSPTime(), before, 1e-12);
        ((*manager).*pause.set)(false);
        // Ending the pause must not make up for the blocks mixed during it; the time goes on from
        // where it stopped, one block at a time.
        EXPECT_NEAR(manager->GetDSPTime(), before, 1e-12);
        RenderBlocks(*manager, 1);
        EXPECT_NEAR(manager->GetDSPTime(), before + block, 1e-12);
    }
    // Both at once: the time resumes only when both are cleared.
    const double before = manager->GetDSPTime();
    manager->SetPause(true);
    manager->SetApplicationPause(true);
    RenderBlocks(*manager, 1);
    // The application's pause is still set, so the block rendered next must not count.
    manager->SetPause(false);
    RenderBlocks(*manager, 1);
    EXPECT_NEAR(manager->GetDSPTime(), before, 1e-12);
    manager->SetApplicationPause(false);
    EXPECT_NEAR(manager->GetDSPTime(), before, 1e-12);
}

TEST_F(AudioPlaybackFixture, ParametersSetWhileASoundLoadsReachTheKitWhenItIsReady)
{
    StartedAudioManager manager(MonoSettings(), WavOption());
    KavriTestSupport::LogCapture log;
    SoundHandle sound = LoadFile(*manager->GetSoundManager(), Input(Signal(44100)), AudioKit::kModeNonBlocking);
    ASSERT_TRUE(sound.IsValid());
    // The sound stays in this state until the sound manager's update, so what is set on the
    // channel up to then can only be stored.
    EXPECT_EQ(sound->GetLoadState(), SoundHandleShared::kLoadingBank);
    EXPECT_EQ(sound->GetLengthMS(), 0.0f);
    SoundChannel channel = sound.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    EXPECT_EQ(channel->GetKitChannel(), nullptr);
    channel->m_Volume = 0.5f;
    channel->m_Pitch = 2.0f;
    channel->SetPositionPCM(100);
    // 500 ms at 44100 Hz is frame 22050; the earlier request for frame 100 is dropped, not added.
    channel->SetPositionMS(500); // the last position set wins
    channel->setDelay(AudioKit::kDelayDspClockStart, 0, 9000);
    const AudioKit::Vector position = {1, 2, 3};
    channel->set3DAttributes(&position, nullptr);
    // The kit refuses this value when it is finally sent. The error must be logged then, without
    // keeping the other parameters from arriving.
    channel->set3DPanLevel(2.0f); // kept as given, sent as given
    channel->m_Paused = false;
    uint32_t high = 1, low = 0;
    // Reading before the kit channel exists answers from the stored parameters.
    channel->getDelay(AudioKit::kDelayDspClockStart, high, low);
    EXPECT_EQ(low, 9000u);

    // Only the sound manager is updated, so no block is mixed and the kit's position is still
    // exactly the one requested.
    manager->GetSoundManager()->Update();
    EXPECT_EQ(sound->GetLoadState(), SoundHandleShared::kLoaded);
    AudioKit::Channel* kit = channel->GetKitChannel();
    ASSERT_NE(kit, nullptr);
    unsigned kitPosition = 0;
    kit->getPosition(&kitPosition, AudioKit::kTimeUnitPcm);
    EXPECT_EQ(kitPosition, 22050u);
    unsigned kitHigh = 1, kitLow = 0;
    kit->getDelay(AudioKit::kDelayDspClockStart, &kitHigh, &kitLow);
    EXPECT_EQ(kitLow, 9000u);
    float volume = 0.0f, frequency = 0.0f;
    bool paused = true;
    kit->getVolume(&volume);
    kit->getFrequency(&frequency);
    kit->getPaused(&paused);
    EXPECT_EQ(volume, 0.5f);
    // The pitch of 2 doubles the sound's own rate of 44100.
    EXPECT_EQ(frequency, 88200.0f);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(log.Contains("Error executing channel->set3DPanLevel(panlevel)"));
    // Nothing is left pending, the refused pan level included, so it is not sent again with each
    // update.
    EXPECT_EQ(channel->GetParameters().anyPending, false);
}

TEST_F(AudioPlaybackFixture, OneShotsScaleTheirVolumeAndAnEndedChannelLeavesNoHandle)
{
    StartedAudioManager manager(MonoSettings(), WavOption());
    SoundHandle sound = LoadFile(*manager->GetSoundManager(), Input(Signal(300)), AudioKit::kMode2D);
    SoundChannel oneShot = sound.CreateChannel(true);
    SoundChannel normal = sound.CreateChannel(true);
    // Both channels get the same volume and scale, so the one-shot flag set below is the only
    // difference: 0.5 * 0.5 = 0.25 with it, a plain 0.5 without.
    for (SoundChannel* channel : {&oneShot, &normal})
    {
        (*channel)->m_Volume = 0.5f;
        (*channel)->m_OneShotVolumeScale = 0.5f;
    }
    oneShot->m_IsOneShot = true;
    float volumes[2];
    int at = 0;
    for (SoundChannel* channel : {&oneShot, &normal})
    {
        (*channel)->UpdateVolume();
        (*channel)->GetKitChannel()->getVolume(&volumes[at++]);
        (*channel)->m_Paused = false;
        (*channel)->UpdatePauseState();
    }
    EXPECT_EQ(volumes[0], 0.25f);
    EXPECT_EQ(volumes[1], 0.5f);
    // A second handle to the same channel, to show that the channel's end invalidates every copy
    // and not just the first.
    SoundChannel copy = oneShot;
    RenderBlocks(*manager, 2); // 300 frames end within the second block
    EXPECT_FALSE(oneShot.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_FALSE(normal.IsValid());
}

// The mixer ends a channel before the frame's sound update reports it: a pause or resume asked
// in between (a scheduled start, the application's focus) finds nothing to change and is no error.
TEST_F(AudioPlaybackFixture, PausingAChannelThatEndedBeforeTheUpdateReportedItIsNoError)
{
    // The real-time output: its mixer thread ends the sound while no update runs here.
    StartedAudioManager manager(MonoSettings());
    SoundHandle sound = LoadFile(*manager->GetSoundManager(), Input(Signal(300)), AudioKit::kMode2D);
    SoundChannel channel = sound.CreateChannel(true);
    channel->m_Paused = false;
    channel->UpdatePauseState();
    bool playing = true;
    // 300 frames last about 7 ms; the limit of 1000 waits of 10 ms only keeps a stalled mixer from
    // hanging the test.
    for (int wait = 0; wait < 1000 && playing; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(AudioKit::kOk, channel->GetKitChannel()->isPlaying(&playing));
    }
    ASSERT_FALSE(playing) << "the mixer did not end 300 frames within 10 s";
    // The kit has finished, but the handle stays valid until the sound manager's update reports
    // the end. This is the gap the test needs.
    ASSERT_TRUE(channel.IsValid());
    KavriTestSupport::LogCapture log;
    // Pausing first makes both steps real changes of state, since the channel was last set to
    // play.
    for (bool paused : {true, false})
    {
        channel->m_Paused = paused;
        channel->UpdatePauseState();
    }
    EXPECT_EQ("", log.GetText());
    RenderBlocks(*manager, 1);
    EXPECT_FALSE(channel.IsValid());
}

TEST_F(AudioPlaybackFixture, SoundsAreSharedWhenAskedAndReleasedAfterTheirLastHandle)
{
    StartedAudioManager manager(MonoSettings(), WavOption());
    SoundManager& sounds = *manager->GetSoundManager();
    const std::string path = Input(Signal(100));
    {
        // An instance made without the shareable flag is never shared; one made with it is.
        SoundHandle c = LoadFile(sounds, path, AudioKit::kMode2D);
        // This request does not find the instance above, which lacks the flag, and makes a second.
        // The next one asks without the flag and still gets this second instance, so what counts
        // is how the existing instance was made.
        SoundHandle a = LoadFile(sounds, path, AudioKit::kMode2D, kSoundShareable);
        SoundHandle b = LoadFile(sounds, path, AudioKit::kMode2D);
        EXPECT_EQ(a.GetInstance(), b.GetInstance());
        EXPECT_NE(a.GetInstance(), c.GetInstance());
        EXPECT_EQ(sounds.CountSounds(), 2);
        EXPECT_FALSE(a->SetData(nullptr, 0, 0)); // a shared sample is not written
    }
    EXPECT_EQ(sounds.CountSounds(), 0); // disposed with their last handles
    // An update after the disposal must find nothing left to release.
    sounds.Update();
    EXPECT_EQ(sounds.CountSounds(), 0);

    KavriTestSupport::LogCapture log;
    SoundHandle missing = LoadFile(sounds, m_Folder / "missing.wav", AudioKit::kMode2D);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(log.Contains("Error: Cannot create AudioKit::Sound instance for resource"));
    // An invalid sound gives an invalid channel, so a caller can check the channel alone.
    EXPECT_FALSE(missing.CreateChannel(false).IsValid());
}

TEST_F(AudioPlaybackFixture, SampleAccessConvertsAndWrapsAtTheSoundsEnd)
{
    // Each accepted stored format: values that every format holds exactly.
    struct Case
    {
        const char* name;
        int tag, bits;
    };
    // Multiples of a quarter are exact in 16 and 24 bits as well as in float, which allows the
    // equality checks below.
    const std::vector<float> stored = {0.0f, 0.25f, -0.5f, 0.75f};
    for (const Case& c : {Case{"float", 3, 32}, Case{"16-bit", 1, 16}, Case{"24-bit", 1, 24}})
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data;
        for (float value : stored)
        {
            if (c.tag == 3)
            {
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
                data.insert(data.end(), bytes, bytes + 4);
                continue;
            }
            // Full scale is 2 to the power of bits - 1: in 16 bits, 0.75 becomes 24576 and -0.5
            // becomes -16384.
            const int32_t integer = int32_t(value * float(1 << (c.bits - 1)));
            // WAV samples are stored with the lowest byte first.
            for (int b = 0; b < c.bits / 8; ++b)
                data.push_back(uint8_t(integer >> (8 * b)));
        }
        const std::string path = m_Folder / (std::string(c.name) + ".wav");
        const std::vector<uint8_t> file = AudioKitTest::MakeWav(data.data(), data.size(), c.tag, c.bits, 1, 44100);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

        StartedAudioManager manager(MonoSettings(), WavOption());
        SoundHandle sound = LoadFile(*manager->GetSoundManager(), path, AudioKit::kMode2D);
        // Filled with a value no format stores here, so an element the read leaves out shows up.
        std::vector<float> read(4, 9.0f);
        ASSERT_TRUE(sound->GetData(read.data(), 4, 0));
        EXPECT_EQ(read, stored);
        // A window past the end goes on from the start: reading from frame 3 gives 3, 0, 1.
        ASSERT_TRUE(sound->GetData(read.data(), 3, 3));
        // Only three values were asked for; the fourth, 0.75, is still there from the read before.
        EXPECT_EQ(read, (std::vector<float>{0.75f, 0.0f, 0.25f, 0.75f}));
        // Writing from frame 2 fills 2 and 3, then 0 and 1; the fifth value does not fit.
        KavriTestSupport::LogCapture log;
        const std::vector<float> written = {0.125f, -0.25f, 0.375f, -0.125f, 0.5f};
        // The call succeeds although a value is dropped: a surplus is a warning, not a failure.
        ASSERT_TRUE(sound->SetData(written.data(), 5, 2));
        EXPECT_TRUE(log.Contains("1 sample(s) discarded")) << log.GetText();
        ASSERT_TRUE(sound->GetData(read.data(), 4, 0));
        EXPECT_EQ(read, (std::vector<float>{0.375f, -0.125f, 0.125f, -0.25f}));
    }
    // The warnings name the clip whose samples they are.
    StartedAudioManager manager(MonoSettings(), WavOption());
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    ASSERT_TRUE(clip->CreateUserSound("Tone", 4, 1, 44100, false, false));
    KavriTestSupport::LogCapture log;
    std::vector<float> values(6, 0.5f);
    // Six values meet a clip of four frames, so writing discards 2 and reading copies 4. Neither
    // wraps to fill the surplus, and both still return true.
    EXPECT_TRUE(clip->SetData(values.data(), 6, 0));
    EXPECT_TRUE(clip->GetData(values.data(), 6, 0));
    EXPECT_TRUE(log.Contains("Data too long to fit the audioclip: Tone. 2 sample(s) discarded")) << log.GetText();
    EXPECT_TRUE(log.Contains("Data longer than the AudioClip: Tone. 4 sample(s) copied")) << log.GetText();
    // Destroyed by hand while the manager still runs, as no fixture list owns the clip.
    DestroySingleObject(clip);
}
