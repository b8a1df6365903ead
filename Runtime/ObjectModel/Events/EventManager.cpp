/*
 * Keeps each object's event subscriptions as a singly linked list headed by m_EventIndex, with
 * nodes drawn from one shared pool. The pool is made at start-up or on first need and deleted at
 * clean-up. AddEvent puts nodes at the head, InvokeEvent walks from there, and removed nodes go
 * back to the pool.
 */
#include "Runtime/ObjectModel/Events/EventManager.h"
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
MemoryPool* s_EventPool = nullptr;

MemoryPool& GetOrCreatePool()
{
    if (s_EventPool == nullptr)
    {
        s_EventPool = KAVRI_NEW(MemoryPool, kMemManager)(false, "EventManager", static_cast<int>(sizeof(EventEntry)),
                                                         4096, kMemPoolAlloc);
    }
    return *s_EventPool;
}

void InitializeEventManager() { GetOrCreatePool(); }

// Every list must be empty by now (their objects destroyed).
void CleanupEventManager()
{
    KAVRI_DELETE(s_EventPool, kMemManager);
    s_EventPool = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_EventManagerInitializeAndCleanup(InitializeEventManager, CleanupEventManager, 0);
} // namespace

// Unlike GetOrCreatePool, this never makes the pool, so the result can be null.
MemoryPool* GetEventManagerPool() { return s_EventPool; }

void FreeEventList(EventEntry*& head)
{
    EventEntry* node = head;
    while (node != nullptr)
    {
        // Read before the node is returned, as its memory belongs to the pool afterwards.
        EventEntry* next = node->next;
        GetOrCreatePool().Deallocate(node);
        node = next;
    }
    head = nullptr;
}

void Object::AddEvent(ObjectEventCallback* callback, void* userData)
{
    EventEntry* node = static_cast<EventEntry*>(GetOrCreatePool().Allocate());
    if (node == nullptr)
        return;
    node->userData = userData;
    node->callback = callback;
    // New nodes go in front, so the latest subscription is called first. Duplicates are not
    // checked: a pair added twice is called twice and needs two removals.
    node->next = m_EventIndex;
    m_EventIndex = node;
}

void Object::RemoveEvent(ObjectEventCallback* callback, void* userData)
{
    // Walking the links rather than the nodes lets the head and a middle node be unlinked the same
    // way.
    for (EventEntry** link = &m_EventIndex; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            GetOrCreatePool().Deallocate(node);
            return;
        }
    }
}

bool Object::HasEvent(ObjectEventCallback* callback, void* userData) const
{
    for (const EventEntry* node = m_EventIndex; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(int eventCode)
{
    // The next pointer is read before the call, so a callback may remove its own node.
    EventEntry* node = m_EventIndex;
    while (node != nullptr)
    {
        // A callback must not remove the node that follows its own, since that one is already
        // saved here. Nodes added during the walk go in front and are not called this time.
        EventEntry* next = node->next;
        node->callback(node->userData, this, eventCode);
        node = next;
    }
}

void Object::ClearEvents() { FreeEventList(m_EventIndex); }
