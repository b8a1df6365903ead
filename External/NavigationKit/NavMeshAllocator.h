#pragma once
// The memory of the navigation mesh code: five process-wide functions, persistent allocate, free,
// temporary allocate, temporary free and reallocate, reached through the wrappers below. Until
// the navigation manager installs its own, the C library's are used.
//
// Invariants:
// - Allocations are aligned to 16 bytes; a null result means the memory could not be had.
// - Installing a table with any null entry restores the C library's functions.
#include <cstddef>

struct NavMeshAllocatorFunctions
{
    void* (*allocate)(size_t size);
    void (*free)(void* p);
    void* (*allocateTemp)(size_t size);
    void (*freeTemp)(void* p);
    void* (*reallocate)(void* p, size_t size);
};

void SetNavMeshAllocator(const NavMeshAllocatorFunctions& functions);
void ResetNavMeshAllocator();

void* NavAlloc(size_t size);
void NavFree(void* p);
void* NavAllocTemp(size_t size);
void NavFreeTemp(void* p);
void* NavRealloc(void* p, size_t size);
