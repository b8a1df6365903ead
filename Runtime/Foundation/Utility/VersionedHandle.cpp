/*
 * Hands out slot numbers joined with a version, using one array both as the table of live handles
 * and as the linked list of free slots. Allocate takes the head of that list or grows the array by
 * one slot, and the free functions push a slot back on the head, so the slot freed last is reused
 * first.
 */
#include "Runtime/Foundation/Utility/VersionedHandle.h"

#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Slot 0 links to no slot and is never allocated.
constexpr uint32_t kReservedSlotWord = 0x00FFFFFFu;
} // namespace

VersionedHandleAllocator::VersionedHandleAllocator(MemLabelId label) : m_Slots(label), m_FreeHead(1)
{
    m_Slots.push_back(kReservedSlotWord);
}

VersionedHandleAllocator::~VersionedHandleAllocator()
{
    m_Slots.clear();
    m_FreeHead = 0xFFFFFFFFu;
}

VersionedHandle VersionedHandleAllocator::Allocate()
{
    if (m_FreeHead == m_Slots.size())
    {
        // A new slot links to the one after it; past kMaxSlotIndex the index would spill into
        // the version bits.
        if (m_FreeHead > kMaxSlotIndex)
        {
            ErrorString("VersionedHandleAllocator: all slots are in use");
            return kInvalidHandle;
        }
        m_Slots.push_back(m_FreeHead + 1);
    }

    // For a new allocator the first call gives 0x01000001. Freeing it leaves the word 0x01000002,
    // version 1 linking to slot 2, and the next call raises the version and gives 0x02000001.
    const uint32_t index = m_FreeHead;
    const uint32_t word = m_Slots[index];
    m_FreeHead = word & kIndexMask;
    const uint32_t version = ((word >> kIndexBits) + 1) & 0xFFu;
    const VersionedHandle handle = (version << kIndexBits) | index;
    m_Slots[index] = handle;
    return handle;
}

uint32_t VersionedHandleAllocator::AllocateIndex() { return GetIndex(Allocate()); }

bool VersionedHandleAllocator::IsValid(VersionedHandle handle) const
{
    const uint32_t index = GetIndex(handle);
    return index < m_Slots.size() && m_Slots[index] == handle;
}

void VersionedHandleAllocator::Free(VersionedHandle handle)
{
    if (!IsValid(handle))
    {
        ErrorString("VersionedHandleAllocator: freeing a handle that is not allocated");
        return;
    }
    FreeIndex(GetIndex(handle));
}

void VersionedHandleAllocator::FreeIndex(uint32_t index)
{
    // A slot is allocated exactly when its word holds its own index. Slot 0's word never does, so
    // it is refused here too.
    if (index >= m_Slots.size() || GetIndex(m_Slots[index]) != index)
    {
        ErrorString("VersionedHandleAllocator: freeing a slot that is not allocated");
        return;
    }
    uint32_t& word = m_Slots[index];
    word = (word & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}

void VersionedHandleAllocator::FreeAll()
{
    for (uint32_t index = 1; index < m_Slots.size(); ++index)
    {
        if (GetIndex(m_Slots[index]) == index)
            FreeIndex(index);
    }
}
