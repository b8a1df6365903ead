/*
 * Holds calls to be made on objects at a later time. CallDelayed files an entry under its due
 * time; Update walks the entries from the earliest, runs those that fit its mode mask, and refiles
 * or drops them. Callbacks may schedule, cancel or clear during that walk, so the removing code
 * shares m_NextEntry with Update to keep its position valid. Objects are held by instance ID and
 * looked up only when a call is about to run, so an entry may outlive its object.
 */
#include "Runtime/ObjectModel/DelayedCalls/DelayedCallManager.h"
#include <algorithm>
#include <iterator>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

// --- Node pool -------------------------------------------------------------------------------

namespace
{
const int kPoolBubbleSize = 32768;
MemoryPool* s_NodePool = nullptr;
}

// Blocks of the node size come from the pool (made on the first one); anything else, such as a
// container asking for several nodes at once, from the pool label's heap.
void* DelayedCallPoolAllocateBytes(size_t size)
{
    // The first size ever requested becomes the pool's block size; later requests share the pool
    // only if they have that same size.
    if (s_NodePool == nullptr)
    {
        s_NodePool = KAVRI_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", static_cast<int>(size),
                                                          kPoolBubbleSize, kMemPoolAlloc);
        MemoryPool::RegisterStaticMemoryPool(s_NodePool);
    }
    if (size == s_NodePool->GetBlockSize())
        return s_NodePool->Allocate();
    return KAVRI_MALLOC_ALIGNED(kMemPoolAlloc, size, 16);
}

// The size must be the one given at allocation, because it decides whether the block goes back to
// the pool or to the heap.
void DelayedCallPoolDeallocateBytes(void* pointer, size_t size)
{
    if (s_NodePool != nullptr && size == s_NodePool->GetBlockSize())
        s_NodePool->Deallocate(pointer);
    else
        KAVRI_FREE(kMemPoolAlloc, pointer);
}

// --- Manager ---------------------------------------------------------------------------------

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PendingCalls(), m_NextEntry(m_PendingCalls.end()), m_PendingCallsStamp(0)
{
}

