// Audio sources through the manager's recorded mix: distance roll-off against the 2D level,
// pitch refusals, one-shots and their stop, pausing, scheduling and the play position.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

using namespace AudioTests;
using KavriTestSupport::LogCapture;

namespace
{
// A steady output frame well after the source started (the mix's value there).
float SteadyLevel(AudioComponentScene& scene, int blocks = 3)
{
    // The clock is read before rendering, so this is the last frame of the blocks about to be
    // mixed: from a clock of 0, three blocks end at frame 3071. The index counts mono frames and
    // does not fit a stereo mix.
    const size_t last = size_t(scene.manager().GetDSPClock()) + size_t(blocks) * kComponentBlock - 1;
    scene.Render(blocks);
    // Finish destroys the scene's objects, so callers must not touch their source after this call.
    const std::vector<float> mix = scene.Finish();
    // No test expects a negative level, so -1 makes a recording that is too short fail the
    // comparison.
    return mix.size() > last ? mix[last] : -1.0f;
}

// One second of a single value, looped: the mix holds a constant level however long the test
// renders, and that level divided by the value is the gain.
AudioSource& MakeConstantSource(AudioComponentScene& scene, const Vector3f& position, float value = 0.5f)
{
    AudioSource& source = Get<AudioSource>(scene.Make("Speaker", position, {"AudioSource"}));
    source.SetClip(&scene.MakeClip(std::vector<float>(kComponentRate, value)));
    source.SetLoop(true);
    return source;
}
} // namespace

TEST(AudioSourceRolloff, A3DSourceIsHeardAtItsRolloffGainOfThe2DLevel)
{
    // The curve's time is the distance as a share of the maximum distance. It falls from 1 at the
    // source to 0.5 at the maximum.
    AnimationCurve halfway;
    halfway.m_Curve.resize(2);
    halfway.m_Curve[0].value = 1.0f;
    halfway.m_Curve[1].time = 1.0f;
    halfway.m_Curve[1].value = 0.5f;
    halfway.m_Curve[0].outSlope = halfway.m_Curve[1].inSlope = -0.5f; // a straight line
    struct Case
    {
        const char* name;
        int mode;
        float minimum, maximum, distance, rolloffScale, gain;
    };
    // Logarithmic gain is min / (min + scale * (distance - min)): at 4 with scale 2 that is 1 / (1
    // + 2 * 3) = 1/7. Linear gain is (max - distance) / (max - min): at 6 between 2 and 10 that is
    // 4/8. The custom curve at 2 of 8 is read at 0.25, which gives 1 - 0.5 * 0.25 = 0.875.
    const Case cases[] = {
        {"logarithmic at 4, min 1", kRolloffLogarithmic, 1, 500, 4, 1, 0.25f},
        {"logarithmic inside min distance", kRolloffLogarithmic, 1, 500, 0.5f, 1, 1.0f},
        {"logarithmic at 4, roll-off scale 2", kRolloffLogarithmic, 1, 500, 4, 2, 1.0f / 7.0f},
        {"linear halfway", kRolloffLinear, 2, 10, 6, 1, 0.5f},
        {"linear beyond max", kRolloffLinear, 2, 10, 12, 1, 0.0f},
        {"linear with min equal to max", kRolloffLinear, 5, 5, 3, 1, 1.0f},
        {"custom curve at a quarter", kRolloffCustom, 1, 8, 2, 1, 0.875f},
        {"custom curve at the end", kRolloffCustom, 1, 8, 8, 1, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs its own scene, because reading the level finishes the recording.
        AudioComponentScene scene(1, c.rolloffScale);
        scene.MakeListener();
        // Straight ahead of the listener at the origin, so z alone is the distance.
        AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, c.distance));
        source.SetRolloffMode(c.mode);
        source.SetRolloffCurve(halfway);
        source.SetMinDistance(c.minimum);
        source.SetMaxDistance(c.maximum);
        source.SetSpatialBlend(1.0f);
        source.Play();
        EXPECT_NEAR(SteadyLevel(scene), 0.5f * c.gain, 1e-5);
    }
}

