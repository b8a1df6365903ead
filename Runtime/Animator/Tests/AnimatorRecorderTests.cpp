// The recorder: rings and growing lists of snapshots with their times, frames found by time,
// playback restoring the evaluation (the pose follows the recorded one), a negative speed walking
// back through the frames, setters refused while playing back, and a recorder restarted when the
// Animator's bindings are cleared.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/AnimatorRecorder.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
class AnimatorRecording : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        Play();
        Frame({animator}, 0.25f);
    }
    const AvatarMemory& Memory() const { return *animator->GetEvaluation().m_AvatarMemory; }
    float ArmX() const { return arm->GetLocalPosition().x; }
};
} // namespace

TEST_F(AnimatorRecording, RingsKeepTheNewestFramesAndGrowingListsEveryOne)
{
    const struct
    {
        int32_t requested;
        int frames;
        int32_t capacity;
        size_t kept;
        float start, stop;
        int warnings;
    } cases[] = {
        {3, 5, 3, 3, 0.25f, 0.5f, 0},   // a full ring drops the oldest
        {8, 5, 8, 5, 0.0f, 0.5f, 0},    // a ring with room
        {0, 25, 0, 25, 0.0f, 3.0f, 0},  // growing
        {-4, 2, 0, 2, 0.0f, 0.125f, 0}, // growing
        {20000, 10003, 10000, 10000, 0.375f, 1250.25f, 1},
        {1000000000, 1, 10000, 1, 0.0f, 0.0f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        LogCapture log;
        AnimatorRecorder recorder(kMemAnimation);
        recorder.Allocate(c.requested);
        EXPECT_EQ(recorder.GetStartTime(), -1.0f);
        EXPECT_EQ(recorder.GetStopTime(), -1.0f);
        for (int i = 0; i < c.frames; ++i)
            recorder.RecordFrame(0.125f, Memory());
        EXPECT_EQ(recorder.GetCapacity(), c.capacity);
        EXPECT_EQ(recorder.GetFrameCount(), c.kept);
        EXPECT_EQ(recorder.GetStartTime(), c.start);
        EXPECT_EQ(recorder.GetStopTime(), c.stop);
        EXPECT_EQ(log.Count("Could not allocate requested frameCount for Animator Recording. 10000 frames where "
                            "allocated."),
                  c.warnings);
    }
    LogCapture log;
    AnimatorRecorder never(kMemAnimation);
    never.RecordFrame(0.1f, Memory());
    EXPECT_EQ(never.GetFrameCount(), 0u);
    EXPECT_TRUE(log.Contains("Could not record Animator. Frame allocation has failed."));
}

TEST_F(AnimatorRecording, FramesAreFoundAtOrBeforeTheTime)
{
    AnimatorRecorder recorder(kMemAnimation);
    float frameTime = -1.0f;
    EXPECT_EQ(recorder.FindFrame(0.0f, frameTime), nullptr);
    recorder.Allocate(4);
    for (int i = 0; i < 6; ++i) // frames at 0.2, 0.3, 0.4, 0.5 remain
        recorder.RecordFrame(0.1f, Memory());
    const struct
    {
        float t, frame;
    } cases[] = {{-1.0f, 0.2f}, {0.2f, 0.2f}, {0.29f, 0.2f}, {0.3f, 0.3f}, {0.45f, 0.4f}, {7.0f, 0.5f}};
    for (const auto& c : cases)
    {
        EXPECT_NE(recorder.FindFrame(c.t, frameTime), nullptr) << c.t;
        EXPECT_NEAR(frameTime, c.frame, 1e-5f) << c.t;
        EXPECT_NEAR(recorder.GetCurrentTime(), c.frame, 1e-5f) << c.t;
    }
}

TEST_F(AnimatorRecording, PlaybackRestoresTheRecordedPoseAndRefusesSetters)
{
    animator->StartRecording(0);
    std::vector<float> recorded;
    for (int i = 0; i < 4; ++i)
    {
        if (i == 2)
            SetAnimatorBool(*animator, AnimatorStringToHash("Go"), true);
        Frame({animator}, 0.25f);
        recorded.push_back(ArmX());
    }
    animator->StartPlayback(); // recording goes on
    EXPECT_EQ(animator->GetRecorderMode(), Animator::kRecorderRecord);
    animator->StopRecorder();
    animator->SetPlaybackTime(0.5f); // outside playback: nothing
    EXPECT_EQ(animator->GetPlaybackTime(), -1.0f);
    animator->StartPlayback();
    EXPECT_EQ(SetAnimatorBool(*animator, AnimatorStringToHash("Go"), false), kParameterPlayingBack);
    bool go = false;
    EXPECT_EQ(GetAnimatorBool(*animator, AnimatorStringToHash("Go"), go), kParameterDone);
    // Each recorded time plays the pose recorded then (the queued delta time is 0); in between
    // the rest of the time is evaluated.
    for (size_t i = 0; i < recorded.size(); ++i)
    {
        animator->SetPlaybackTime(0.25f * float(i));
        EXPECT_EQ(animator->GetPlaybackTime(), 0.25f * float(i));
        Frame({animator}, 0.25f);
        EXPECT_NEAR(ArmX(), recorded[i], 1e-4f) << i;
    }
    animator->SetPlaybackTime(0.125f);
    Frame({animator}, 0.25f);
    EXPECT_NEAR(ArmX(), IdleCurves::ArmX(0.625f), 1e-4f); // the first frame (Idle at 0.5) plus 0.125
    // Without a new playback time the state holds.
    Frame({animator}, 0.25f);
    EXPECT_NEAR(ArmX(), IdleCurves::ArmX(0.625f), 1e-4f);
}

TEST_F(AnimatorRecording, ANegativeSpeedWalksBackAndRecordingGoesOnFromThere)
{
    animator->StartRecording(0);
    for (int i = 0; i < 5; ++i) // frames at 0 .. 1
        Frame({animator}, 0.25f);
    EXPECT_NEAR(animator->GetRecorder().GetStopTime(), 1.0f, 1e-5f);
    animator->SetSpeed(-1.0f);
    EXPECT_EQ(animator->GetSpeed(), -1.0f);
    Frame({animator}, 0.5f);
    EXPECT_NEAR(animator->GetRecorder().GetCurrentTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(ArmX(), IdleCurves::ArmX(0.0f), 1e-4f); // the frame recorded at 0.5 (Idle looping at 1.0)
    EXPECT_EQ(SetAnimatorFloat(*animator, AnimatorStringToHash("Speed"), 1.0f), kParameterPlayingBack);
    animator->SetSpeed(1.0f);
    Frame({animator}, 0.25f);
    EXPECT_NEAR(animator->GetRecorder().GetStopTime(), 0.75f, 1e-5f);
    EXPECT_EQ(animator->GetRecorder().GetFrameCount(), 4u); // 0, 0.25, 0.5 and the new 0.75
    // Leaving the recorder with a negative speed stops the Animator, with the speed's warning.
    animator->SetSpeed(-2.0f);
    LogCapture log;
    animator->StopRecorder();
    EXPECT_EQ(animator->GetSpeed(), 0.0f);
    EXPECT_EQ(log.Count("Animator.speed must be a number of 0 or more"), 1);
}

TEST_F(AnimatorRecording, ClearingTheBindingsRestartsTheRecorder)
{
    animator->StartRecording(5);
    for (int i = 0; i < 3; ++i)
        Frame({animator}, 0.25f);
    animator->ClearBindings();
    EXPECT_EQ(animator->GetRecorder().GetFrameCount(), 0u);
    EXPECT_EQ(animator->GetRecorder().GetCapacity(), 5);
    animator->StopRecorder();
    animator->StartPlayback();
    animator->SetPlaybackTime(0.25f); // no frame: nothing restored, nothing queued
    EXPECT_EQ(animator->GetPlaybackTime(), 0.0f);
    Frame({animator}, 0.25f);
    EXPECT_TRUE(animator->IsInitialized());
}
