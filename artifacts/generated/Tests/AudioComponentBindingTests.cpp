// Audio sources, script-made clips and script filters from scripts on the real runtime, with the
// audio manager recording its mix into a WAV file between the managed calls.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#include <string>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"
#include "artifacts/generated/Tests/AudioCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysicsManager.h"
#include "artifacts/generated/Tests/ScopedAudioManager.h"

using BindingTests::RunManaged;

namespace
{
std::string RunAudioComponentTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.AudioComponentTests::") + method).c_str());
}

} // namespace

TEST(AudioComponentBindings, AScriptFilterThatDoublesTheSamplesDoublesTheOutput)
{
    ScopedWavCapture capture;
    size_t before = 0, after = 0;
    {
        ScopedAudioManager audio;
        EXPECT_EQ(RunAudioComponentTest("PlaySteadyClip"), "True True 4800 1 48000");
        RenderAudioBlocks(audio.Get(), 3);
        before = size_t(audio.Get().GetDSPClock()) - 100;
        EXPECT_EQ(RunAudioComponentTest("AddDoubler"), "added");
        RenderAudioBlocks(audio.Get(), 3);
        after = size_t(audio.Get().GetDSPClock()) - 100;
        EXPECT_EQ(RunAudioComponentTest("Finish"), "done");
    }
    std::vector<float> samples;
    int channels = 0;
    ASSERT_TRUE(capture.Read(samples, channels));
    ASSERT_GT(samples.size(), after * size_t(channels));
    EXPECT_FLOAT_EQ(samples[before * size_t(channels)], 0.25f);
    EXPECT_FLOAT_EQ(samples[after * size_t(channels)], 0.5f);
}

TEST(AudioComponentBindings, AScriptFilterRunsOnTheRealTimeMixingThreadOfSdlsOutput)
{
    ScopedSdlDiskDevice device;
    {
        ScopedAudioManager audio;
        ASSERT_EQ(RunAudioComponentTest("PlaySteadyClip"), "True True 4800 1 48000");
        audio.Get().Update(); // the source starts
        EXPECT_EQ(RunAudioComponentTest("AddThreadNotingDoubler"), "added");
        // The device's thread mixes on its own; the main thread runs the frame's audio update
        // (which puts the new filter in the source's chain) and looks.
        int calls = 0, onMain = -1;
        for (int i = 0; i < 1000 && calls < 8; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.Get().Update();
            ASSERT_EQ(std::sscanf(RunAudioComponentTest("DoublerCalls").c_str(), "%d %d", &calls, &onMain), 2);
        }
        EXPECT_GE(calls, 8);
        EXPECT_EQ(onMain, 0);
        EXPECT_EQ(RunAudioComponentTest("Finish"), "done");
    }
    // What the device played once the filter joined: the steady 0.25 doubled, block after block.
    size_t doubled = 0;
    for (float sample : device.Played())
        doubled += sample == 0.5f;
    EXPECT_GT(doubled, 8u * 1024u);
}

TEST(AudioComponentBindings, AStreamedClipsReaderRunsOnTheRealTimeMixingThreadOfSdlsOutput)
{
    ScopedSdlDiskDevice device;
    {
        ScopedAudioManager audio;
        EXPECT_EQ(RunAudioComponentTest("PlayStreamedCosine"), "0 True");
        // Past the clip's 4800 frames: the reader was asked, and told of the loop (of every loop,
        // should the device have played it more than once meanwhile).
        std::string reads;
        for (int i = 0; i < 1000 && reads.rfind("True jumps: 0", 0) != 0; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.Get().Update();
            reads = RunAudioComponentTest("StreamedCosineReads");
        }
        EXPECT_EQ(reads.find_first_not_of("True jumps: 0"), std::string::npos) << reads;
        EXPECT_EQ(reads.rfind("True jumps: 0", 0), 0u) << reads;
        EXPECT_EQ(RunAudioComponentTest("Finish"), "done");
    }
    const std::vector<float> samples = device.Played();
    // Stereo frames: from the first that is not silent, the formula's, and at frame 4800 its
    // start again (the device may have played no further before the source went away).
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f)
        ++first;
    const size_t start = first / 2;
    ASSERT_GE(samples.size(), (start + 4801) * 2);
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; k <= 4800; ++k)
    {
        const double expected = 0.5 * std::cos(2.0 * pi * 440.0 * double(k % 4800) / 48000.0);
        ASSERT_NEAR(samples[(start + k) * 2], expected, 1e-6) << "frame " << k;
    }
}

