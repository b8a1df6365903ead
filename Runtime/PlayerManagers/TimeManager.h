#pragma once
// The time manager (global game manager, manager-context slot 7): owns the game's clocks.
//
// - the frame (dynamic) clock that "Update" sees: the real time between frames, clamped to
//   [0.00001, maximumAllowedTimestep] and scaled by timeScale;
// - the fixed clock that physics and "FixedUpdate" step with, never running ahead of the frame
//   clock;
// - the real-time clock (seconds since start-up).
// The frame calls Update once per frame and StepFixedTime in its fixed-step loop until it
// returns false. Main thread only.
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

class TimeManager : public GlobalGameManager
{
    REGISTER_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(TimeManager)

public:
    // One clock. 32 bytes.
    struct TimeHolder
    {
        double curFrameTime;   // seconds
        double lastFrameTime;  // seconds
        float deltaTime;       // curFrameTime - lastFrameTime
        float smoothDeltaTime; // exponentially smoothed deltaTime
        float smoothingWeight; // grows towards 1 as frames are smoothed
        float invDeltaTime;    // 1 / deltaTime (1 for tiny deltas)
    };

    // The source of real time; GetTimeSinceStartup unless a test installs its own.
    typedef double ClockFunction();
    // Sleeps about the given seconds of real time and returns the seconds that passed;
    // Thread::SleepPrecisely unless a test installs its own.
    typedef double SleepFunction(double seconds);

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // Checks the loaded settings (CheckConsistency), then derives the fixed clock's smoothed and
    // inverse step from the step.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The setters' checks on stored settings: a non-finite step, maximum or scale takes its
    // default; the step is clamped into [0.0001, 10], the maximum raised to it, and the scale
    // clamped into [0, 100] (with an error).
    void CheckConsistency() override;

    // --- Own virtual operation ---
    // The frame's time step.
    virtual void Update();

    // One turn of the fixed-step loop: true while another fixed step is due (activeTime is then
    // the fixed clock); false once the fixed clock has caught up (activeTime is the frame clock),
    // or once the frame has run GetMaximumFixedStepsPerFrame steps (the rest are dropped).
    bool StepFixedTime();
    // ceil(maximum allowed timestep / fixed step), at least 1: the steps one frame may run.
    int GetMaximumFixedStepsPerFrame() const;
    // Restarts every clock at 0 (the frame delta starts at 0.02 when the world plays).
    void ResetTime(bool worldPlaying);
    // A level was loaded: timeSinceLevelLoad restarts at 0 and the next frame changes no clock.
    void DidLoadLevel();
    // The next frame advances by 0.02 x timeScale whatever the real time away was.
    void SetResumedFromPause(bool resumed);

    // Refused with an error outside [0, 100].
    void SetTimeScale(float scale);
    // Clamped into [0.0001, 10]; raises the maximum step to it.
    void SetFixedDeltaTime(float step);
    // Never below the fixed step.
    void SetMaximumDeltaTime(float maximum);
    // Seconds of real time since start-up (since the last ResetTime).
    double GetRealtime() const;
    // The frame-rate limit: waits until 1 / rate - 0.0001 seconds have passed since the last
    // frame start, keeping frame starts on a steady cadence. It sleeps until shortly before the
    // frame time (by the wake-up lateness seen lately) and spins only the rest on the clock.
    void WaitForTargetFrameRate(float rate);

    // --- The values the managed Time class reads ---
    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curFrameTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    // The frame clock, whether or not a fixed step is running.
    double GetFrameTime() const { return m_DynamicTime.curFrameTime; }
    double GetUnscaledTime() const { return m_RealtimeAtLastFrame; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumAllowedTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    bool IsTimeStopped() const { return m_TimeStopped; }
    void SetTimeStopped(bool stopped) { m_TimeStopped = stopped; }

    const TimeHolder& GetActiveTimeHolder() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }

    // Replaces the real-time source (null restores GetTimeSinceStartup); for tests and tools.
    void SetClock(ClockFunction* clock);
    // Replaces the frame-rate wait's sleep (null restores Thread::SleepPrecisely); for tests.
    void SetSleep(SleepFunction* sleep);

private:
    double Now() const { return m_Clock(); }

    TimeHolder m_FixedTime;   // its deltaTime is the serialized "Fixed Timestep"
    TimeHolder m_DynamicTime; // the frame clock
    TimeHolder m_ActiveTime;  // the fixed clock inside a fixed step, else the frame clock
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderedFrameCount;
    int m_Reserved;
    int m_CaptureFramerate;       // 0: off
    double m_ZeroTime;            // real time at which the game clock was 0
    double m_RealZeroTime;        // real time at start-up
    double m_LevelLoadOffset;     // added to the time for timeSinceLevelLoad
    double m_RealtimeAtLastFrame; // unscaled time
    double m_UnscaledDeltaTime;
    bool m_TimeStopped; // Update only counts frames
    bool m_InFixedStep;
    float m_TimeScale;              // serialized "m_TimeScale", 0 to 100
    float m_MaximumAllowedTimestep; // serialized "Maximum Allowed Timestep"
    double m_LastFrameStart;        // real time of the last frame start (frame-rate wait)
    int m_FixedStepsThisFrame;      // fixed steps run since the last Update
    double m_WakeUpMargin;          // seconds the frame-rate wait wakes before its frame time
    ClockFunction* m_Clock;
    SleepFunction* m_Sleep;
};

// The manager of manager-context slot 7.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
