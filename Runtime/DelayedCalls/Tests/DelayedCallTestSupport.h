#pragma once
// A delayed-call manager and a time manager in their manager-context slots (the earlier
// occupants are put back afterwards). The time manager runs on a fake real-time clock the test
// moves by hand, so the delayed calls read the game clocks a running player gives them.
#include <algorithm>
#include <cmath>
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace ObjectModelTests
{
class ScopedDelayedCalls
{
public:
    ScopedDelayedCalls()
    {
        EnsureObjectModelInitialized();
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_PreviousDelayed = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
        s_Now = 0.0;
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Time->SetClock(&Now);
        m_Time->ResetTime(true);
        m_Time->SetMaximumDeltaTime(1.0e6F); // frames of any length keep their length
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        // The reset frame and the short frame after it; then an odd starting time, so that a
        // clock read as 0 shows up as a wrong due time.
        m_Time->Update();
        m_Time->Update();
        NextFrame(100.0);
        m_Delayed = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
    }
    ~ScopedDelayedCalls()
    {
        DestroySingleObject(m_Delayed);
        DestroySingleObject(m_Time);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_PreviousDelayed);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
    }
    ScopedDelayedCalls(const ScopedDelayedCalls&) = delete;
    ScopedDelayedCalls& operator=(const ScopedDelayedCalls&) = delete;

    DelayedCallManager& Delayed() { return *m_Delayed; }
    TimeManager& Time() { return *m_Time; }

    // The next frame starts, the given seconds after the last one; the fixed clock catches up.
    void NextFrame(double seconds)
    {
        AdvanceFrameClock(seconds);
        EnterFixedStep(0.0);
        LeaveFixedStep();
    }
    // The next frame starts; the fixed clock stays where the last frame left it.
    void AdvanceFrameClock(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
    }
    // A fixed step runs whose game time is the given seconds behind the frame clock (the fixed
    // clock moves forward only, in steps of at most 10 seconds, the longest the time manager takes).
    void EnterFixedStep(double secondsBehindFrame)
    {
        const double target = m_Time->GetFrameTime() - secondsBehindFrame;
        for (;;)
        {
            const double fixed = m_Time->GetFixedTime();
            float step = float(std::min(target - fixed, 10.0));
            // The step is a float: round it down so that it does not pass the target.
            while (step > 0.0F && fixed + step > target)
                step = std::nextafter(step, 0.0F);
            if (step < 0.0001F) // the shortest step the time manager takes: close enough
                return;
            m_Time->SetFixedDeltaTime(step);
            m_Time->StepFixedTime();
        }
    }
    // The fixed steps of the frame end; the game time is the frame clock again.
    void LeaveFixedStep()
    {
        while (m_Time->StepFixedTime())
        {
        }
    }

private:
    static double Now() { return s_Now; }
    static inline double s_Now = 0.0;

    TimeManager* m_Time;
    DelayedCallManager* m_Delayed;
    Object* m_PreviousTime;
    Object* m_PreviousDelayed;
};
} // namespace ObjectModelTests
