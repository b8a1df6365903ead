#pragma once
// The three routines through which every allocator takes memory from the operating system.
// Blocks are 16-byte aligned; a process-wide atomic counter keeps the bytes currently taken.
#include <cstddef>

// A block of at least size bytes, 16-byte aligned; null when the system refuses.
void* SystemAlignedAllocate(size_t size);
// Resizes a block from SystemAlignedAllocate (contents kept, still 16-byte aligned). A null
// pointer allocates; on failure null is returned and the old block stays valid.
void* SystemAlignedReallocate(void* pointer, size_t size);
// Returns a block to the system; null is ignored.
void SystemAlignedFree(void* pointer);

// Bytes currently taken from the system through the routines above.
size_t GetSystemMemoryInUse();
