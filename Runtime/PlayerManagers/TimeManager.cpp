#include "Runtime/PlayerManagers/TimeManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

namespace
{
const float kDefaultFixedDeltaTime = 0.02F;
const float kDefaultMaximumAllowedTimestep = 1.0F / 3.0F;
const float kDefaultTimeScale = 1.0F;
const float kMaximumTimeScale = 100.0F;
const float kMinimumFixedDeltaTime = 0.0001F;
const float kMaximumFixedDeltaTime = 10.0F;
const double kMinimumFrameDelta = 0.00001;
const double kDeltaTimeAfterPause = 0.02;
const float kSmoothingStep = 0.2F;
// The most fixed steps one frame may run whatever the settings (10 s in steps of 0.0001 s).
const int kMaximumFixedStepsBound = 100000;
// How early the frame-rate wait wakes to spin the rest: starts at 30 us, then follows the
// lateness of the wake-ups between 5 us and 50 us. The bound keeps the spin at most 5% of a frame
// at 1000 frames per second: on a busy machine, whose wake-ups come later than that, a longer
// spin would burn a core for little precision (the spinning thread is preempted as well).
const double kInitialWakeUpMargin = 0.00003;
const double kMinimumWakeUpMargin = 0.000005;
const double kMaximumWakeUpMargin = 0.00005;

float ClampFixedDeltaTime(float step)
{
    return std::min(std::max(step, kMinimumFixedDeltaTime), kMaximumFixedDeltaTime);
}
} // namespace

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_FixedTime = TimeHolder();
    m_DynamicTime = TimeHolder();
    m_ActiveTime = TimeHolder();
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_FirstFrameAfterReset = false;
    m_FirstFrameAfterPause = false;
    m_FirstFixedFrameAfterReset = false;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;
    m_Reserved = 0;
    m_CaptureFramerate = 0;
    m_ZeroTime = 0.0;
    m_RealZeroTime = 0.0;
    m_LevelLoadOffset = 0.0;
    m_RealtimeAtLastFrame = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_TimeStopped = false;
    m_InFixedStep = false;
    m_TimeScale = kDefaultTimeScale;
    m_MaximumAllowedTimestep = kDefaultMaximumAllowedTimestep;
    m_LastFrameStart = 0.0;
    m_FixedStepsThisFrame = 0;
    m_WakeUpMargin = kInitialWakeUpMargin;
    m_Clock = &GetTimeSinceStartup;
    m_Sleep = &Thread::SleepPrecisely;
    ResetTime(Kavri::IsWorldPlaying);
}

void TimeManager::SetClock(ClockFunction* clock) { m_Clock = clock != nullptr ? clock : &GetTimeSinceStartup; }

