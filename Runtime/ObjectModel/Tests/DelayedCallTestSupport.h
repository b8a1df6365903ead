#pragma once
// A delayed-call manager in its manager-context slot (the earlier occupant is put back
// afterwards), reading a fake clock the test moves by hand through the delayed-call clock hooks.
#include "Runtime/ObjectModel/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"

namespace ObjectModelTests
{
class ScopedDelayedCalls
{
public:
    ScopedDelayedCalls()
    {
        EnsureObjectModelInitialized();
        // Odd starting values, so that a clock read as 0 (a missing hook) shows up as a wrong due time.
        s_FrameTime = 100.0;
        s_FixedTime = 100.0;
        s_FrameCount = 7;
        s_InFixedStep = false;
        DelayedCallClockHooks clock = {};
        clock.getCurTime = [] { return s_InFixedStep ? s_FixedTime : s_FrameTime; };
        clock.getFixedTime = [] { return s_FixedTime; };
        clock.getFrameTime = [] { return s_FrameTime; };
        clock.getFrameCount = [] { return s_FrameCount; };
        SetDelayedCallClockHooks(&clock);
        m_PreviousDelayed = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
        m_Delayed = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
    }
    ~ScopedDelayedCalls()
    {
        DestroySingleObject(m_Delayed);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_PreviousDelayed);
        SetDelayedCallClockHooks(nullptr);
    }
    ScopedDelayedCalls(const ScopedDelayedCalls&) = delete;
    ScopedDelayedCalls& operator=(const ScopedDelayedCalls&) = delete;

    DelayedCallManager& Delayed() { return *m_Delayed; }

    // The next frame starts, the given seconds after the last one; the fixed clock catches up.
    void NextFrame(double seconds)
    {
        s_FrameTime += seconds;
        s_FixedTime = s_FrameTime;
        ++s_FrameCount;
    }
    // Inside a fixed step the game time is the fixed clock, here the given seconds behind the
    // frame clock.
    void EnterFixedStep(double secondsBehindFrame)
    {
        s_FixedTime = s_FrameTime - secondsBehindFrame;
        s_InFixedStep = true;
    }
    void LeaveFixedStep() { s_InFixedStep = false; }

private:
    static inline double s_FrameTime = 0.0;
    static inline double s_FixedTime = 0.0;
    static inline int s_FrameCount = 0;
    static inline bool s_InFixedStep = false;

    DelayedCallManager* m_Delayed;
    Object* m_PreviousDelayed;
};
} // namespace ObjectModelTests
