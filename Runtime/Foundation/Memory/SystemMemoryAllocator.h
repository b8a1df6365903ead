#pragma once
// A standard-library allocator over the system routines, for containers inside allocators:
// their nodes must not come back through the memory manager (which may be inside the very
// allocator that owns the container). Throws std::bad_alloc when the system refuses.
#include <cstddef>
#include <new>
#include "Runtime/Foundation/Memory/SystemMemory.h"

template<class T> struct SystemMemoryAllocator
{
    typedef T value_type;

    SystemMemoryAllocator() = default;
    template<class U> SystemMemoryAllocator(const SystemMemoryAllocator<U>&) {}

    T* allocate(size_t count)
    {
        static_assert(alignof(T) <= 16, "system blocks are 16-byte aligned");
        void* pointer = count <= size_t(-1) / sizeof(T) ? SystemAlignedAllocate(count * sizeof(T)) : nullptr;
        if (pointer == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(pointer);
    }
    void deallocate(T* pointer, size_t) { SystemAlignedFree(pointer); }

    template<class U> bool operator==(const SystemMemoryAllocator<U>&) const { return true; }
};