TEST(AudioSourceRolloff, TheSpatialBlendMixes2DAnd3D)
{
    // At distance 4 the source's roll-off gives a quarter, so a blend of 0.5 is expected at 0.5 *
    // (0.5 + 0.125) = 0.3125.
    for (float blend : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(blend);
        AudioComponentScene scene;
        scene.MakeListener();
        AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 4));
        source.SetSpatialBlend(blend);
        source.Play();
        EXPECT_NEAR(SteadyLevel(scene), 0.5f * ((1 - blend) + blend * 0.25f), 1e-5);
    }
}

TEST(AudioSourceRolloff, SettersClampAndTheRolloffGainStaysWithinOne)
{
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetMinDistance(-3);
    EXPECT_EQ(source.GetMinDistance(), 0.0f);
    source.SetMinDistance(1);
    // A maximum below the minimum is raised to it: 0.5 becomes 1.
    source.SetMaxDistance(0.5f);
    EXPECT_EQ(source.GetMaxDistance(), 1.0f);
    // The setter lets the two distances be equal; the consistency check moves the maximum just
    // above the minimum.
    source.CheckConsistency();
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 1.000001f);
    source.SetSpread(400);
    EXPECT_EQ(source.GetSpread(), 360.0f);
    // With both distances 0, distance / maximum has no usable value; the gain must still come out
    // as 1.
    source.SetRolloffMode(kRolloffCustom);
    source.SetMinDistance(0);
    source.SetMaxDistance(0);
    EXPECT_EQ(source.GetRolloffGain(5), 1.0f);
    // A mode outside the known ones also gives full gain.
    source.SetRolloffMode(7);
    EXPECT_EQ(source.GetRolloffGain(5), 1.0f);
}

TEST(AudioSourcePitch, RefusalsLeaveThePitchAsItWas)
{
    struct Case
    {
        const char* name;
        float pitch;
        int compression, loadType;
        const char* warning; // null: accepted
    };
    // The clip decides whether a negative pitch is accepted: the same compression format is
    // refused with load type 1 and accepted with load type 0. NaN and infinity are refused even
    // with a plain PCM clip.
    const Case cases[] = {
        {"NaN", std::nanf(""), 0, 0, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {"infinity", INFINITY, 0, 0, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {"negative, compressed in memory", -1, 2, 1, "Attempt to set pitch to a negative value"},
        {"negative, PCM", -1, 0, 1, nullptr},
        {"negative, decompressed on load", -1, 2, 0, nullptr},
        {"double", 2, 2, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioComponentScene scene;
        AudioSource& source = Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource"}));
        // The clip is set before the pitch, since a negative pitch is judged against it.
        source.SetClip(&scene.MakeClip(std::vector<float>(64, 0.5f), c.compression, c.loadType));
        // A known pitch to fall back on: after a refusal it must still be 0.5. The log capture
        // starts later, so it sees only the call under test.
        source.SetPitch(0.5f);
        LogCapture log;
        source.SetPitch(c.pitch);
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
            EXPECT_EQ(source.GetPitch(), 0.5f);
        }
        else
            EXPECT_EQ(source.GetPitch(), c.pitch);
    }
}

// Four blocks of clip at pitch 2 last two blocks of output. The source still plays after one block
// and has ended after four, which leaves room for its start a block after Play.
TEST(AudioSourcePitch, PitchTwoPlaysTheClipInHalfTheTime)
{
    AudioComponentScene scene;
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 0));
    // The helper makes a looping source, which would never end.
    source.SetLoop(false);
    source.SetSpatialBlend(0);
    source.SetClip(&scene.MakeClip(std::vector<float>(4 * kComponentBlock, 0.5f)));
    source.SetPitch(2.0f);
    source.Play();
    scene.Render(1);
    EXPECT_TRUE(source.IsPlaying());
    scene.Render(3);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourcePitch, AtZeroTheSourceWaitsInPlaceAndANegativePitchPlaysTheClipBackwards)
{
    // Every frame has its own value, so the mix shows which clip frame was played. The values
    // start at 1/2048 and not at 0, so the first frame heard can be told from silence.
    std::vector<float> ramp(2 * kComponentBlock);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / float(ramp.size());
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetSpatialBlend(0);
    source.SetClip(&scene.MakeClip(ramp));
    LogCapture log;
    // From the end, backwards: the ramp reversed, and then the one-shot source has ended.
    source.SetTimeSamples(uint32_t(ramp.size()));
    source.SetPitch(-1.0f);
    source.Play();
    // Two blocks for the clip and one for the late start.
    scene.Render(3);
    EXPECT_FALSE(source.IsPlaying());
    // At pitch 0 the source waits where it is, playing, until the pitch rises.
    source.SetPitch(1.0f);
    source.SetTimeSamples(0);
    source.Play();
    // Plays the first half of the ramp, which leaves the position at frame 1024, where pitch 0
    // must hold it.
    scene.Render(1);
    source.SetPitch(0.0f);
    scene.Render(2);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.GetTimeSamples(), uint32_t(kComponentBlock));
    source.SetPitch(1.0f);
    // The half that was left, one block, and one more for the source to be seen as ended.
    scene.Render(2);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(log.Text(), "");
    const std::vector<float> mix = scene.Finish();
    // The source starts a block after Play: find the reversed ramp's first frame.
    size_t start = 0;
    // Played backwards, the first frame heard is the ramp's last, 1.0.
    while (start < mix.size() && mix[start] == 0.0f)
        ++start;
    ASSERT_GE(mix.size(), start + 8 * size_t(kComponentBlock));
    for (size_t k = 0; k < ramp.size(); ++k)
        ASSERT_EQ(mix[start + k], ramp[ramp.size() - 1 - k]) << "frame " << k;
    // Then silence while it waited, and the second half of the ramp after it.
    size_t resumed = start + ramp.size();
    // The reversed ramp also ends on ramp[0], so the search begins just past it and finds the
    // start of the second play.
    while (resumed < mix.size() && mix[resumed] != ramp[0])
        ++resumed;
    ASSERT_LT(resumed + ramp.size(), mix.size());
    // Frames 0 to 1023 follow at once; from 1024 on they come 2048 frames later, the two blocks
    // spent at pitch 0.
    for (size_t k = 0; k < ramp.size(); ++k)
        ASSERT_EQ(mix[resumed + k + (k < size_t(kComponentBlock) ? 0 : 2 * size_t(kComponentBlock))], ramp[k])
            << "frame " << k;
}

