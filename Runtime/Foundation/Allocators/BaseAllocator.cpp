/*
 * Numbers allocators as they are constructed and builds the default TryDeallocate from the virtual
 * Contains and Deallocate.
 */
#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include <atomic>

namespace
{
// Relaxed order is enough, as the numbers need only differ.
std::atomic<uint32_t> s_NextAllocatorIdentifier{0};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed)),
      m_NumAllocations(0), m_UsedBytes(0), m_ReservedBytes(0), m_PeakUsedBytes(0), m_BookKeepingBytes(0)
{
}

bool BaseAllocator::TryDeallocate(void* pointer)
{
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}
