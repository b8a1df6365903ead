#pragma once
// The block allocator of compiled animation data: pieces are carved from chained blocks and never
// freed one by one; AnimationMemoryListFree releases every block at once. A clip reserves its
// stored blob size first so that the whole blob lands in one block. It is the blob allocator that
// compiled animation data is read into (the transfer's user data, as a BlobAllocator).
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/SerializationTransfer/Blob/BlobAllocator.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

struct AnimationMemoryBlock;

struct AnimationMemoryList final : BlobAllocator
{
    uint32_t m_DefaultBlockSize = 4096; // usable bytes of a block the list chains by itself
    AnimationMemoryBlock* m_First = nullptr;
    AnimationMemoryBlock* m_Current = nullptr;
    uint8_t* m_Cursor = nullptr; // next free byte in the current block

    AnimationMemoryList() = default;
    explicit AnimationMemoryList(uint32_t defaultBlockSize) : m_DefaultBlockSize(defaultBlockSize) {}
    AnimationMemoryList(const AnimationMemoryList&) = delete;
    AnimationMemoryList& operator=(const AnimationMemoryList&) = delete;
    ~AnimationMemoryList();

    void* Allocate(size_t size, size_t alignment) override;
};

// size bytes aligned to alignment (a power of two, at most 16).
void* AnimationMemoryListAllocate(AnimationMemoryList& list, size_t size, size_t alignment);
// The next allocations of up to length bytes fit in one block; 0 does nothing.
void AnimationMemoryListReserve(AnimationMemoryList& list, size_t length);
void AnimationMemoryListFree(AnimationMemoryList& list);

template<class T> T* AnimationMemoryListNew(AnimationMemoryList& list, size_t count = 1)
{
    T* items = static_cast<T*>(AnimationMemoryListAllocate(list, sizeof(T) * count, alignof(T) < 4 ? 4 : alignof(T)));
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

// Points the array at copies of count values in the list (null for none); values is anything
// indexable (a vector of bools has no contiguous data).
template<class T, class Values>
void FillBlobArray(BlobArray<T>& array, const Values& values, size_t count, AnimationMemoryList& list)
{
    array.count = uint32_t(count);
    T* items = count == 0 ? nullptr : AnimationMemoryListNew<T>(list, count);
    for (size_t i = 0; i < count; ++i)
        items[i] = values[i];
    array.data.Set(items);
}

// Points an array of offset pointers, made in the list, at count targets (null for none).
template<class T>
void PointBlobArray(BlobArray<OffsetPtr<T>>& array, T* const* targets, size_t count, AnimationMemoryList& list)
{
    array.count = uint32_t(count);
    OffsetPtr<T>* slots = count == 0 ? nullptr : AnimationMemoryListNew<OffsetPtr<T>>(list, count);
    for (size_t i = 0; i < count; ++i)
        slots[i].Set(targets[i]);
    array.data.Set(slots);
}

template<class T> void FillBlobArray(BlobArray<T>& array, const std::vector<T>& values, AnimationMemoryList& list)
{
    FillBlobArray(array, values, values.size(), list);
}

template<class T>
void PointBlobArray(BlobArray<OffsetPtr<T>>& array, const std::vector<T*>& targets, AnimationMemoryList& list)
{
    PointBlobArray(array, targets.data(), targets.size(), list);
}