TEST(AudioComponentBindings, AClipMadeWithAReaderHoldsWhatTheReaderWrote)
{
    ScopedAudioManager audio;
    EXPECT_EQ(RunAudioComponentTest("ClipFromAReader"), "True True 0.208");
}

TEST(AudioComponentBindings, AClipMadeWithAReaderPlaysWhatTheReaderWrote)
{
    ScopedWavCapture capture;
    {
        ScopedAudioManager audio;
        EXPECT_EQ(RunAudioComponentTest("PlayRamp"), "True");
        RenderAudioBlocks(audio.Get(), 4);
        EXPECT_EQ(RunAudioComponentTest("Finish"), "done");
    }
    std::vector<float> samples;
    int channels = 0;
    ASSERT_TRUE(capture.Read(samples, channels));
    ASSERT_GT(channels, 0);
    // The ramp starts where the mix first holds 1 / 10000; from there every frame is the next
    // step, on every output channel.
    size_t first = 0;
    while (first < samples.size() && samples[first] != 1.0f / 10000.0f)
        ++first;
    const size_t start = first / size_t(channels);
    ASSERT_LT((start + 2000) * size_t(channels), samples.size());
    for (size_t k = 0; k < 2000; ++k)
        for (int c = 0; c < channels; ++c)
            ASSERT_EQ(samples[(start + k) * size_t(channels) + size_t(c)], float(k + 1) / 10000.0f) << "frame " << k;
}

TEST(AudioComponentBindings, AStreamedClipIsReadFromItsScriptAsItPlaysAndToldWhereItLoops)
{
    ScopedWavCapture capture;
    size_t played = 0; // the frames mixed while the stream played
    {
        ScopedAudioManager audio;
        // Nothing is read before the clip plays.
        EXPECT_EQ(RunAudioComponentTest("PlayStreamedCosine"), "0 True");
        // 8 blocks of 1024 frames: past the clip's 4800 frames once.
        RenderAudioBlocks(audio.Get(), 8);
        played = size_t(audio.Get().GetDSPClock());
        EXPECT_EQ(RunAudioComponentTest("StreamedCosineReads"), "True jumps: 0");
        EXPECT_EQ(RunAudioComponentTest("Finish"), "done");
    }
    std::vector<float> samples;
    int channels = 0;
    ASSERT_TRUE(capture.Read(samples, channels));
    ASSERT_GT(channels, 0);
    // The stream starts where the mix first holds its first frame, 0.5; from there each frame is
    // the formula's, wrapping at 4800, on every output channel.
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f)
        ++first;
    const size_t start = first / size_t(channels);
    ASSERT_GE(samples.size(), played * size_t(channels));
    ASSERT_GT(played, start + 4800u);
    const size_t frames = played - start;
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; k < frames; ++k)
    {
        const double expected = 0.5 * std::cos(2.0 * pi * 440.0 * double(k % 4800) / 48000.0);
        for (int c = 0; c < channels; ++c)
            ASSERT_NEAR(samples[(start + k) * size_t(channels) + size_t(c)], expected, 1e-6) << "frame " << k;
    }
}

