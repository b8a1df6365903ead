#pragma once
// Lock-free FIFO of AtomicNodes: any number of threads may enqueue and dequeue at once.
//
// The queue always holds one dummy node at its head. A dequeue hands back the old head with
// the payload of the node that follows it, which becomes the new dummy; so the node a caller
// gets back is usually not the one it enqueued, but every enqueue is paid back by exactly one
// node. Nodes must never go back to the system while another thread may still read them
// (they come from pools that only grow). When several threads dequeue and nodes are recycled,
// write and read payloads with AtomicNode::SetData/GetData.
#include "Runtime/Foundation/Threads/AtomicStack.h"

class AtomicQueue
{
public:
    // Allocates the dummy node (kMemThread).
    AtomicQueue();
    // Frees the node the queue holds as its dummy (kMemThread). Nodes still queued belong to
    // their owner, who drains the queue first.
    ~AtomicQueue();
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    bool IsEmpty() const;
    void Enqueue(AtomicNode* node);
    void EnqueueAll(AtomicNode* first, AtomicNode* last); // a chain already linked first..last
    AtomicNode* Dequeue();                                // null when empty; the caller owns it

private:
    alignas(64) AtomicPointerCounter m_Head; // the dummy node, with a change counter
    alignas(64) AtomicNode* m_Tail;          // the last node enqueued (producers only)
};

inline bool AtomicQueue::IsEmpty() const
{
    const AtomicNode* head = static_cast<const AtomicNode*>(__atomic_load_n(&m_Head.pointer, __ATOMIC_ACQUIRE));
    return head->Next() == nullptr;
}

inline void AtomicQueue::Enqueue(AtomicNode* node) { EnqueueAll(node, node); }

inline void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->Link(nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Until this store the chain is invisible to consumers; the previous tail cannot have been
    // dequeued, because the head never moves past a node whose next is still null.
    previous->Link(first);
}

inline AtomicNode* AtomicQueue::Dequeue()
{
    AtomicPointerCounter head = AtomicLoadPointerCounter(&m_Head);
    for (;;)
    {
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = dummy->Next();
        if (next == nullptr)
            return nullptr;

        // Read the payload before the swap: once the head has moved on, another consumer may
        // take next and overwrite it. Should that happen first, these values are stale but the
        // swap below fails and they are discarded. The payload is written into the old dummy
        // only after the swap has made it ours.
        void* payload0 = next->GetData(0);
        void* payload1 = next->GetData(1);
        void* payload2 = next->GetData(2);

        AtomicPointerCounter desired{next, head.counter + 1};
        if (AtomicCompareExchangePointerCounter(&m_Head, head, desired))
        {
            dummy->SetData(0, payload0);
            dummy->SetData(1, payload1);
            dummy->SetData(2, payload2);
            return dummy;
        }
        head = AtomicLoadPointerCounter(&m_Head);
    }
}
