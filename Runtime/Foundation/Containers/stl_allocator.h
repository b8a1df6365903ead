#pragma once
// Binds a memory label and an alignment to the standard library's allocator interface, so
// standard containers and strings allocate through the memory manager.
#include <cstddef>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

template<class T, MemLabelIdentifier Label = kMemSTLId, int Alignment = 16> class stl_allocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<class U> struct rebind
    {
        typedef stl_allocator<U, Label, Alignment> other;
    };

    stl_allocator() noexcept {}
    template<class U> stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(
            malloc_internal(count * sizeof(T), Alignment, MemLabelId(Label), kAllocateOptionNone, "", 80));
    }
    void deallocate(T* pointer, size_t) { free_alloc_internal(pointer, MemLabelId(Label)); }

    template<class U> bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<class U> bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