namespace
{
// The frequency heard in the first channel of twelve fixed steps of a scene a script sets up
// (rising zero crossings over the blocks after the first two), once the script's answer is as
// expected; -1 when the capture cannot be read.
double HeardFrequencyOfAMovingScene(const char* setUp, const char* expectedAnswer, const char* finish)
{
    ScopedPhysicsManager physics;
    ScopedWavCapture capture;
    {
        ScopedAudioManager audio;
        EXPECT_EQ(RunAudioComponentTest(setUp), expectedAnswer);
        for (int block = 0; block < 12; ++block)
        {
            audio.Get().FixedUpdate();
            RenderAudioBlocks(audio.Get(), 1);
        }
        EXPECT_EQ(RunAudioComponentTest(finish), "done");
    }
    std::vector<float> samples;
    int channels = 0;
    if (!capture.Read(samples, channels))
        return -1.0;
    const size_t frames = samples.size() / size_t(channels);
    EXPECT_GT(frames, 10u * 1024u);
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = 2 * 1024 + 1; i < std::min<size_t>(frames, 10 * 1024); ++i)
        if (samples[(i - 1) * size_t(channels)] <= 0.0f && samples[i * size_t(channels)] > 0.0f)
        {
            if (rises++ == 0)
                first = i;
            last = i;
        }
    EXPECT_GT(rises, 50u);
    return rises > 1 ? double(rises - 1) * 48000.0 / double(last - first) : 0.0;
}
} // namespace

TEST(AudioComponentBindings, RigidBodiesGiveTheirVelocityForDoppler)
{
    // Speeds of a tenth of the speed of sound (340), along the line between the two; only the
    // bodies' velocities say anything moves.
    struct Case
    {
        const char* setUp;
        const char* finish;
        double heard;
    };
    const Case cases[] = {
        // A source moving away: 340 / (340 + 34) of its pitch.
        {"PlayToneOnAMovingBody", "Finish", 1000.0 * 340.0 / 374.0},
        // A listener moving towards the source: (340 + 34) / 340 of its pitch.
        {"PlayToneToAListenerOnAMovingBody", "FinishListener", 1000.0 * 374.0 / 340.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setUp);
        EXPECT_NEAR(HeardFrequencyOfAMovingScene(c.setUp, "34 True", c.finish), c.heard, 2.0);
    }
}

TEST(AudioComponentBindings, ScriptsPlayPauseAndStopSources)
{
    ScopedAudioManager audio;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(RunAudioComponentTest("PlayPauseAndStop"), "False 0 1 24000 True False False 0");
    EXPECT_TRUE(log.Contains("Attempt to set pitch to NaN value from script ignored!"));
    EXPECT_EQ(2, log.Count("rolloffFactor is not supported anymore.")) << log.Text();
    EXPECT_EQ(1, log.Count("minVolume is not supported anymore.")) << log.Text();
}

TEST(AudioComponentBindings, ClipShapesTimesAndDelaysPastTheirRangesAreRefusedOrClamped)
{
    ScopedAudioManager audio;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(RunAudioComponentTest("HostileClipShapes"), "refused refused refused refused 1000/2/48000");
    EXPECT_EQ(RunAudioComponentTest("HostileTimesAndDelays"), "True True True True 5000 10");
}

TEST(AudioComponentBindings, ScriptsRecordFromTheTestCaptureDevice)
{
    // An SDL2 audio driver that does not exist keeps the machine's own microphones out.
    ScopedEnvironmentVariable noCaptureDevices("SDL_AUDIODRIVER", "no-such-driver");
    TemporaryFolder folder;
    const std::string input = folder / "voice.wav";
    const std::vector<uint8_t> wav = AudioKitTest::MakeWavFloat(std::vector<float>(800, 0.25f), 1, 8000);
    FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    // Mixed only when the test says so (the WAV writer), so the recording stands at 0.
    const std::string mix = folder / "mix.wav";
    const char* argv[] = {"BindingTests", "-audio-record-test-wav", input.c_str(), "-audio-output-wav", mix.c_str()};
    SetupArgv(5, argv);
    {
        ScopedAudioManager audio;
        // Without the user's leave nothing is listed or recorded; the granted request lets it.
        EXPECT_EQ(RunAudioComponentTest("Microphones"), "0 null False 8000 8000 False 0");
        EXPECT_EQ(RunAudioComponentTest("AskForTheMicrophone"), "False False");
        GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(true);
        EXPECT_EQ(RunAudioComponentTest("AskForTheMicrophone"), "True True");
        EXPECT_EQ(RunAudioComponentTest("Microphones"),
                  "1 Test capture (voice.wav) Microphone 8000 True 8000 8000 False 0");
    }
    const char* program = "BindingTests";
    SetupArgv(1, &program);
    ScopedAudioManager withoutDevice;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(RunAudioComponentTest("Microphones"), "0 null False 0 0 False 0");
    EXPECT_TRUE(log.Contains("Failed to get record driver caps")) << log.Text();
}