TEST(AudioSourceOneShots, PlayTogetherAtTheirScaleAndStopWithTheSource)
{
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetSpatialBlend(0);
    // A full second long, so the silence after the stop cannot come from the clip running out.
    AudioClip& clip = scene.MakeClip(std::vector<float>(kComponentRate, 0.25f));
    source.PlayOneShot(clip, 1.0f);
    source.PlayOneShot(clip, 0.5f);
    EXPECT_EQ(source.GetOneShotCount(), 2);
    EXPECT_FALSE(source.IsPlaying()); // one-shots are not the main channel
    // Ten frames into the second block, past the late start of both one-shots.
    const size_t playing = size_t(scene.manager().GetDSPClock()) + kComponentBlock + 10;
    scene.Render(2);
    // With true the one-shots are stopped as well; the next test passes false and keeps them.
    source.Stop(true);
    EXPECT_EQ(source.GetOneShotCount(), 0);
    const size_t stopped = size_t(scene.manager().GetDSPClock()) + 10;
    scene.Render(2);
    const std::vector<float> mix = scene.Finish();
    ASSERT_GT(mix.size(), stopped);
    // The two scales add up: 0.25 * (1.0 + 0.5) = 0.375.
    EXPECT_NEAR(mix[playing], 0.25f * 1.5f, 1e-5);
    EXPECT_EQ(mix[stopped], 0.0f);
}

TEST(AudioSourceOneShots, StoppingTheMainChannelKeepsTheOneShots)
{
    AudioComponentScene scene;
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 0), 0.5f);
    source.SetSpatialBlend(0);
    source.Play();
    source.PlayOneShot(scene.MakeClip(std::vector<float>(kComponentRate, 0.125f)), 1.0f);
    scene.Render(1);
    source.Stop(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetOneShotCount(), 1);
    // Only the one-shot's 0.125 may remain; with the main channel still sounding the level would
    // be 0.625.
    EXPECT_NEAR(SteadyLevel(scene, 2), 0.125f, 1e-6);
}

