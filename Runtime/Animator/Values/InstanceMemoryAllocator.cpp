/*
 * Takes and frees blocks under one heap label, raising any smaller alignment, such as 4, to 16
 * bytes.
 */
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

void* InstanceMemoryHeapAllocator::Allocate(size_t size, size_t alignment)
{
    return KAVRI_MALLOC_ALIGNED_NULL(m_Label, size, alignment < 16 ? 16 : alignment);
}

void InstanceMemoryHeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        KAVRI_FREE(m_Label, pointer);
}
