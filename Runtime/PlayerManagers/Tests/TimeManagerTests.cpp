// The time manager: clamped and scaled frame deltas, the first frames after a reset, a level
// load or a pause, capture frame rate, fixed-step accounting, smoothing and the settings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
double s_Now = 0.0;
double FakeClock() { return s_Now; }

class TimeManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTests::EnsureObjectModelInitialized();
        s_Now = 50.0;
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Time->SetClock(&FakeClock);
        m_Time->ResetTime(true);
    }
    void TearDown() override { DestroySingleObject(m_Time); }

    // The reset frame and the 0.02 frame that follows it.
    void SkipStartFrames()
    {
        m_Time->Update();
        m_Time->Update();
    }
    // Real time passes, then the frame step; returns the frame clock's advance.
    double Frame(double realSeconds)
    {
        const double before = m_Time->GetFrameTime();
        s_Now += realSeconds;
        m_Time->Update();
        return m_Time->GetFrameTime() - before;
    }
    int FixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            ++steps;
            EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
            EXPECT_LE(m_Time->GetFixedTime(), m_Time->GetFrameTime() + 1e-9);
        }
        EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
        return steps;
    }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(TimeManagerFixture, FirstFrameAfterResetKeepsTheClockAndTheNextAdvancesByTheFixedPauseStep)
{
    m_Time->SetTimeScale(2.0F);
    EXPECT_DOUBLE_EQ(0.0, Frame(5.0));
    EXPECT_EQ(1, m_Time->GetFrameCount());
    EXPECT_NEAR(0.04, Frame(5.0), 1e-9);
    EXPECT_NEAR(0.02, Frame(0.01), 1e-6); // scaled real time from here on
    EXPECT_EQ(3, m_Time->GetRenderedFrameCount());
}

struct FrameDeltaCase
{
    const char* name;
    float timeScale;
    double realDelta;
    double expectedAdvance;
};

class TimeManagerFrameDelta : public TimeManagerFixture, public testing::WithParamInterface<FrameDeltaCase>
{
};