TEST(AudioSourcePlayback, PauseThenPlayResumesWhereItStopped)
{
    AudioComponentScene scene;
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 0));
    source.SetSpatialBlend(0);
    source.Play();
    scene.Render(2);
    // The position counts clip frames; at pitch 1 two blocks move it to 2048.
    const uint32_t at = source.GetTimeSamples();
    EXPECT_EQ(at, 2u * kComponentBlock);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    scene.Render(2);
    EXPECT_EQ(source.GetTimeSamples(), at);
    // A negative argument is a delay in seconds. Five seconds would be 240000 frames, yet a single
    // block moves the position from 2048 to 3072, which is 0.064 s.
    source.Play(-5.0); // resumes: the delay is not taken
    EXPECT_TRUE(source.IsPlaying());
    scene.Render(1);
    EXPECT_EQ(source.GetTimeSamples(), at + kComponentBlock);
    EXPECT_NEAR(source.GetTime(), double(at + kComponentBlock) / kComponentRate, 1e-3);
}

// The delay, 0.05 * 48000 = 2400 frames, is not a multiple of 1024, so a start rounded to a block
// would miss the expected frame. Four blocks, 4096 frames, are enough to reach it.
TEST(AudioSourcePlayback, ADelayedPlayStartsOnItsSampleAndCountsAsPlaying)
{
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetSpatialBlend(0);
    source.SetClip(&scene.MakeClip(impulse));
    const uint64_t clock = scene.manager().GetDSPClock();
    source.Play(-0.05); // 2400 frames after the clock read at the next update
    EXPECT_TRUE(source.IsPlaying());
    scene.Render(4);
    const std::vector<float> mix = scene.Finish();
    ASSERT_GT(mix.size(), clock + 2400);
    // Checking every frame proves both the exact start and that nothing else sounds before or
    // after it.
    for (size_t i = 0; i < mix.size(); ++i)
        ASSERT_EQ(mix[i], i == clock + 2400 ? 1.0f : 0.0f) << "frame " << i;
}

TEST(AudioSourcePlayback, SettingTheTimeMovesThePlayPositionAndTheNextStart)
{
    AudioComponentScene scene;
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 0));
    // Set before Play, the time is where playing starts: frame 24000, and 25024 after one block.
    source.SetTime(0.5);
    EXPECT_EQ(source.GetTimeSamples(), uint32_t(kComponentRate / 2));
    source.Play();
    scene.Render(1);
    EXPECT_EQ(source.GetTimeSamples(), uint32_t(kComponentRate / 2 + kComponentBlock));
    // While playing, the new position can be read back without another update.
    source.SetTimeSamples(100);
    EXPECT_EQ(source.GetTimeSamples(), 100u);
}

TEST(AudioSourcePlayback, OutputDataIsWhatTheChannelLastMixed)
{
    // Each value tells its frame, so the data read back shows which part of the clip it came from.
    std::vector<float> ramp(kComponentRate);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / float(kComponentRate);
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetSpatialBlend(0);
    source.SetVolume(0.5f);
    source.SetClip(&scene.MakeClip(ramp));
    // Filled with -1, a value the ramp never holds, so that an untouched buffer can be recognised.
    std::vector<float> data(256, -1.0f);
    source.GetOutputData(data.data(), 256, 0);
    EXPECT_EQ(data[0], -1.0f); // nothing playing: left as it is
    source.Play();
    scene.Render(1);
    source.GetOutputData(data.data(), 256, 0);
    // The 256 frames asked for are the newest of the block, 768 to 1023, after the volume of 0.5:
    // data[0] is 768 / 48000 * 0.5 = 0.008.
    const float last = float(kComponentBlock - 1) / float(kComponentRate) * 0.5f;
    EXPECT_NEAR(data[255], last, 1e-6);
    EXPECT_NEAR(data[0], float(kComponentBlock - 256) / float(kComponentRate) * 0.5f, 1e-6);
}

