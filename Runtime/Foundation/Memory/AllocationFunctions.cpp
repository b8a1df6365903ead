// The labelled allocation entry points, and (unless a sanitizer brings its own allocator) the
// replacement of the global operator new/delete, so that every allocation of the process goes
// through the memory manager. Both live in this one translation unit: whoever links
// malloc_internal from the static library gets the replacement with it.
#include <cstdint>
#include <cstring>
#include <new>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// The manager adjusts the request: a size of 0 becomes 1 byte and the alignment is rounded up to a
// multiple of 16, so 20 becomes 32. While its main allocators are not active, the fallback heap
// serves the request whatever the label.
void* malloc_internal(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

// A count of 3 and a size of 20 request and clear 60 bytes. A product of 0 still yields a block,
// because the manager raises it to 1 byte, but nothing in it is cleared.
void* calloc_internal(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                      int line)
{
    size_t bytes;
    // count * size beyond the address space: ask for the largest size, which fails (and is
    // reported unless the caller asked for quiet failure).
    if (__builtin_mul_overflow(count, size, &bytes))
        bytes = SIZE_MAX;
    void* pointer = GetMemoryManager().Allocate(bytes, alignment, label, options, file, line);
    // A quiet failure returns null, which memset must not touch.
    if (pointer != nullptr)
        memset(pointer, 0, bytes);
    return pointer;
}

// A null pointer makes this a plain allocation, and a size of 0 frees the block and returns null.
// A block owned by another allocator than the label's is moved: the smaller of the two sizes is
// copied and the old block freed. If the new allocation for such a move fails, the old block stays
// valid.
void* realloc_internal(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

// The label only helps to find the owner quickly: if its allocator does not hold the block, the
// manager searches the others.
void free_alloc_internal(void* pointer, MemLabelId label) { GetMemoryManager().Deallocate(pointer, label); }

void* operator new(size_t size, MemLabelId label, bool, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

// The compiler calls this form when a constructor run by KAVRI_NEW throws. Its parameters after
// the pointer must match those of the operator new above, or the block would leak.
void operator delete(void* pointer, MemLabelId label, bool, size_t, const char*, int)
{
    GetMemoryManager().Deallocate(pointer, label);
}

#if KAVRI_REPLACE_GLOBAL_NEW

namespace
{
const size_t kNewAlignment = 16;

// The text takes the place of the file name, since the caller is unknown here, so a failure is
// reported as "Line:0 in Overloaded New".
inline void* OverloadedNew(size_t size, size_t alignment, const char* text)
{
    void* pointer =
        GetMemoryManager().Allocate(size == 0 ? 4 : size, alignment, kMemNewDelete, kAllocateOptionNone, text, 0);
    // The manager has already reported the failure; a throwing new must not return null.
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

// Passes no quiet option, so a failure is still reported before null is returned.
inline void* OverloadedNewNoThrow(size_t size, size_t alignment, const char* text) noexcept
{
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, text, 0);
}

// Raises small alignments to the default: 8 becomes 16, while 64 stays 64.
inline size_t NewAlignment(std::align_val_t alignment)
{
    return size_t(alignment) < kNewAlignment ? kNewAlignment : size_t(alignment);
}

// Serves every delete form below: the manager finds the owner from the pointer, so neither size
// nor alignment is needed.
inline void OverloadedDelete(void* pointer) noexcept { GetMemoryManager().Deallocate(pointer, kMemNewDelete); }
}

void* operator new(size_t size) { return OverloadedNew(size, kNewAlignment, "Overloaded New"); }
void* operator new[](size_t size) { return OverloadedNew(size, kNewAlignment, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return OverloadedNewNoThrow(size, kNewAlignment, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return OverloadedNewNoThrow(size, kNewAlignment, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return OverloadedNew(size, NewAlignment(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return OverloadedNew(size, NewAlignment(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return OverloadedNewNoThrow(size, NewAlignment(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return OverloadedNewNoThrow(size, NewAlignment(alignment), "Overloaded New[]");
}

// These stay paired with the operators new above: a block from the manager must not reach the
// system's own free.
void operator delete(void* pointer) noexcept { OverloadedDelete(pointer); }
void operator delete[](void* pointer) noexcept { OverloadedDelete(pointer); }
// The compiler calls the nothrow forms when a constructor throws inside a nothrow new expression.
void operator delete(void* pointer, const std::nothrow_t&) noexcept { OverloadedDelete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { OverloadedDelete(pointer); }
void operator delete(void* pointer, size_t) noexcept { OverloadedDelete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { OverloadedDelete(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { OverloadedDelete(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { OverloadedDelete(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { OverloadedDelete(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { OverloadedDelete(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { OverloadedDelete(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { OverloadedDelete(pointer); }

#endif
