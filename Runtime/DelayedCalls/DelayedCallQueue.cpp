/*
 * Keeps scheduled calls in a time-sorted linked list, with a map from each distinct time to its
 * last entry. Attach and Detach update list and map together, while Insert and Remove add pool
 * allocation and freeing around them. Detach looks up the map by the entry's stored time, so that
 * time may change only while the entry is detached. All queues share one pool, so entries can pass
 * between them through Swap.
 */
#include "Runtime/DelayedCalls/DelayedCallQueue.h"
#include <cmath>
#include <iterator>
#include <limits>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
const int kPoolBubbleSize = 32768;
MemoryPool* s_EntryPool = nullptr;

DelayedCallEntry* AllocateEntry()
{
    if (s_EntryPool == nullptr)
    {
        s_EntryPool = KAVRI_NEW(MemoryPool, kMemPoolAlloc)(
            false, "mempoolalloc", static_cast<int>(sizeof(DelayedCallEntry)), kPoolBubbleSize, kMemPoolAlloc);
        MemoryPool::RegisterStaticMemoryPool(s_EntryPool);
    }
    return static_cast<DelayedCallEntry*>(s_EntryPool->Allocate());
}

void FreeEntry(DelayedCallEntry* entry) { s_EntryPool->Deallocate(entry); }
} // namespace

void DelayedCallQueue::LinkAfter(DelayedCallEntry* entry, DelayedCallEntry* previous)
{
    DelayedCallEntry* next = previous != nullptr ? previous->next : m_First;
    entry->previous = previous;
    entry->next = next;
    (previous != nullptr ? previous->next : m_First) = entry;
    (next != nullptr ? next->previous : m_Last) = entry;
    ++m_Size;
}

DelayedCallEntry* DelayedCallQueue::Insert(const DelayedCall& call)
{
    DelayedCallEntry* entry = AllocateEntry();
    entry->call = call;
    Attach(entry);
    return entry;
}

void DelayedCallQueue::Attach(DelayedCallEntry* entry)
{
    // NaN compares false with everything, so it would pass the test below as the latest time and
    // break the map's ordering.
    if (std::isnan(entry->call.time))
        entry->call.time = std::numeric_limits<double>::infinity();
    const double time = entry->call.time;

    if (m_Last == nullptr || !(time < m_Last->call.time))
    {
        // The latest time: the index's last key is the last entry's time.
        const bool sameTime = m_Last != nullptr && m_Last->call.time == time;
        LinkAfter(entry, m_Last);
        if (sameTime)
            std::prev(m_LastOfTime.end())->second = entry;
        else
            m_LastOfTime.emplace_hint(m_LastOfTime.end(), time, entry);
        return;
    }

    // With 1, 2, 2 and 5 queued, a call due at 2 finds 5 as later and 2 as notLater, so it goes
    // after the second 2 and key 2 then points to it. A call due at 0.5 has no notLater and
    // becomes the first entry.
    LastOfTime::iterator later = m_LastOfTime.upper_bound(time);
    LastOfTime::iterator notLater = later != m_LastOfTime.begin() ? std::prev(later) : m_LastOfTime.end();
    DelayedCallEntry* previous = notLater != m_LastOfTime.end() ? notLater->second : nullptr;
    LinkAfter(entry, previous);
    if (previous != nullptr && previous->call.time == time)
        notLater->second = entry;
    else
        m_LastOfTime.emplace_hint(later, time, entry);
}

void DelayedCallQueue::Remove(DelayedCallEntry* entry)
{
    Detach(entry);
    FreeEntry(entry);
}

void DelayedCallQueue::Free(DelayedCallEntry* entry) { FreeEntry(entry); }

void DelayedCallQueue::Detach(DelayedCallEntry* entry)
{
    const double time = entry->call.time;
    // The last entry of its time: the index moves to the one before it, or forgets the time.
    if (entry->next == nullptr || entry->next->call.time != time)
    {
        // The list's tail has the greatest time, so its key is the map's last and needs no search.
        LastOfTime::iterator last = entry->next == nullptr ? std::prev(m_LastOfTime.end()) : m_LastOfTime.find(time);
        // Detaching the second of two calls due at 2 points key 2 at the first; detaching a lone
        // call erases its key.
        if (entry->previous != nullptr && entry->previous->call.time == time)
            last->second = entry->previous;
        else
            m_LastOfTime.erase(last);
    }
    (entry->previous != nullptr ? entry->previous->next : m_First) = entry->next;
    (entry->next != nullptr ? entry->next->previous : m_Last) = entry->previous;
    --m_Size;
    entry->next = nullptr;
    entry->previous = nullptr;
}

void DelayedCallQueue::Swap(DelayedCallQueue& other)
{
    // Entries stay at their addresses, so pointers to them remain valid in the other queue.
    std::swap(m_First, other.m_First);
    std::swap(m_Last, other.m_Last);
    std::swap(m_Size, other.m_Size);
    m_LastOfTime.swap(other.m_LastOfTime);
}

void DelayedCallQueue::Clear()
{
    for (DelayedCallEntry* entry = m_First; entry != nullptr;)
    {
        // Read before the entry's memory returns to the pool.
        DelayedCallEntry* next = entry->next;
        FreeEntry(entry);
        entry = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Size = 0;
    m_LastOfTime.clear();
}