TEST(AudioSourcePlayback, ADisabledSourceRefusesToPlay)
{
    AudioComponentScene scene;
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 0));
    source.SetEnabled(false);
    LogCapture log;
    source.Play();
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourcePlayback, ABuiltInFilterAloneCannotBePlayed)
{
    AudioComponentScene scene;
    // No clip is set, so the filter is the only thing on the object that Play could use. The
    // message carries the game object's name, Speaker.
    AudioSource& source =
        Get<AudioSource>(scene.Make("Speaker", Vector3f(0, 0, 0), {"AudioSource", "AudioLowPassFilter"}));
    LogCapture log;
    source.Play();
    EXPECT_TRUE(log.Contains("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                             "audiosource (Speaker)."));
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioListenerFollow, TheNewestListenerIsTheActiveOne)
{
    AudioComponentScene scene;
    AudioListener& first = scene.MakeListener();
    EXPECT_EQ(scene.manager().GetActiveListener(), &first);
    AudioListener& second = Get<AudioListener>(scene.Make("Second", Vector3f(0, 0, 0), {"AudioListener"}));
    EXPECT_EQ(scene.manager().GetActiveListener(), &second);
    // Disabling the newest listener hands the role back to the one made before it.
    second.SetEnabled(false);
    EXPECT_EQ(scene.manager().GetActiveListener(), &first);
}

TEST(AudioListenerFollow, SourcesMeasureFromTheListenersLastPosition)
{
    AudioComponentScene scene;
    AudioListener& listener = scene.MakeListener();
    listener.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 3));
    // Sources measure from the position taken at the listener's update, so moving the transform
    // needs this call to count.
    listener.Update(); // now at z = 3: the source at z = 7 is 4 away
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 7));
    source.SetSpatialBlend(1);
    source.Play();
    EXPECT_NEAR(SteadyLevel(scene), 0.5f * 0.25f, 1e-5);
}

TEST(AudioShutdown, TheManagerShutsDownWithPlayingSourcesWhenItIsNoLongerInItsSlot)
{
    // The player takes the manager out of its context slot before cleaning it up; clips that
    // still hold sounds dispose of them while the sound manager closes.
    AudioComponentScene scene;
    AudioSource& source = MakeConstantSource(scene, Vector3f(0, 0, 0));
    // The source must be sounding during the cleanup, so nothing stops it first.
    source.Play();
    scene.Render(1);
    AudioManager& manager = scene.manager();
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    manager.MainThreadCleanup();
    // Put back because the scene's destructor still has to destroy its objects and delete the
    // manager.
    SetManagerPtrInContext(ManagerContext::kAudioManager, &manager);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourceRolloff, A3DSourceIsPannedToItsSideAndSpreadWidensIt)
{
    // The listener at the origin faces +z: +x is its right. A source at (4, 0, 0), min distance
    // 1: a quarter of the level, on the right alone without spread, centred at 180 degrees.
    const struct
    {
        // Full level here is 0.5 * 0.25 = 0.125. The right side keeps it in all three cases while
        // the left grows with the spread: half of it at 90 degrees, all of it at 180.
        float spread, left, right;
    } cases[] = {{0, 0.0f, 0.125f}, {90, 0.0625f, 0.125f}, {180, 0.125f, 0.125f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spread);
        AudioComponentScene scene(2);
        scene.MakeListener();
        AudioSource& source = MakeConstantSource(scene, Vector3f(4, 0, 0));
        source.SetSpatialBlend(1.0f);
        source.SetSpread(c.spread);
        source.Play();
        // A frame index, as in SteadyLevel, but the stereo mix is interleaved: the frame's left
        // sample is at 2 * last and its right one follows.
        const size_t last = size_t(scene.manager().GetDSPClock()) + 3 * kComponentBlock - 1;
        scene.Render(3);
        const std::vector<float> mix = scene.Finish();
        ASSERT_GT(mix.size(), 2 * last + 1);
        EXPECT_NEAR(mix[2 * last], c.left, 1e-5);
        EXPECT_NEAR(mix[2 * last + 1], c.right, 1e-5);
    }
}
