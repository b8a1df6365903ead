/*
 * Starts the queue with one dummy node that both head and tail point to, so enqueuing needs no
 * case for empty.
 */
#include "Runtime/Foundation/Threads/AtomicQueue.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

AtomicQueue::AtomicQueue()
{
    AtomicNode* dummy = static_cast<AtomicNode*>(KAVRI_MALLOC(kMemThread, sizeof(AtomicNode)));
    dummy->_next = nullptr;
    dummy->data[0] = dummy->data[1] = dummy->data[2] = nullptr;
    m_Head.pointer = dummy;
    m_Head.counter = 0;
    m_Tail = dummy;
}

AtomicQueue::~AtomicQueue() { KAVRI_FREE(kMemThread, m_Head.pointer); }