TEST_P(TimeManagerFrameDelta, FrameAdvanceIsClampedAndScaled)
{
    const FrameDeltaCase& c = GetParam();
    SkipStartFrames();
    m_Time->SetTimeScale(c.timeScale);
    EXPECT_NEAR(c.expectedAdvance, Frame(c.realDelta), 1e-6) << c.name;
    EXPECT_NEAR(c.expectedAdvance, m_Time->GetDeltaTime(), 1e-6) << c.name;
    // Nothing lost to clamping is made up by the following frame.
    EXPECT_NEAR(0.01 * c.timeScale, Frame(0.01), 1e-6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeManagerFrameDelta,
                         testing::Values(FrameDeltaCase{"normal", 1.0F, 0.02, 0.02},
                                         FrameDeltaCase{"stall", 1.0F, 2.0, 1.0 / 3.0},
                                         FrameDeltaCase{"half speed", 0.5F, 0.02, 0.01},
                                         FrameDeltaCase{"stall at double speed", 2.0F, 2.0, 2.0 / 3.0},
                                         FrameDeltaCase{"no time passed", 1.0F, 0.0, 0.00001},
                                         FrameDeltaCase{"stopped", 0.0F, 0.5, 0.0}),
                         [](const testing::TestParamInfo<FrameDeltaCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST_F(TimeManagerFixture, CaptureFramerateFixesTheAdvanceWhateverTheRealTime)
{
    SkipStartFrames();
    m_Time->SetCaptureFramerate(25);
    m_Time->SetTimeScale(0.5F);
    EXPECT_NEAR(0.02, Frame(3.0), 1e-9);
    EXPECT_NEAR(3.0, m_Time->GetUnscaledDeltaTime(), 1e-9);
    EXPECT_NEAR(0.02, Frame(0.0), 1e-9);
}

TEST_F(TimeManagerFixture, LevelLoadRestartsTimeSinceLevelLoadAndSkipsOneFrame)
{
    SkipStartFrames();
    Frame(0.1);
    const double before = m_Time->GetCurTime();
    m_Time->DidLoadLevel();
    EXPECT_DOUBLE_EQ(0.0, m_Time->GetTimeSinceLevelLoad());
    EXPECT_DOUBLE_EQ(0.0, Frame(1.0));
    EXPECT_NEAR(0.02, Frame(1.0), 1e-9);
    EXPECT_NEAR(before + 0.02, m_Time->GetCurTime(), 1e-9);
    EXPECT_NEAR(0.02, m_Time->GetTimeSinceLevelLoad(), 1e-9);
}

TEST_F(TimeManagerFixture, ResumingFromPauseAdvancesByTheFixedPauseStep)
{
    SkipStartFrames();
    m_Time->SetResumedFromPause(true);
    EXPECT_NEAR(0.02, Frame(60.0), 1e-9);
    EXPECT_NEAR(0.05, Frame(0.05), 1e-6);
}

TEST_F(TimeManagerFixture, UnscaledAndRealTimesFollowTheRealClock)
{
    SkipStartFrames();
    m_Time->SetTimeScale(0.25F);
    Frame(0.2);
    EXPECT_NEAR(0.2, m_Time->GetUnscaledDeltaTime(), 1e-9);
    EXPECT_NEAR(0.2, m_Time->GetUnscaledTime(), 1e-9);
    s_Now += 1.0;
    EXPECT_NEAR(1.2, m_Time->GetRealtime(), 1e-9);
}

TEST_F(TimeManagerFixture, TimeStoppedOnlyCountsFrames)
{
    SkipStartFrames();
    m_Time->SetTimeStopped(true);
    EXPECT_DOUBLE_EQ(0.0, Frame(0.1));
    EXPECT_EQ(3, m_Time->GetFrameCount());
}

TEST_F(TimeManagerFixture, FirstFixedStepAfterResetRunsAtOnceWithoutAdvancing)
{
    EXPECT_TRUE(m_Time->StepFixedTime());
    EXPECT_DOUBLE_EQ(0.0, m_Time->GetFixedTime());
    EXPECT_DOUBLE_EQ(0.0, m_Time->GetCurTime());
    EXPECT_FALSE(m_Time->StepFixedTime());
}

TEST_F(TimeManagerFixture, FixedStepsKeepTheFixedClockAtMostOneStepBehindAndNeverAhead)
{
    SkipStartFrames();
    EXPECT_EQ(2, FixedSteps()); // the immediate first step, then 0.02
    int total = 0;
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame(0.05);
        const int steps = FixedSteps();
        EXPECT_TRUE(steps == 2 || steps == 3) << steps;
        total += steps;
        EXPECT_LT(m_Time->GetFrameTime() - m_Time->GetFixedTime(), 0.02 + 1e-6);
        // Outside the loop the active clock is the frame clock again.
        EXPECT_DOUBLE_EQ(m_Time->GetFrameTime(), m_Time->GetCurTime());
    }
    EXPECT_EQ(50, total);
}

TEST_F(TimeManagerFixture, InsideAFixedStepTheActiveClockIsTheFixedOne)
{
    SkipStartFrames();
    FixedSteps();
    Frame(0.05);
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_DOUBLE_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.02F, m_Time->GetDeltaTime());
}

TEST_F(TimeManagerFixture, StoppedTimeRunsNoFixedStepOnceCaughtUp)
{
    SkipStartFrames();
    FixedSteps();
    m_Time->SetTimeScale(0.0F);
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.1);
        EXPECT_EQ(0, FixedSteps());
    }
}

