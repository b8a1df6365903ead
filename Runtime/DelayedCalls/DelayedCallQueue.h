#pragma once
// The pending calls of the delayed-call manager in due-time order; calls due at the same time
// keep the order they were added in (a new one goes after the others of its time).
//
// The calls form one doubly linked list in that order, and an index maps each due time present
// to the last call of that time. A call due at or after the latest time (the usual case: every
// "next frame" wait is due at the current frame time) is appended; an earlier one finds its
// place through the index. Removing unlinks. So adding, removing and the manager's walk from the
// front touch only the calls concerned, however many are pending. Entries come from one memory
// pool ("mempoolalloc", 32768-byte growth steps, pool label) made on first use and registered as
// a static pool. Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/stl_allocator.h"

class Object;

// (target object, user data).
typedef void DelayedCallFunction(Object* object, void* userData);
// Runs exactly once when an entry goes away for good.
typedef void DelayedCallCleanup(void* userData);

// One scheduled call.
struct DelayedCall
{
    double time;      // game time at or after which the call is due
    int32_t frame;    // first frame count it may run at; -1 for no condition
    float repeatRate; // seconds
    bool repeat;      // repeatRate != 0
    void* userData;   // handed back to the callbacks
    DelayedCallFunction* callback;
    DelayedCallCleanup* cleanup; // may be null
    int32_t object;              // instance ID of the target
    int32_t mode;                // DelayedCallMode bits
    uint32_t timeStamp;          // the pass stamp when scheduled
};

// A call in the queue; it keeps its address until it is removed.
struct DelayedCallEntry
{
    DelayedCall call;
    DelayedCallEntry* next;     // the one after it; null for the last
    DelayedCallEntry* previous; // the one before it; null for the first
};

class DelayedCallQueue
{
public:
    DelayedCallQueue() = default;
    // Frees the entries; no callback or clean-up runs.
    ~DelayedCallQueue() { Clear(); }
    DelayedCallQueue(const DelayedCallQueue&) = delete;
    DelayedCallQueue& operator=(const DelayedCallQueue&) = delete;

    // Adds a copy after every entry due at or before its time. A time that is not a number is
    // stored as never due (+infinity): it has no place in a time order.
    DelayedCallEntry* Insert(const DelayedCall& call);
    // Unlinks and frees an entry of this queue.
    void Remove(DelayedCallEntry* entry);

    // Unlinks an entry of this queue without freeing it: the caller then owns it until it links
    // it again (Attach, as Insert places a call) or frees it (Free). Reusing an entry spares the
    // pool a free and an allocation for a call that is scheduled again at once.
    void Detach(DelayedCallEntry* entry);
    void Attach(DelayedCallEntry* entry);
    static void Free(DelayedCallEntry* entry);

    DelayedCallEntry* First() const { return m_First; }
    size_t Size() const { return m_Size; }

    void Swap(DelayedCallQueue& other);
    // Frees every entry; no callback or clean-up runs.
    void Clear();

private:
    // Due time -> the last entry of that time.
    typedef std::map<double, DelayedCallEntry*, std::less<double>,
                     stl_allocator<std::pair<const double, DelayedCallEntry*>, kMemPoolAllocId>>
        LastOfTime;

    void LinkAfter(DelayedCallEntry* entry, DelayedCallEntry* previous);

    DelayedCallEntry* m_First = nullptr;
    DelayedCallEntry* m_Last = nullptr;
    size_t m_Size = 0;
    LastOfTime m_LastOfTime;
};