TEST(AudioComponentBindings, ScriptsReadTheSpectraOfASourceAndTheListener)
{
    ScopedWavCapture capture;
    {
        ScopedAudioManager audio;
        KavriTestSupport::LogCapture log;
        EXPECT_EQ(RunAudioComponentTest("PlaySine"), "True");
        RenderAudioBlocks(audio.Get(), 3);
        EXPECT_EQ(RunAudioComponentTest("ReadSpectra"),
                  "0.50 0.00 0.50 0.50 -1 AudioListener.GetOutputDataHelper failed; invalid channel");
        EXPECT_TRUE(log.Contains("AudioSource.GetSpectrumData failed; the array's length (100) must be a power of two"))
            << log.Text();
        EXPECT_EQ(RunAudioComponentTest("Finish"), "done");
    }
}

TEST(AudioComponentBindings, ScriptsSetReverbZones)
{
    ScopedAudioManager audio;
    // Defaults (preset Generic); a maximum below the minimum, a room level below -10000; preset
    // Hangar's room and decay replace them; the user preset keeps values set afterwards, clamped.
    EXPECT_EQ(RunAudioComponentTest("ReverbZone"), "10 15 Generic 1.49 20 -10000 -1000 10.05 20 1000 0");
}

TEST(AudioComponentBindings, PlayClipAtPointPlaysFromATemporaryObjectForTheClipsRealLength)
{
    // The clip lasts 5.34 frames of real time whatever the time scale: the frame the object is
    // made in and the six after it see it, and it is destroyed at the end of the sixth. Below
    // 0.01 the scale counts as 0.01, so at 0.005 it lives twice as long, 10.68 frames; there the
    // fixed clock, whose steps are at least 0.0001 s (1.2 frames), may start the count up to a
    // frame early (a scale taken as is would end it after 5.34).
    struct Case
    {
        const char* scale;
        int leastFramesAlive;
        int mostFramesAlive;
    };
    const Case cases[] = {
        {"ScaleTime1", 7, 7},
        {"ScaleTime2", 7, 7},
        {"ScaleTimeHalf", 7, 7},
        {"ScaleTimeTiny", 11, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        ScopedWavCapture capture;
        {
            ScopedAudioManager audio;
            EXPECT_EQ(RunAudioComponentTest(c.scale), "scaled");
            EXPECT_EQ(RunAudioComponentTest("PlayKnockAtPoint"), "(1000 2000 3000) Knock 0.5 1 True False");
            RenderAudioBlocks(audio.Get(), 2);
            int frames = 1;
            while (frames < 40 && RunAudioComponentTest("OneShotPlayerAlive") == "True")
                ++frames;
            EXPECT_GE(frames, c.leastFramesAlive);
            EXPECT_LE(frames, c.mostFramesAlive);
            EXPECT_EQ(RunAudioComponentTest("RestoreTimeScale"), "restored");
        }
        // Heard: the clip's steady samples reach the mix.
        std::vector<float> samples;
        int channels = 0;
        ASSERT_TRUE(capture.Read(samples, channels));
        EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0.0f);
    }
}
