#include "Runtime/Foundation/Memory/SystemMemory.h"
#include <atomic>
#include <cstdlib>
#include <malloc.h>

// glibc's malloc already returns 16-byte aligned blocks on x86-64, and realloc keeps that
// alignment, so the system's own allocator serves directly. The counter tracks the usable size
// of each block, which is known again at free time without a header of our own.
static_assert(alignof(std::max_align_t) >= 16, "the system allocator must align to 16 bytes");

namespace
{
// Constant-initialised: usable by allocations made during static initialisation.
std::atomic<size_t> s_SystemMemoryInUse{0};
}

void* SystemAlignedAllocate(size_t size)
{
    void* pointer = malloc(size == 0 ? 1 : size);
    if (pointer != nullptr)
        s_SystemMemoryInUse.fetch_add(malloc_usable_size(pointer), std::memory_order_relaxed);
    return pointer;
}

void* SystemAlignedReallocate(void* pointer, size_t size)
{
    if (pointer == nullptr)
        return SystemAlignedAllocate(size);
    size_t oldSize = malloc_usable_size(pointer);
    void* result = realloc(pointer, size == 0 ? 1 : size);
    if (result == nullptr)
        return nullptr;
    s_SystemMemoryInUse.fetch_add(malloc_usable_size(result), std::memory_order_relaxed);
    s_SystemMemoryInUse.fetch_sub(oldSize, std::memory_order_relaxed);
    return result;
}

void SystemAlignedFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    s_SystemMemoryInUse.fetch_sub(malloc_usable_size(pointer), std::memory_order_relaxed);
    free(pointer);
}

size_t GetSystemMemoryInUse() { return s_SystemMemoryInUse.load(std::memory_order_relaxed); }
