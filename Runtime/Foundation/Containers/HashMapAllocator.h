#pragma once
// The allocator that puts a hash table (sparsehash's dense_hash_map, or any container written
// for the older allocator interface) on a memory label: stl_allocator with the member types and
// max_size that such tables still expect, and a rebind that keeps them. The label is a template
// argument, so every allocation names it at compile time, as stl_allocator's own do.
#include <cstddef>
#include "Runtime/Foundation/Containers/stl_allocator.h"

template<class T, MemLabelIdentifier Label> class HashMapAllocator : public stl_allocator<T, Label>
{
public:
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U> struct rebind
    {
        typedef HashMapAllocator<U, Label> other;
    };

    HashMapAllocator() noexcept {}
    template<class U> HashMapAllocator(const HashMapAllocator<U, Label>&) noexcept {}

    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }
    template<class U> bool operator==(const HashMapAllocator<U, Label>&) const noexcept { return true; }
    template<class U> bool operator!=(const HashMapAllocator<U, Label>&) const noexcept { return false; }
};
