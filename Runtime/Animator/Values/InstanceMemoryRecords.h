#pragma once
// Records and blob arrays taken from an InstanceMemoryAllocator: each array is its own block (count 0
// takes none), each record too; a failed allocation leaves the array empty or gives a null
// record, so a creating operation can release what it had taken with the same frees.
#include <cstdint>
#include <new>
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

// count elements of T set to value; false when the allocator fails (the array stays empty).
template<class T>
bool AllocateArray(BlobArray<T>& array, uint32_t count, const T& value, InstanceMemoryAllocator& allocator)
{
    array.count = 0;
    array.data.Set(nullptr);
    if (count == 0)
        return true;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * size_t(count), alignof(T)));
    if (items == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        new (items + i) T(value);
    array.count = count;
    array.data.Set(items);
    return true;
}

template<class T> void FreeArray(BlobArray<T>& array, InstanceMemoryAllocator& allocator)
{
    allocator.Deallocate(array.data.Get());
    array.data.Set(nullptr);
    array.count = 0;
}

// A default record; null when the allocator fails.
template<class Record> Record* AllocateRecord(InstanceMemoryAllocator& allocator)
{
    void* place = allocator.Allocate(sizeof(Record), alignof(Record));
    return place == nullptr ? nullptr : new (place) Record();
}

// A plain array of count items set to value, as its own block; count 0 takes none (items null).
// False when the allocator fails (items null).
template<class T> bool AllocateItems(T*& items, uint32_t count, const T& value, InstanceMemoryAllocator& allocator)
{
    items = nullptr;
    if (count == 0)
        return true;
    items = static_cast<T*>(allocator.Allocate(sizeof(T) * size_t(count), alignof(T)));
    if (items == nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        new (items + i) T(value);
    return true;
}
