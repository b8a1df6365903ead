#pragma once
// InstanceMemoryAllocator: where each Animator instance's evaluation records (value arrays, masks,
// memories) take their storage. Allocate returns null when it has no room; the creating
// operations then give up and return null, releasing what they had taken. Deallocate accepts
// null.
#include <cstddef>
#include "Runtime/Foundation/Memory/MemoryLabels.h"

class InstanceMemoryAllocator
{
public:
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~InstanceMemoryAllocator() = default;
};

// Blocks from the labelled heap; null when the heap has no room.
class InstanceMemoryHeapAllocator final : public InstanceMemoryAllocator
{
public:
    explicit InstanceMemoryHeapAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    MemLabelId m_Label;
};
