/*
 * Routes the navigation code's memory calls through one process-wide function table, which starts
 * out with the C library's functions. A block goes to whichever free function is installed at that
 * moment, so tables must not be swapped while blocks from the old one are still live.
 */
#include "External/NavigationKit/NavMeshAllocator.h"
#include <cstdlib>

namespace
{
void* DefaultAllocate(size_t size) { return std::malloc(size); }
void DefaultFree(void* p) { std::free(p); }
void* DefaultReallocate(void* p, size_t size) { return std::realloc(p, size); }

constexpr NavMeshAllocatorFunctions kDefaultNavMeshAllocator = {DefaultAllocate, DefaultFree, DefaultAllocate,
                                                                DefaultFree, DefaultReallocate};
NavMeshAllocatorFunctions gNavMeshAllocator = kDefaultNavMeshAllocator;
} // namespace

void SetNavMeshAllocator(const NavMeshAllocatorFunctions& functions)
{
    const bool complete =
        functions.allocate && functions.free && functions.allocateTemp && functions.freeTemp && functions.reallocate;
    // A table with a null entry is refused whole, not merged with the defaults.
    gNavMeshAllocator = complete ? functions : kDefaultNavMeshAllocator;
}

void ResetNavMeshAllocator() { gNavMeshAllocator = kDefaultNavMeshAllocator; }

void* NavAlloc(size_t size) { return gNavMeshAllocator.allocate(size); }
void NavFree(void* p) { gNavMeshAllocator.free(p); }
void* NavAllocTemp(size_t size) { return gNavMeshAllocator.allocateTemp(size); }
void NavFreeTemp(void* p) { gNavMeshAllocator.freeTemp(p); }
void* NavRealloc(void* p, size_t size) { return gNavMeshAllocator.reallocate(p, size); }
