#pragma once
// Memory labels: every allocation and free names one. The label selects the allocator that
// serves the request (see MemoryManager) and is reported when an allocation fails.
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabelList.h"

enum MemLabelIdentifier : int32_t
{
#define KAVRI_MEMORY_LABEL(name) kMem##name##Id,
    KAVRI_MEMORY_LABEL_LIST
#undef KAVRI_MEMORY_LABEL
        kMemLabelCount // 102; identifiers from here on would name custom allocators
};

struct ProfilerAllocationHeader;

// Passed by value with every allocation and free.
struct MemLabelId
{
    constexpr MemLabelId() : identifier(kMemDefaultId) {}
    constexpr explicit MemLabelId(MemLabelIdentifier id) : identifier(id) {}
    // The profiler header is accepted for call compatibility and ignored by the player.
    constexpr MemLabelId(MemLabelIdentifier id, ProfilerAllocationHeader*) : identifier(id) {}
    void Initialize(MemLabelIdentifier id) { identifier = id; }
    MemLabelIdentifier identifier;
};

constexpr bool operator==(MemLabelId a, MemLabelId b) { return a.identifier == b.identifier; }

// kMemDefault, kMemPermanent, ... kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow ... kMemInvalidAlloc.
#define KAVRI_MEMORY_LABEL(name) inline constexpr MemLabelId kMem##name{kMem##name##Id};
KAVRI_MEMORY_LABEL_LIST
#undef KAVRI_MEMORY_LABEL

// The display name of a label ("Default", "TempAlloc"); "Custom" for identifiers of 102 and up.
const char* GetMemoryLabelName(MemLabelIdentifier identifier);
