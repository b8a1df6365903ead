#pragma once
// Object event lists. Any object can carry a short list of (callback, user data) subscriptions
// that are told about a few low-level happenings of that object (visibility changes, cleared
// animator bindings, its own destruction; codes in ObjectEventCode). The list head lives in the
// object; the nodes come from one shared pool named "EventManager" (one node per block, 4096-byte
// bubbles, label kMemPoolAlloc). Main thread only; nothing is locked.
#include "Runtime/ObjectModel/BaseObject/Object.h"

class MemoryPool;

// One subscription.
struct EventEntry
{
    void* userData;   // given at subscription
    EventEntry* next; // the following node, or null
    ObjectEventCallback* callback;
};

// The shared pool of event nodes; null before start-up and after clean-up.
MemoryPool* GetEventManagerPool();

// Returns every node of a list to the pool (walking with the saved next pointer) and sets the
// head to null.
void FreeEventList(EventEntry*& head);
