#include "Runtime/Animator/Values/RuntimeAllocator.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

void* RuntimeHeapAllocator::Allocate(size_t size, size_t alignment)
{
    return KAVRI_MALLOC_ALIGNED_NULL(m_Label, size, alignment < 16 ? 16 : alignment);
}

void RuntimeHeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        KAVRI_FREE(m_Label, pointer);
}
