#pragma once
// The delayed-call manager: runs a callback on an object after a delay in game time, once or
// repeatedly, at chosen points of the frame. Calls are keyed by the target's instance ID, so a
// call whose object has been destroyed is dropped (its clean-up still runs) instead of touching
// freed memory. The frame asks the manager, at several points, to run the calls that are due.
// Delays count on the time manager's clocks (manager-context slot 7; each reads 0 without one).
#include <cstdint>
#include "Runtime/DelayedCalls/DelayedCallQueue.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

// The points of the frame a call may run at, and the clock its delay counts on (low two bits).
enum DelayedCallMode
{
    kDelayedCallFixedStep = 1,       // after each fixed step; delay from the fixed-step time
    kDelayedCallAfterUpdate = 2,     // after the update and after the late update; delay from the frame time
    kDelayedCallFrameStart = 4,      // at the start of the frame
    kDelayedCallNotThisFrame = 8,    // not before the next frame (renewed at each repetition)
    kDelayedCallAfterLevelLoad = 16, // after a level has been loaded
    kDelayedCallEndOfFrame = 32,     // in the frame's rendering stage
    kDelayedCallOnClear = 64         // the callback also runs (once) when the manager is cleared
};

// (the entry's user data, the caller's match data): whether the entry matches.
typedef bool DelayedCallMatch(void* callUserData, void* matchData);

class DelayedCallManager : public GlobalGameManager
{
    REGISTER_CLASS(DelayedCallManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(DelayedCallManager)

public:
    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // Clears every pending call (running the on-clear callbacks and clean-ups), then the game
    // manager's own clean-up.
    void MainThreadCleanup() override;

    // --- Own virtual operation ---
    // Runs the due calls whose mode shares a bit with the mask.
    virtual void Update(int modeMask);

    // Schedules callback(object, userData) delaySeconds from now on the clock the mode chooses;
    // repeatRate 0 runs once.
    void CallDelayed(DelayedCallFunction* callback, int objectInstanceID, float delaySeconds, void* userData,
                     float repeatRate, DelayedCallCleanup* cleanup, int mode);
    // Removes every entry of the object and callback that the predicate accepts (all of them
    // when it is null), running each removed entry's clean-up.
    void CancelCallDelayed(int objectInstanceID, DelayedCallFunction* callback, DelayedCallMatch* match,
                           void* matchData);
    // Removes every entry of the object whose callback is either of the two.
    void CancelCallDelayed2(int objectInstanceID, DelayedCallFunction* callbackA, DelayedCallFunction* callbackB);
    // From inside the callback of a call that runs once, with that call's callback and user data:
    // schedules the same call (target, callback, user data, clean-up) again on the new delay and
    // mode, as CallDelayed would, reusing its entry; its clean-up then runs only when that next
    // call goes. False, and nothing changes, anywhere else (a coroutine waiting for the next
    // frame schedules itself from its own call every frame).
    bool RescheduleRunningCall(DelayedCallFunction* callback, void* userData, float delaySeconds, int mode);
    bool HasDelayedCall(int objectInstanceID, DelayedCallFunction* callback, DelayedCallMatch* match,
                        void* matchData) const;
    // In time order: the on-clear callback of live targets, then each clean-up; frees every entry.
    void ClearAll();

    size_t GetPendingCallCount() const { return m_PendingCalls.Size(); }

private:
    // Erases the entry, first advancing the running pass's next entry when it is that one.
    void RemoveEntry(DelayedCallEntry* entry);
    // Sets the due time, frame condition, mode and stamp of a call scheduled now.
    void SetSchedule(DelayedCall& call, float delaySeconds, int mode) const;
    template<class Matches> void CancelMatching(Matches matches);

    // Ordered by due time; equal times keep the order they were scheduled in.
    DelayedCallQueue m_PendingCalls;
    DelayedCallEntry* m_NextEntry; // the entry the running pass visits next; null: the end
    // The entry of the once-only call whose callback is running, taken out of the queue; null
    // when there is none or it has been scheduled again.
    DelayedCallEntry* m_RunningEntry;
    uint32_t m_PendingCallsStamp; // incremented at the start of every pass
};

// The manager of manager-context slot 8.
DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

// Shorthand for GetDelayedCallManager().CallDelayed.
void CallDelayed(DelayedCallFunction* callback, int objectInstanceID, float delaySeconds, void* userData = nullptr,
                 float repeatRate = 0.0F, DelayedCallCleanup* cleanup = nullptr, int mode = kDelayedCallAfterUpdate);