// Runs no clean-ups for entries still pending; MainThreadCleanup does that through ClearAll and
// has to come first.
DelayedCallManager::~DelayedCallManager()
{
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

namespace
{
DelayedCallClockHooks s_Clock = {};

double ReadClock(double (*clock)())
{
    // Without a hook the time stands at 0: a call with delay 0 is then due, one with delay 0.5 is
    // not.
    return clock != nullptr ? clock() : 0.0;
}

int ReadFrameCount()
{
    return s_Clock.getFrameCount != nullptr ? s_Clock.getFrameCount() : 0;
}
}

void SetDelayedCallClockHooks(const DelayedCallClockHooks* hooks)
{
    // The hooks are copied, so the caller's struct need not outlive this call; null removes them
    // all.
    s_Clock = hooks != nullptr ? *hooks : DelayedCallClockHooks{};
}

void DelayedCallManager::CallDelayed(DelayedCallFunction* callback, int objectInstanceID, float delaySeconds,
                                     void* userData, float repeatRate, DelayedCallCleanup* cleanup, int mode)
{
    const double fixedTime = ReadClock(s_Clock.getFixedTime);
    const double frameTime = ReadClock(s_Clock.getFrameTime);
    const int frameCount = ReadFrameCount();
    double base;
    // With both flags set, the delay counts from the earlier clock: at fixed time 1.98 and frame
    // time 2.00, a delay of 0.5 gives 2.48.
    if ((mode & kDelayedCallFixedStep) != 0 && (mode & kDelayedCallAfterUpdate) != 0)
        base = std::min(fixedTime, frameTime);
    else if ((mode & kDelayedCallFixedStep) != 0)
        base = fixedTime;
    else if ((mode & kDelayedCallAfterUpdate) != 0)
        base = frameTime;
    else
        base = ReadClock(s_Clock.getCurTime);

    DelayedCall call;
    call.time = static_cast<double>(delaySeconds) + base;
    // Update requires this to be at most the current frame count. Scheduled in frame 10 with
    // kDelayedCallNotThisFrame, the entry holds 11 and is passed over until then; -1 holds back
    // nothing.
    call.frame = (mode & kDelayedCallNotThisFrame) != 0 ? frameCount + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0F;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = objectInstanceID;
    call.mode = mode;
    // Update raises the stamp before it walks. A call filed between passes with stamp 7 is old
    // once the next pass makes it 8, while one filed by a callback in that pass also gets 8 and is
    // skipped.
    call.timeStamp = m_PendingCallsStamp;
    m_PendingCalls.insert(Container::value_type(call.time, call));
}

void DelayedCallManager::RemoveEntry(Container::iterator entry)
{
    // Moves the position saved by Update off the entry first, since erasing would leave that
    // iterator dangling. Remove single entries through here, not by a direct erase.
    if (entry == m_NextEntry)
        ++m_NextEntry;
    m_PendingCalls.erase(entry);
}

void DelayedCallManager::Update(int modeMask)
{
    const double now = ReadClock(s_Clock.getCurTime);
    const int frameCount = ReadFrameCount();
    const uint32_t stamp = ++m_PendingCallsStamp;

    Container::iterator entry = m_PendingCalls.begin();
    // Entries lie in time order, so the first one later than now ends the walk; one due exactly
    // now still runs.
    while (entry != m_PendingCalls.end() && !(now < entry->first))
    {
        // Kept in the manager, so that callbacks may schedule or cancel anything, the next
        // entry included: a removal of the next entry advances it first.
        m_NextEntry = std::next(entry);

        const DelayedCall& call = entry->second;
        // Entries scheduled during this pass carry the current stamp and wait for a later one.
        const bool eligible = (call.mode & modeMask) != 0 && call.timeStamp != stamp && call.frame <= frameCount;
        if (eligible)
        {
            // Removing the entry destroys what call refers to, so the callback and the clean-up
            // work from this copy.
            DelayedCall copy = call;
            Object* object = Object::IDToPointer(copy.object);
            if (object != nullptr && copy.repeat)
            {
                // Counted from the due time, not from now, so late passes add no drift: due at 2.0
                // with a rate of 0.5 and run at 2.1, the call is refiled at 2.5.
                copy.time += copy.repeatRate;
                if ((copy.mode & kDelayedCallNotThisFrame) != 0)
                    copy.frame = frameCount + 1;
                // Refiled before the callback runs, so the callback can cancel its own repetition.
                // No clean-up runs here, because the refiled entry still uses the user data.
                m_PendingCalls.insert(Container::value_type(copy.time, copy));
                RemoveEntry(entry);
                copy.callback(object, copy.userData);
            }
            else if (object != nullptr)
            {
                // Removed before the callback, so a cancel made inside it cannot find this entry
                // and run its clean-up a second time.
                RemoveEntry(entry);
                copy.callback(object, copy.userData);
                if (copy.cleanup != nullptr)
                    copy.cleanup(copy.userData);
            }
            else
            {
                // The ID leads to no object, so the callback is skipped and even a repeating entry
                // ends here; its user data still gets the clean-up.
                RemoveEntry(entry);
                if (copy.cleanup != nullptr)
                    copy.cleanup(copy.userData);
            }
        }
        // The current entry may be erased by now, so the walk goes on from the saved position
        // alone.
        entry = m_NextEntry;
    }
    m_NextEntry = m_PendingCalls.end();
}

// Both cancel operations unlink every matching entry first and run the clean-ups afterwards, so a
// clean-up that schedules or cancels calls never meets a half-walked container.
template<class Matches>
void DelayedCallManager::CancelMatching(Matches matches)
{
    dynamic_array<std::pair<DelayedCallCleanup*, void*>> cleanups(kMemTempAlloc);
    Container::iterator entry = m_PendingCalls.begin();
    while (entry != m_PendingCalls.end())
    {
        Container::iterator next = std::next(entry);
        if (matches(entry->second))
        {
            if (entry->second.cleanup != nullptr)
                cleanups.push_back(std::make_pair(entry->second.cleanup, entry->second.userData));
            // The cancel may come from a callback inside Update, whose saved position must then
            // move along.
            RemoveEntry(entry);
        }
        entry = next;
    }
    for (size_t i = 0; i < cleanups.size(); ++i)
        cleanups[i].first(cleanups[i].second);
}

// With a null match, any user data fits; otherwise match decides for each entry of this object and
// callback.
void DelayedCallManager::CancelCallDelayed(int objectInstanceID, DelayedCallFunction* callback,
                                           DelayedCallMatch* match, void* matchData)
{
    CancelMatching([&](const DelayedCall& call) {
        return call.object == objectInstanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::CancelCallDelayed2(int objectInstanceID, DelayedCallFunction* callbackA,
                                            DelayedCallFunction* callbackB)
{
    // User data plays no part here: every entry of the object with either callback goes.
    CancelMatching([&](const DelayedCall& call) {
        return call.object == objectInstanceID && (call.callback == callbackA || call.callback == callbackB);
    });
}

// Asked from inside its own callback, a repeating call is still found, as it was refiled first,
// while a one-time call is already gone.
bool DelayedCallManager::HasDelayedCall(int objectInstanceID, DelayedCallFunction* callback,
                                        DelayedCallMatch* match, void* matchData) const
{
    for (Container::const_iterator entry = m_PendingCalls.begin(); entry != m_PendingCalls.end(); ++entry)
    {
        const DelayedCall& call = entry->second;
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
    Container calls;
    calls.swap(m_PendingCalls);
    // If a callback inside Update cleared the manager, that pass finds the end here and stops,
    // instead of following an iterator into the swapped-out container.
    m_NextEntry = m_PendingCalls.end();
    for (Container::iterator entry = calls.begin(); entry != calls.end(); ++entry)
    {
        const DelayedCall& call = entry->second;
        // Marked entries run now whatever their due time, mode or frame; the clean-up below
        // follows even when the object is gone.
        if ((call.mode & kDelayedCallOnClear) != 0)
        {
            if (Object* object = Object::IDToPointer(call.object))
                call.callback(object, call.userData);
        }
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
    calls.clear();

    // Calls scheduled by those callbacks are dropped without running (only their clean-ups), so
    // clearing always ends.
    Container late;
    late.swap(m_PendingCalls);
    m_NextEntry = m_PendingCalls.end();
    for (Container::iterator entry = late.begin(); entry != late.end(); ++entry)
    {
        if (entry->second.cleanup != nullptr)
            entry->second.cleanup(entry->second.userData);
    }
}

// Pending calls are not transferred; they hold function and data pointers that mean nothing
// outside this run.
template<class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    // The manager must already be in the context, as the pointer is used unchecked; the free
    // CallDelayed below relies on this too.
    return *GetDelayedCallManagerPtr();
}

void CallDelayed(DelayedCallFunction* callback, int objectInstanceID, float delaySeconds, void* userData,
                 float repeatRate, DelayedCallCleanup* cleanup, int mode)
{
    GetDelayedCallManager().CallDelayed(callback, objectInstanceID, delaySeconds, userData, repeatRate,
                                        cleanup, mode);
}

IMPLEMENT_REGISTER_CLASS(DelayedCallManager)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)
