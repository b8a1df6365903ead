#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include <algorithm>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/TimeManager.h"

// --- Manager ---------------------------------------------------------------------------------

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PendingCalls(), m_NextEntry(nullptr), m_RunningEntry(nullptr), m_PendingCallsStamp(0)
{
}

DelayedCallManager::~DelayedCallManager() {}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

namespace
{
// The clocks come from the time manager (manager-context slot 7); without one each reads 0.
double ReadClock(double (TimeManager::*clock)() const)
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? (time->*clock)() : 0.0;
}

int ReadFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace

void DelayedCallManager::SetSchedule(DelayedCall& call, float delaySeconds, int mode) const
{
    // Only the clocks the mode needs are read: scheduling is frequent (every coroutine step).
    const TimeManager* time = GetTimeManagerPtr();
    const bool fixedClock = (mode & kDelayedCallFixedStep) != 0;
    const bool frameClock = (mode & kDelayedCallAfterUpdate) != 0;
    double base = 0.0;
    if (time == nullptr)
        base = 0.0;
    else if (fixedClock && frameClock)
        base = std::min(time->GetFixedTime(), time->GetFrameTime());
    else if (fixedClock)
        base = time->GetFixedTime();
    else if (frameClock)
        base = time->GetFrameTime();
    else
        base = time->GetCurTime();
    call.time = static_cast<double>(delaySeconds) + base;
    call.frame = (mode & kDelayedCallNotThisFrame) != 0 ? (time != nullptr ? time->GetFrameCount() : 0) + 1 : -1;
    call.mode = mode;
    call.timeStamp = m_PendingCallsStamp;
}

void DelayedCallManager::CallDelayed(DelayedCallFunction* callback, int objectInstanceID, float delaySeconds,
                                     void* userData, float repeatRate, DelayedCallCleanup* cleanup, int mode)
{
    DelayedCall call;
    SetSchedule(call, delaySeconds, mode);
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0F;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = objectInstanceID;
    m_PendingCalls.Insert(call);
}

bool DelayedCallManager::RescheduleRunningCall(DelayedCallFunction* callback, void* userData, float delaySeconds,
                                               int mode)
{
    DelayedCallEntry* entry = m_RunningEntry;
    if (entry == nullptr || entry->call.callback != callback || entry->call.userData != userData)
        return false;
    m_RunningEntry = nullptr;
    SetSchedule(entry->call, delaySeconds, mode);
    m_PendingCalls.Attach(entry);
    return true;
}

void DelayedCallManager::RemoveEntry(DelayedCallEntry* entry)
{
    if (entry == m_NextEntry)
        m_NextEntry = entry->next;
    m_PendingCalls.Remove(entry);
}

void DelayedCallManager::Update(int modeMask)
{
    const double now = ReadClock(&TimeManager::GetCurTime);
    const int frameCount = ReadFrameCount();
    const uint32_t stamp = ++m_PendingCallsStamp;

    DelayedCallEntry* entry = m_PendingCalls.First();
    while (entry != nullptr && !(now < entry->call.time))
    {
        // Kept in the manager, so that callbacks may schedule or cancel anything, the next
        // entry included: a removal of the next entry advances it first.
        m_NextEntry = entry->next;

        const DelayedCall& call = entry->call;
        // Entries scheduled during this pass carry the current stamp and wait for a later one.
        const bool eligible = (call.mode & modeMask) != 0 && call.timeStamp != stamp && call.frame <= frameCount;
        if (eligible)
        {
            DelayedCall copy = call;
            Object* object = Object::IDToPointer(copy.object);
            if (object != nullptr && copy.repeat)
            {
                // The entry moves to its next due time before the callback runs (which may
                // cancel it).
                m_PendingCalls.Detach(entry);
                entry->call.time += copy.repeatRate;
                if ((copy.mode & kDelayedCallNotThisFrame) != 0)
                    entry->call.frame = frameCount + 1;
                m_PendingCalls.Attach(entry);
                copy.callback(object, copy.userData);
            }
            else if (object != nullptr)
            {
                // The entry is kept aside while the callback runs, so that the callback may
                // schedule the same call again in it (RescheduleRunningCall). The pass's next
                // entry is already the one after it.
                m_PendingCalls.Detach(entry);
                DelayedCallEntry* const outerRunning = m_RunningEntry;
                m_RunningEntry = entry;
                copy.callback(object, copy.userData);
                const bool rescheduled = m_RunningEntry != entry;
                m_RunningEntry = outerRunning;
                if (!rescheduled)
                {
                    DelayedCallQueue::Free(entry);
                    if (copy.cleanup != nullptr)
                        copy.cleanup(copy.userData);
                }
            }
            else
            {
                RemoveEntry(entry);
                if (copy.cleanup != nullptr)
                    copy.cleanup(copy.userData);
            }
        }
        entry = m_NextEntry;
    }
    m_NextEntry = nullptr;
}

