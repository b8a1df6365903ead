#pragma once
// A time manager driven by a fake real-time clock and a delayed-call manager, both put in their
// manager-context slots for the life of the holder (earlier occupants are put back afterwards).
#include "Runtime/ObjectModel/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/Player/TimeManager.h"

namespace ObjectModelTests
{
class ScopedTimeManagers
{
public:
    ScopedTimeManagers()
    {
        EnsureObjectModelInitialized();
        s_Now = 100.0;
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_PreviousDelayed = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Time->SetClock(&FakeClock);
        m_Time->ResetTime(true);
        m_Delayed = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
        InstallDelayedCallClock();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Delayed);
        // The first frame after a reset keeps the clocks and the next advances by 0.02; from
        // there on frames follow the (fake) real time.
        m_Time->Update();
        m_Time->Update();
    }
    ~ScopedTimeManagers()
    {
        DestroySingleObject(m_Delayed);
        DestroySingleObject(m_Time);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_PreviousDelayed);
    }
    ScopedTimeManagers(const ScopedTimeManagers&) = delete;
    ScopedTimeManagers& operator=(const ScopedTimeManagers&) = delete;

    TimeManager& Time() { return *m_Time; }
    DelayedCallManager& Delayed() { return *m_Delayed; }

    // Real time passes, then the time manager takes its frame step.
    void NextFrame(double realSeconds)
    {
        s_Now += realSeconds;
        m_Time->Update();
    }

    static double FakeClock() { return s_Now; }
    static inline double s_Now = 100.0;

private:
    TimeManager* m_Time;
    DelayedCallManager* m_Delayed;
    Object* m_PreviousTime;
    Object* m_PreviousDelayed;
};
} // namespace ObjectModelTests