TEST_F(TimeManagerFixture, SmoothDeltaTimeMovesTowardsTheFrameDelta)
{
    SkipStartFrames();
    // After the 0.02 pause frame the weight restarts at 0: the first smoothed value is the delta.
    Frame(0.1);
    EXPECT_NEAR(0.1, m_Time->GetSmoothDeltaTime(), 1e-6);
    double previous = m_Time->GetSmoothDeltaTime();
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame(0.01);
        const double smooth = m_Time->GetSmoothDeltaTime();
        EXPECT_LT(smooth, previous + 1e-9);
        EXPECT_GT(smooth, 0.01 - 1e-6);
        previous = smooth;
    }
    EXPECT_NEAR(0.01, previous, 0.0005);
}

TEST_F(TimeManagerFixture, SettingsAreKeptConsistent)
{
    m_Time->SetFixedDeltaTime(0.5F);
    EXPECT_FLOAT_EQ(0.5F, m_Time->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(0.5F, m_Time->GetMaximumDeltaTime());

    m_Time->SetMaximumDeltaTime(0.1F);
    EXPECT_FLOAT_EQ(0.5F, m_Time->GetMaximumDeltaTime());

    m_Time->SetFixedDeltaTime(0.0F);
    EXPECT_FLOAT_EQ(0.0001F, m_Time->GetFixedDeltaTime());
    m_Time->SetFixedDeltaTime(100.0F);
    EXPECT_FLOAT_EQ(10.0F, m_Time->GetFixedDeltaTime());
}

TEST_F(TimeManagerFixture, OutOfRangeTimeScaleIsRefused)
{
    ObjectModelTests::LogCapture log;
    m_Time->SetTimeScale(100.0F);
    m_Time->SetTimeScale(-0.5F);
    m_Time->SetTimeScale(101.0F);
    EXPECT_FLOAT_EQ(100.0F, m_Time->GetTimeScale());
    EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
}

TEST_F(TimeManagerFixture, NotANumberMaximumDeltaTimeIsRefusedAndTheClampHolds)
{
    ObjectModelTests::LogCapture log;
    m_Time->SetMaximumDeltaTime(0.25F);
    m_Time->SetMaximumDeltaTime(std::nanf(""));
    EXPECT_FLOAT_EQ(0.25F, m_Time->GetMaximumDeltaTime());
    EXPECT_TRUE(log.Contains("Time.maximumDeltaTime must be a number."));
    SkipStartFrames();
    EXPECT_NEAR(0.25, Frame(3.0), 1e-6);
}

TEST_F(TimeManagerFixture, SettingsRoundTripThroughTheSerializedForm)
{
    m_Time->SetFixedDeltaTime(0.025F);
    m_Time->SetMaximumDeltaTime(0.2F);
    m_Time->SetTimeScale(1.5F);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(m_Time, bytes);
    ASSERT_EQ(12u, bytes.size());

    TimeManager* copy = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    ReadObjectFromArray(copy, bytes);
    copy->AwakeFromLoad(kLoadedFromFileAwakeFromLoad);
    EXPECT_FLOAT_EQ(0.025F, copy->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(0.2F, copy->GetMaximumDeltaTime());
    EXPECT_FLOAT_EQ(1.5F, copy->GetTimeScale());
    EXPECT_FLOAT_EQ(40.0F, copy->GetFixedTimeHolder().invDeltaTime);

    // A damaged step is clamped and the maximum raised to it.
    float damaged[3] = {50.0F, 0.1F, 1.0F};
    memcpy(bytes.data(), damaged, sizeof(damaged));
    ReadObjectFromArray(copy, bytes);
    copy->CheckConsistency();
    EXPECT_FLOAT_EQ(10.0F, copy->GetFixedDeltaTime());
    EXPECT_FLOAT_EQ(10.0F, copy->GetMaximumDeltaTime());
    DestroySingleObject(copy);
}

// A clock that moves on by 0.5 ms at every reading, so the wait's spin ends deterministically.
double TickingClock()
{
    s_Now += 0.0005;
    return s_Now;
}

TEST_F(TimeManagerFixture, TargetFrameRateKeepsASteadyCadence)
{
    m_Time->SetClock(&TickingClock);
    m_Time->WaitForTargetFrameRate(50.0F);
    const double firstStart = s_Now;
    const double frameTime = 1.0 / 50.0 - 0.0001;
    // Frames of 5 ms of work end one frame time after the previous frame start, not after the
    // previous wait's end.
    for (int frame = 1; frame <= 3; ++frame)
    {
        s_Now += 0.005;
        m_Time->WaitForTargetFrameRate(50.0F);
        EXPECT_GE(s_Now, firstStart + frame * frameTime - 1e-9);
        EXPECT_LT(s_Now, firstStart + frame * frameTime + 0.001);
    }
    // A frame longer than the frame time does not wait and restarts the cadence from its end.
    s_Now += 0.05;
    const double beforeLong = s_Now;
    m_Time->WaitForTargetFrameRate(50.0F);
    EXPECT_LT(s_Now - beforeLong, 0.001);
    const double restart = s_Now;
    s_Now += 0.005;
    m_Time->WaitForTargetFrameRate(50.0F);
    EXPECT_GE(s_Now, restart + frameTime - 1e-9);
    EXPECT_LT(s_Now, restart + frameTime + 0.001);

    // Rate 0: no limit.
    const double beforeUnlimited = s_Now;
    m_Time->WaitForTargetFrameRate(0.0F);
    EXPECT_LT(s_Now - beforeUnlimited, 0.001);
}

// A clock that moves on by 1 us at every reading and counts the readings, and a sleep that moves
// it on by the request plus a set lateness: the frame-rate wait without real time passing.
int s_ClockReadings = 0;
double s_SleepLateness = 0.0;
double s_LongestSleepRequest = 0.0;
double MicroTickingClock()
{
    ++s_ClockReadings;
    s_Now += 0.000001;
    return s_Now;
}
double LateSleep(double seconds)
{
    s_LongestSleepRequest = std::max(s_LongestSleepRequest, seconds);
    s_Now += seconds + s_SleepLateness;
    return seconds + s_SleepLateness;
}

TEST_F(TimeManagerFixture, TargetFrameRateSleepsBelowAMillisecondAndSpinsOnlyTheEnd)
{
    m_Time->SetClock(&MicroTickingClock);
    m_Time->SetSleep(&LateSleep);
    // Wake-ups on time, a little late, and later than the margin can follow.
    for (const double lateness : {0.0, 0.00003, 0.001})
    {
        SCOPED_TRACE(lateness);
        s_SleepLateness = lateness;
        m_Time->WaitForTargetFrameRate(0.0F);
        for (int frame = 0; frame < 40; ++frame)
        {
            // 100 us of work leave 0.8 ms to wait: most of it is slept, not spun.
            s_Now += 0.0001;
            s_ClockReadings = 0;
            s_LongestSleepRequest = 0.0;
            const double waitStart = s_Now;
            m_Time->WaitForTargetFrameRate(1000.0F);
            if (s_Now - waitStart > 0.0002)
            {
                EXPECT_GT(s_LongestSleepRequest, 0.0005) << "frame " << frame;
                // The spin covers the margin (at most 50 us) at 1 us per reading.
                EXPECT_LE(s_ClockReadings, 60) << "frame " << frame;
            }
        }
        // Once the margin has followed the lateness, an on-time or slightly late sleep ends
        // within a few microseconds of the frame time.
        if (lateness < 0.00005)
        {
            EXPECT_LE(s_ClockReadings, 20);
        }
    }
    m_Time->SetSleep(nullptr);
}

TEST_F(TimeManagerFixture, DescribedLayoutNamesTheThreeSettingsWithTheirMetaFlag)
{
    TypeTree tree;
    BuildTypeTree(*m_Time, tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("TimeManager", root.Type());
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    TypeTreeIterator field = root.Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        EXPECT_STREQ("float", field.Type());
        EXPECT_EQ(4, field->m_ByteSize);
        EXPECT_EQ(2048u, field->m_MetaFlag);
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
}
