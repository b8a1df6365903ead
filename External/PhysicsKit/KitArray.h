#pragma once
// A growable array whose memory comes from the kit's allocator.
#include <cstddef>
#include <vector>
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
template<class T> struct KitStlAllocator
{
    using value_type = T;
    KitStlAllocator() = default;
    template<class U> KitStlAllocator(const KitStlAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(KitAllocate(count * sizeof(T), "array")); }
    void deallocate(T* block, size_t) { KitFree(block); }
    template<class U> bool operator==(const KitStlAllocator<U>&) const { return true; }
    template<class U> bool operator!=(const KitStlAllocator<U>&) const { return false; }
};

template<class T> using KitArray = std::vector<T, KitStlAllocator<T>>;

// Copies up to bufferSize items from start on into buffer; gives the number written.
template<class T> uint32_t CopyOut(const KitArray<T>& items, T* buffer, uint32_t bufferSize, uint32_t start)
{
    uint32_t written = 0;
    for (size_t i = start; i < items.size() && written < bufferSize; ++i)
        buffer[written++] = items[i];
    return written;
}
} // namespace PhysicsKit
