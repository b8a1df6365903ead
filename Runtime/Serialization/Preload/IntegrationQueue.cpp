#include "Runtime/Serialization/Preload/IntegrationQueue.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

// The producer fills the tail block and publishes each ID with a release store of the block's
// count; a full block gets a successor published through `next`. The consumer reads up to the
// count it acquires and frees a block only once it has moved past it into the successor, so the
// producer never touches a freed block.

IntegrationQueue::IntegrationQueue()
{
    Block* block = KAVRI_NEW(Block, kMemSerialization);
    block->count.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    m_Head = block;
    m_HeadIndex = 0;
    m_Tail = block;
}

IntegrationQueue::~IntegrationQueue()
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        KAVRI_DELETE(block, kMemSerialization);
        block = next;
    }
}

void IntegrationQueue::Push(int32_t instanceID)
{
    Block* tail = m_Tail;
    int count = tail->count.load(std::memory_order_relaxed);
    if (count == kBlockCapacity)
    {
        Block* block = KAVRI_NEW(Block, kMemSerialization);
        block->count.store(0, std::memory_order_relaxed);
        block->next.store(nullptr, std::memory_order_relaxed);
        tail->next.store(block, std::memory_order_release);
        m_Tail = block;
        tail = block;
        count = 0;
    }
    tail->ids[count] = instanceID;
    tail->count.store(count + 1, std::memory_order_release);
}

bool IntegrationQueue::Pop(int32_t& instanceID)
{
    for (;;)
    {
        const int count = m_Head->count.load(std::memory_order_acquire);
        if (m_HeadIndex < count)
        {
            instanceID = m_Head->ids[m_HeadIndex++];
            return true;
        }
        if (count < kBlockCapacity)
            return false;
        Block* next = m_Head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return false;
        KAVRI_DELETE(m_Head, kMemSerialization);
        m_Head = next;
        m_HeadIndex = 0;
    }
}

bool IntegrationQueue::IsEmpty() const
{
    const Block* head = m_Head;
    int index = m_HeadIndex;
    for (;;)
    {
        const int count = head->count.load(std::memory_order_acquire);
        if (index < count)
            return false;
        if (count < kBlockCapacity)
            return true;
        head = head->next.load(std::memory_order_acquire);
        if (head == nullptr)
            return true;
        index = 0;
    }
}

void IntegrationQueue::Clear()
{
    int32_t ignored;
    while (Pop(ignored))
    {
    }
}
