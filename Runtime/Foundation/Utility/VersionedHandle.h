#pragma once
// Versioned handles: 32-bit names for objects kept in tables indexed by slot number (device
// resources, meshes, skinning jobs). A handle holds its slot index in bits 0-23 and the slot's
// version in bits 24-31; freeing a slot keeps its version and the next allocation of that slot
// raises it, so a handle kept past the free no longer validates (until the 8-bit version has
// gone all the way round, 256 allocations of the slot later).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

typedef uint32_t VersionedHandle;

class VersionedHandleAllocator
{
public:
    static constexpr uint32_t kIndexBits = 24;
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    // Slot indices run from 1 to this; slot 0 is reserved so that handle 0 is never valid.
    static constexpr uint32_t kMaxSlotIndex = kIndexMask - 1;
    static constexpr VersionedHandle kInvalidHandle = 0;

    static uint32_t GetIndex(VersionedHandle handle) { return handle & kIndexMask; }
    static uint32_t GetVersion(VersionedHandle handle) { return handle >> kIndexBits; }

    explicit VersionedHandleAllocator(MemLabelId label);
    ~VersionedHandleAllocator();

    VersionedHandleAllocator(const VersionedHandleAllocator&) = delete;
    VersionedHandleAllocator& operator=(const VersionedHandleAllocator&) = delete;

    // A new handle (never 0). When every one of the 2^24 - 2 usable slots is in use it logs an
    // error and returns kInvalidHandle.
    VersionedHandle Allocate();
    // Allocate's slot index (0 when it failed).
    uint32_t AllocateIndex();

    // True while the handle's slot is allocated under this very version.
    bool IsValid(VersionedHandle handle) const;

    // Returns the handle's slot to the free list; its version stays. A handle that is not valid
    // (already freed, stale, or never issued) is refused with an error instead of corrupting
    // the free list.
    void Free(VersionedHandle handle);
    // The same by slot index; refused unless the slot is allocated.
    void FreeIndex(uint32_t index);
    // Frees every allocated slot, from slot 1 upwards (the highest ends up first in line).
    void FreeAll();

    // Slots handed out so far, the reserved slot 0 included.
    size_t GetSlotCount() const { return m_Slots.size(); }

private:
    // Slot words: version in bits 24-31; bits 0-23 the slot's own index while allocated, the
    // next free slot's index while free.
    dynamic_array<uint32_t> m_Slots;
    // First free slot; equal to the slot count when none is free.
    uint32_t m_FreeHead;
};