void TimeManager::SetSleep(SleepFunction* sleep) { m_Sleep = sleep != nullptr ? sleep : &Thread::SleepPrecisely; }

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A data file may hold any bits: the stored settings pass the checks the setters apply
    // before the fixed clock is derived from them.
    CheckConsistency();
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0F / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Infinity and NaN take the defaults; NaN is not ordered, so it would pass any clamp.
    if (!std::isfinite(m_FixedTime.deltaTime))
        m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_FixedTime.deltaTime = ClampFixedDeltaTime(m_FixedTime.deltaTime);
    if (!std::isfinite(m_MaximumAllowedTimestep))
        m_MaximumAllowedTimestep = kDefaultMaximumAllowedTimestep;
    m_MaximumAllowedTimestep = std::max(m_MaximumAllowedTimestep, m_FixedTime.deltaTime);
    if (!std::isfinite(m_TimeScale))
    {
        ErrorString(Format("The stored time scale is not a number; %g is used.", kDefaultTimeScale));
        m_TimeScale = kDefaultTimeScale;
    }
    else if (m_TimeScale < 0.0F || m_TimeScale > kMaximumTimeScale)
    {
        const float clamped = std::clamp(m_TimeScale, 0.0F, kMaximumTimeScale);
        ErrorString(Format("The stored time scale %g is out of range; %g is used. It needs to be between 0 and %g.",
                           m_TimeScale, clamped, kMaximumTimeScale));
        m_TimeScale = clamped;
    }
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;
    m_FixedStepsThisFrame = 0;
    if (m_TimeStopped)
        return;

    const double now = Now();
    const double t = now - m_ZeroTime;
    const double real = now - m_RealZeroTime;
    m_UnscaledDeltaTime = real - m_RealtimeAtLastFrame;
    m_RealtimeAtLastFrame = real;

    const double current = m_DynamicTime.curFrameTime;
    double next;
    if (m_CaptureFramerate > 0)
    {
        next = (1.0 / m_CaptureFramerate) * m_TimeScale + current;
    }
    else if (m_FirstFrameAfterReset)
    {
        // The first frame after a reset or a level load keeps every clock where it is.
        m_FirstFrameAfterReset = false;
        return;
    }
    else if (m_FirstFrameAfterPause)
    {
        next = kDeltaTimeAfterPause * m_TimeScale + current;
    }
    else
    {
        const double delta = t - current;
        if (delta > m_MaximumAllowedTimestep)
            next = static_cast<double>(m_MaximumAllowedTimestep) * m_TimeScale + current;
        else if (delta < kMinimumFrameDelta)
            next = kMinimumFrameDelta * m_TimeScale + current;
        else if (std::fabs(m_TimeScale - 1.0F) > 0.000001F)
            next = static_cast<float>(delta) * m_TimeScale + current;
        else
            next = t;
    }

    m_DynamicTime.lastFrameTime = current;
    m_DynamicTime.curFrameTime = next;
    m_DynamicTime.deltaTime = static_cast<float>(next - m_DynamicTime.lastFrameTime);
    m_DynamicTime.invDeltaTime = m_DynamicTime.deltaTime > kMinimumFrameDelta ? 1.0F / m_DynamicTime.deltaTime : 1.0F;

    // Smoothing: the weight grows towards 1, so early frames count more until history builds up.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8F + kSmoothingStep;
    const float k = kSmoothingStep / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0F - k) * m_DynamicTime.smoothDeltaTime + m_DynamicTime.deltaTime * k;

    m_ActiveTime = m_DynamicTime;
    // The game clock continues from the new time, so time lost to clamping is not made up later.
    m_ZeroTime = now - next;

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        m_DynamicTime.smoothingWeight = 0.0F;
    }
}

int TimeManager::GetMaximumFixedStepsPerFrame() const
{
    // The fixed clock catches up by at most the maximum allowed timestep of game time in one
    // frame (at least one step): a tiny step under a large time scale would otherwise run
    // hundreds of thousands of steps, and a frame that long makes the next one longer still.
    const double steps = std::ceil(static_cast<double>(m_MaximumAllowedTimestep) / m_FixedTime.deltaTime);
    if (!(steps >= 1.0))
        return 1;
    return steps < static_cast<double>(kMaximumFixedStepsBound) ? static_cast<int>(steps) : kMaximumFixedStepsBound;
}

bool TimeManager::StepFixedTime()
{
    bool due =
        m_FirstFixedFrameAfterReset || !(m_FixedTime.curFrameTime + m_FixedTime.deltaTime > m_DynamicTime.curFrameTime);
    if (due && m_FixedStepsThisFrame >= GetMaximumFixedStepsPerFrame())
    {
        // The steps left over are dropped, as the frame clock drops real time beyond the
        // maximum: the fixed clock jumps to its last step at or before the frame clock.
        const double behind = m_DynamicTime.curFrameTime - m_FixedTime.curFrameTime;
        if (behind > 0.0)
            m_FixedTime.curFrameTime += std::floor(behind / m_FixedTime.deltaTime) * m_FixedTime.deltaTime;
        due = false;
    }
    if (!due)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    ++m_FixedStepsThisFrame;

    m_FixedTime.lastFrameTime = m_FixedTime.curFrameTime;
    // The first step after a reset runs at once without advancing the fixed clock.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.curFrameTime += m_FixedTime.deltaTime;
    m_ActiveTime = m_FixedTime;
    m_FirstFixedFrameAfterReset = false;
    m_InFixedStep = true;
    return true;
}