// Both cancel operations unlink every matching entry first and run the clean-ups afterwards, so a
// clean-up that schedules or cancels calls never meets a half-walked container.
template<class Matches> void DelayedCallManager::CancelMatching(Matches matches)
{
    dynamic_array<std::pair<DelayedCallCleanup*, void*>> cleanups(kMemTempAlloc);
    DelayedCallEntry* entry = m_PendingCalls.First();
    while (entry != nullptr)
    {
        DelayedCallEntry* next = entry->next;
        if (matches(entry->call))
        {
            if (entry->call.cleanup != nullptr)
                cleanups.push_back(std::make_pair(entry->call.cleanup, entry->call.userData));
            RemoveEntry(entry);
        }
        entry = next;
    }
    for (size_t i = 0; i < cleanups.size(); ++i)
        cleanups[i].first(cleanups[i].second);
}

void DelayedCallManager::CancelCallDelayed(int objectInstanceID, DelayedCallFunction* callback, DelayedCallMatch* match,
                                           void* matchData)
{
    CancelMatching([&](const DelayedCall& call) {
        return call.object == objectInstanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::CancelCallDelayed2(int objectInstanceID, DelayedCallFunction* callbackA,
                                            DelayedCallFunction* callbackB)
{
    CancelMatching([&](const DelayedCall& call) {
        return call.object == objectInstanceID && (call.callback == callbackA || call.callback == callbackB);
    });
}

bool DelayedCallManager::HasDelayedCall(int objectInstanceID, DelayedCallFunction* callback, DelayedCallMatch* match,
                                        void* matchData) const
{
    for (const DelayedCallEntry* entry = m_PendingCalls.First(); entry != nullptr; entry = entry->next)
    {
        const DelayedCall& call = entry->call;
        if (call.object == objectInstanceID && call.callback == callback &&
            (match == nullptr || match(call.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // The entries are taken out first: the callbacks (a delayed destruction, say) may schedule or
    // cancel calls while this runs, and every clean-up must run exactly once.
    DelayedCallQueue calls;
    calls.Swap(m_PendingCalls);
    m_NextEntry = nullptr;
    for (const DelayedCallEntry* entry = calls.First(); entry != nullptr; entry = entry->next)
    {
        const DelayedCall& call = entry->call;
        if ((call.mode & kDelayedCallOnClear) != 0)
        {
            if (Object* object = Object::IDToPointer(call.object))
                call.callback(object, call.userData);
        }
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
    calls.Clear();

    // Calls scheduled by those callbacks are dropped without running (only their clean-ups), so
    // clearing always ends.
    DelayedCallQueue late;
    late.Swap(m_PendingCalls);
    m_NextEntry = nullptr;
    for (const DelayedCallEntry* entry = late.First(); entry != nullptr; entry = entry->next)
    {
        if (entry->call.cleanup != nullptr)
            entry->call.cleanup(entry->call.userData);
    }
}

template<class TransferFunction> void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager() { return *GetDelayedCallManagerPtr(); }

void CallDelayed(DelayedCallFunction* callback, int objectInstanceID, float delaySeconds, void* userData,
                 float repeatRate, DelayedCallCleanup* cleanup, int mode)
{
    GetDelayedCallManager().CallDelayed(callback, objectInstanceID, delaySeconds, userData, repeatRate, cleanup, mode);
}

IMPLEMENT_REGISTER_CLASS(DelayedCallManager)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)
