#pragma once
// A test allocator over the heap that runs out: every allocation after the first `budget` fails.
// It counts the blocks still held, so a test sees what a failing operation left behind.
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

// Fails every allocation after the first `budget`, and counts what is still held.
class BudgetAllocator final : public InstanceMemoryAllocator
{
public:
    explicit BudgetAllocator(int budget) : m_Budget(budget) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        if (m_Budget-- <= 0)
            return nullptr;
        ++m_Held;
        return m_Heap.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
            --m_Held;
        m_Heap.Deallocate(pointer);
    }
    int Held() const { return m_Held; }

private:
    InstanceMemoryHeapAllocator m_Heap{kMemAnimation};
    int m_Budget;
    int m_Held = 0;
};
