#pragma once
// The growable pools of the navigation mesh (tile slots, links, off-mesh connection records):
// one array reached through 32-bit indices, with a free list chained through each item's `next`.
//
// Invariants:
// - The pool grows to twice its capacity (4 when empty) through the navigation reallocate,
//   never beyond its maximum; new items are value-initialised (with salt 1 where the item has a
//   salt) and chained in index order.
// - Take returns -1 when the pool is full and cannot grow; items never move except by growth.
#include <cstdint>
#include <new>
#include "External/NavigationKit/NavMeshAllocator.h"

template<typename Item> struct NavMeshPool
{
    int32_t freeHead = -1;
    int32_t capacity = 0;
    Item* items = nullptr;

    int32_t Take(int64_t maxCapacity)
    {
        if (freeHead < 0 && !Grow(maxCapacity))
            return -1;
        const int32_t index = freeHead;
        freeHead = items[index].next;
        return index;
    }

    void Give(int32_t index)
    {
        items[index].next = freeHead;
        freeHead = index;
    }

    void Release()
    {
        NavFree(items);
        items = nullptr;
        capacity = 0;
        freeHead = -1;
    }

private:
    bool Grow(int64_t maxCapacity)
    {
        const int64_t grown = capacity == 0 ? 4 : int64_t(capacity) * 2;
        const int64_t newCapacity = grown < maxCapacity ? grown : maxCapacity;
        if (newCapacity <= capacity)
            return false;
        void* memory = NavRealloc(items, size_t(newCapacity) * sizeof(Item));
        if (!memory)
            return false;
        items = static_cast<Item*>(memory);
        for (int32_t i = capacity; i < int32_t(newCapacity); ++i)
        {
            new (&items[i]) Item();
            if constexpr (requires(Item item) { item.salt; })
                items[i].salt = 1;
            items[i].next = i + 1 < int32_t(newCapacity) ? i + 1 : freeHead;
        }
        freeHead = capacity;
        capacity = int32_t(newCapacity);
        return true;
    }
};
