#include "Runtime/Foundation/Containers/GrowableBuffer.h"

#include <algorithm>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

GrowableBuffer::GrowableBuffer(size_t initialCapacity, size_t growthStep)
    : m_Data(static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED(kMemUtility, initialCapacity, kAlignment))),
      m_Capacity(initialCapacity), m_Size(0), m_GrowthStep(growthStep)
{
}

GrowableBuffer::~GrowableBuffer() { KAVRI_FREE(kMemUtility, m_Data); }

void GrowableBuffer::Resize(size_t start, size_t end)
{
    const size_t recordSize = end > start ? end - start : 0;
    // A writer whose start lies past the capacity would otherwise get less room than its
    // record needs.
    const size_t newCapacity = std::max(m_Capacity + std::max(m_GrowthStep, recordSize), end);
    m_Data = static_cast<uint8_t*>(KAVRI_REALLOC_ALIGNED(kMemUtility, m_Data, newCapacity, kAlignment));
    m_Capacity = newCapacity;
}