void TimeManager::ResetTime(bool worldPlaying)
{
    m_DynamicTime.curFrameTime = 0.0;
    m_DynamicTime.lastFrameTime = 0.0;
    m_DynamicTime.deltaTime = worldPlaying ? 0.02F : 0.0F;
    m_DynamicTime.invDeltaTime = worldPlaying ? 50.0F : 0.0F;
    m_FixedTime.curFrameTime = 0.0;
    m_FixedTime.lastFrameTime = 0.0;
    m_DynamicTime.smoothDeltaTime = 0.0F;
    m_DynamicTime.smoothingWeight = 0.0F;
    m_FixedTime.invDeltaTime = 1.0F / m_FixedTime.deltaTime;
    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;
    m_FixedStepsThisFrame = 0;
    const double now = Now();
    m_ZeroTime = now;
    m_RealZeroTime = now;
    m_LevelLoadOffset = 0.0;
    m_CaptureFramerate = 0;
    m_RealtimeAtLastFrame = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::DidLoadLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.curFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetResumedFromPause(bool) { m_FirstFrameAfterPause = true; }

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0F && scale <= 100.0F)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::SetFixedDeltaTime(float step)
{
    if (!(step == step))
        step = kDefaultFixedDeltaTime;
    step = ClampFixedDeltaTime(step);
    m_FixedTime.deltaTime = step;
    m_FixedTime.smoothDeltaTime = step;
    m_FixedTime.invDeltaTime = 1.0F / step;
    m_MaximumAllowedTimestep = std::max(m_MaximumAllowedTimestep, step);
}

void TimeManager::SetMaximumDeltaTime(float maximum)
{
    // NaN would pass through std::max and switch the frame-delta clamp off for good.
    if (maximum != maximum)
    {
        ErrorString("Time.maximumDeltaTime must be a number.");
        return;
    }
    m_MaximumAllowedTimestep = std::max(maximum, m_FixedTime.deltaTime);
}

double TimeManager::GetRealtime() const { return Now() - m_RealZeroTime; }

void TimeManager::WaitForTargetFrameRate(float rate)
{
    double now = Now();
    if (rate <= 0.0F)
    {
        m_LastFrameStart = now;
        return;
    }
    const double frameTime = 1.0 / rate - 0.0001;
    if (std::fabs(static_cast<float>(now) - static_cast<float>(m_LastFrameStart)) <= 0.000001F &&
        IsInteractiveSession())
    {
        m_LastFrameStart = now;
        return;
    }
    const double elapsed = now - m_LastFrameStart;
    if (frameTime <= elapsed)
    {
        m_LastFrameStart = now;
        return;
    }

    // Sleeps until the wake-up margin before the frame time, then spins the rest. The margin
    // follows how late recent wake-ups came (a moving average, bounded so that one long stall
    // neither makes the next frames spin long nor lets them wake after their time).
    const double request = frameTime - elapsed - m_WakeUpMargin;
    if (request > 0.0)
    {
        const double lateness = std::clamp(m_Sleep(request) - request, kMinimumWakeUpMargin, kMaximumWakeUpMargin);
        m_WakeUpMargin += (lateness - m_WakeUpMargin) * 0.125;
    }
    // A clock that stops moving ends the spin.
    double lastCheck = now;
    int spins = 0;
    for (;;)
    {
        now = Now();
        if (now - m_LastFrameStart >= frameTime)
        {
            // Frame starts keep a steady cadence.
            m_LastFrameStart += frameTime;
            return;
        }
        if (++spins == 1000)
        {
            spins = 0;
            if (now == lastCheck)
            {
                m_LastFrameStart = now;
                return;
            }
            lastCheck = now;
        }
    }
}

template<class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kMetaStoredHint);
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep", kMetaStoredHint);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaStoredHint);
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TimeManager& GetTimeManager() { return *GetTimeManagerPtr(); }

IMPLEMENT_REGISTER_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
