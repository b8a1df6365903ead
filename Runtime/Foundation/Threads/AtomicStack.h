#pragma once
// Lock-free LIFO of nodes whose first word is the next pointer. Nodes must never go back to
// the system while another thread may still read them (they come from pools that only grow).
#include "Runtime/Foundation/Threads/AtomicPointerCounter.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"

// A node of AtomicStack and AtomicQueue: the link, then three payload words.
struct AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    void Link(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }

    // Payload access for nodes that are recycled while other threads may still read them: a
    // consumer of an AtomicQueue reads the payload of a node it may lose to another consumer.
    void* GetData(int index) const { return __atomic_load_n(&data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&data[index], value, __ATOMIC_RELAXED); }
};

class AtomicStack
{
public:
    AtomicStack() : m_Top{nullptr, 0} {}

    bool IsEmpty() const;
    void Push(AtomicNode* node);
    void PushAll(AtomicNode* first, AtomicNode* last); // a chain already linked first..last
    AtomicNode* Pop();                                 // null when empty
    AtomicNode* PopAll();                              // the whole chain; the stack becomes empty

private:
    static AtomicNode* LoadLinkOfTop(const AtomicNode* node);

    AtomicPointerCounter m_Top;
};

// The link of the node seen on top, read before the swap that takes it. Another thread may take
// that node first, and its new owner may overwrite the word with anything (a small-block
// allocator's user writes its data there). The swap then fails, because every change of the top
// bumps the counter, and the value read is thrown away; the node's memory stays mapped, as the
// pools never give nodes back to the system while the stack is in use. So this read races with
// a plain write by design and harmlessly. The thread sanitizer cannot know the value is
// discarded, so in its builds the read is one instruction it does not instrument (an aligned
// 8-byte load, as the atomic load compiles to); ordering still comes from the acquire load of
// the top and the swap.
inline AtomicNode* AtomicStack::LoadLinkOfTop(const AtomicNode* node)
{
#if KAVRI_THREAD_SANITIZER && defined(__x86_64__)
    AtomicNode* next;
    __asm__ __volatile__("movq %1, %0" : "=r"(next) : "m"(node->_next) : "memory");
    return next;
#else
    return node->Next();
#endif
}

inline bool AtomicStack::IsEmpty() const { return __atomic_load_n(&m_Top.pointer, __ATOMIC_ACQUIRE) == nullptr; }

inline void AtomicStack::Push(AtomicNode* node) { PushAll(node, node); }

inline void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicPointerCounter top = AtomicLoadPointerCounter(&m_Top);
    for (;;)
    {
        last->Link(static_cast<AtomicNode*>(top.pointer));
        AtomicPointerCounter desired{first, top.counter + 1};
        if (AtomicCompareExchangePointerCounter(&m_Top, top, desired))
            return;
        top = AtomicLoadPointerCounter(&m_Top);
    }
}

inline AtomicNode* AtomicStack::Pop()
{
    AtomicPointerCounter top = AtomicLoadPointerCounter(&m_Top);
    for (;;)
    {
        AtomicNode* node = static_cast<AtomicNode*>(top.pointer);
        if (node == nullptr)
            return nullptr;
        AtomicPointerCounter desired{LoadLinkOfTop(node), top.counter + 1};
        if (AtomicCompareExchangePointerCounter(&m_Top, top, desired))
            return node;
        top = AtomicLoadPointerCounter(&m_Top);
    }
}

inline AtomicNode* AtomicStack::PopAll()
{
    AtomicPointerCounter top = AtomicLoadPointerCounter(&m_Top);
    for (;;)
    {
        if (top.pointer == nullptr)
            return nullptr;
        AtomicPointerCounter desired{nullptr, top.counter + 1};
        if (AtomicCompareExchangePointerCounter(&m_Top, top, desired))
            return static_cast<AtomicNode*>(top.pointer);
        top = AtomicLoadPointerCounter(&m_Top);
    }
}
