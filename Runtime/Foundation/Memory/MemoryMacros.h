/*
 * Routes engine allocations to the memory manager under a label. The macros add the caller's file
 * and line, which the out-of-memory report prints, and call the entry points declared here.
 * KAVRI_NEW pairs with KAVRI_DELETE, which runs the destructor before releasing the block;
 * KAVRI_FREE releases memory only.
 */
#pragma once
// The labelled allocation entry points and the macros the engine allocates through.
#include <cstddef>
#include <new>
#include "Runtime/Foundation/Memory/MemoryLabels.h"

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1 // fail quietly: null without the out-of-memory report
};

void* malloc_internal(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* calloc_internal(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                      int line);
void* realloc_internal(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                       int line);
void free_alloc_internal(void* pointer, MemLabelId label);

// Labelled placement forms used by KAVRI_NEW; the flag is not used.
void* operator new(size_t size, MemLabelId label, bool flag, size_t alignment, const char* file, int line);
void operator delete(void* pointer, MemLabelId label, bool flag, size_t alignment, const char* file, int line);

#define KAVRI_MALLOC(label, size) malloc_internal(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
// The caller must check the result, as a failure is not reported.
#define KAVRI_MALLOC_NULL(label, size) \
    malloc_internal(size, 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KAVRI_MALLOC_ALIGNED(label, size, align) \
    malloc_internal(size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVRI_MALLOC_ALIGNED_NULL(label, size, align) \
    malloc_internal(size, align, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KAVRI_CALLOC(label, count, size) \
    calloc_internal(count, size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
// Asks for an alignment of 16, so a block that needs a stricter one must be resized with
// KAVRI_REALLOC_ALIGNED.
#define KAVRI_REALLOC_(label, pointer, size) \
    realloc_internal(pointer, size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVRI_REALLOC_ALIGNED(label, pointer, size, align) \
    realloc_internal(pointer, size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVRI_FREE(label, pointer) free_alloc_internal(pointer, label)

// A type aligned to 4 gets 16, one aligned to 64 keeps 64. The expansion ends with the type so
// that constructor arguments can follow the macro in parentheses.
#define KAVRI_NEW(type, label) new (label, false, alignof(type) < 16 ? 16 : alignof(type), __FILE__, __LINE__) type
#define KAVRI_NEW_ALIGNED(type, label, align) new (label, false, align, __FILE__, __LINE__) type
#define KAVRI_DELETE(pointer, label) delete_internal(pointer, label)

// Destroys an object made with KAVRI_NEW and frees it under the label it was allocated with.
template<class T> inline void delete_internal(T* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return;
    pointer->~T();
    // The casts let a pointer to const be deleted too. The address must be the one the allocation
    // returned, so deleting through a base class needs a virtual destructor and that base at
    // offset 0.
    free_alloc_internal(const_cast<void*>(static_cast<const void*>(pointer)), label);
}
