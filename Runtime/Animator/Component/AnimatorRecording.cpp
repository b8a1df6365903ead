// The Animator's recorder modes: recording each evaluation, walking back with a negative speed,
// and playing back a recorded time.
#include <cmath>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"

void Animator::StartRecording(int frameCount)
{
    if (!EnsureInitialized())
        return;
    // Allocate drops the recorded frames, which playback still needs.
    if (m_RecorderMode == kRecorderPlayback)
        return;
    m_Recorder.Allocate(frameCount);
    m_RecorderMode = kRecorderRecord;
}

void Animator::StopRecorder()
{
    m_RecorderMode = kRecorderOffline;
    // A negative speed only means something while recording.
    if (m_Speed < 0.0f)
        SetSpeed(m_Speed);
}

void Animator::StartPlayback()
{
    // A running recording is left alone; StopRecorder has to end it before playback can start.
    if (m_RecorderMode != kRecorderRecord)
        m_RecorderMode = kRecorderPlayback;
}

void Animator::SetPlaybackTime(float t)
{
    if (m_RecorderMode == kRecorderPlayback)
        ApplyPlaybackTime(t);
}

void Animator::ApplyPlaybackTime(float t)
{
    float frameTime = 0.0f;
    const uint8_t* snapshot = m_Recorder.FindFrame(t, frameTime);
    // On failure the evaluation memory stays untouched and only the playback times are reset.
    if (snapshot == nullptr || !IsInitialized() || !std::isfinite(t))
    {
        m_PlaybackTime = 0.0f;
        m_PlaybackDeltaTime = 0.0f;
        return;
    }
    m_PlaybackTime = t;
    ReadAvatarMemorySnapshot(snapshot, *m_Evaluation.m_AvatarMemory);
    // The rest of the time past the snapshot: for t 0.53 and a frame at 0.5 it is 0.03, which
    // PrepareEvaluationInput takes as the delta time when playing back.
    m_PlaybackDeltaTime = t - frameTime;
}

void Animator::RecordFrame(float deltaTime)
{
    // Frame times follow the speed: a delta of 0.02 at speed 2 adds 0.04. Walking back restores
    // frames and records none.
    if (m_RecorderMode == kRecorderRecord && m_Speed >= 0.0f && IsInitialized())
        m_Recorder.RecordFrame(deltaTime * m_Speed, *m_Evaluation.m_AvatarMemory);
}
