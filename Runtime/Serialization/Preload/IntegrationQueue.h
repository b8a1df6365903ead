#pragma once
// A lock-free single-producer single-consumer FIFO of instance IDs kept in linked blocks: the
// loading thread pushes the IDs of objects it has read, the main thread pops them to integrate.
#include <atomic>
#include <cstdint>

class IntegrationQueue
{
public:
    IntegrationQueue();
    ~IntegrationQueue();
    IntegrationQueue(const IntegrationQueue&) = delete;
    IntegrationQueue& operator=(const IntegrationQueue&) = delete;

    // Producer side only.
    void Push(int32_t instanceID);
    // Consumer side only: false when empty.
    bool Pop(int32_t& instanceID);
    // Consumer side only.
    bool IsEmpty() const;
    // Consumer side only: pops everything.
    void Clear();

private:
    enum
    {
        kBlockCapacity = 254
    };
    struct Block
    {
        int32_t ids[kBlockCapacity];
        std::atomic<int> count;   // written by the producer
        std::atomic<Block*> next; // written by the producer
    };

    Block* m_Head;   // consumer's block
    int m_HeadIndex; // consumer's position in it
    Block* m_Tail;   // producer's block
};
