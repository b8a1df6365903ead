// Placeholder until the memory manager lands: plain aligned system allocation.
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include <cstdlib>
#include <cstring>
#include <malloc.h>

void* malloc_internal(size_t size, size_t alignment, MemLabelId, int, const char*, int)
{
    if (size == 0) size = 1;
    alignment = (alignment + 15) & ~size_t(15);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* calloc_internal(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    void* p = malloc_internal(count * size, alignment, label, options, file, line);
    if (p) memset(p, 0, count * size);
    return p;
}

void* realloc_internal(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (pointer == nullptr) return malloc_internal(size, alignment, label, options, file, line);
    if (size == 0) { free(pointer); return nullptr; }
    void* p = malloc_internal(size, alignment, label, options, file, line);
    if (p == nullptr) return nullptr;
    size_t old = malloc_usable_size(pointer);
    memcpy(p, pointer, old < size ? old : size);
    free(pointer);
    return p;
}

void free_alloc_internal(void* pointer, MemLabelId) { free(pointer); }

void* operator new(size_t size, MemLabelId label, bool, size_t alignment, const char* file, int line)
{
    return malloc_internal(size, alignment, label, 0, file, line);
}

void operator delete(void* pointer, MemLabelId label, bool, size_t, const char*, int)
{
    free_alloc_internal(pointer, label);
}
