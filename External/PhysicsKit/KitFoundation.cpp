/*
 * Holds the single foundation and routes the kit's and the simulation library's memory and the
 * kit's error reports through the host's callbacks. CreateFoundation installs the library's
 * allocation hooks and release takes them out, so library objects have to be created and freed
 * between the two.
 */
#include "External/PhysicsKit/KitFoundation.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <LinearMath/btAlignedAllocator.h>

namespace PhysicsKit
{
namespace
{
// While this is null, KitAllocate uses the C heap and ReportError stays silent.
Foundation* s_Foundation = nullptr;

// The simulation library asks for its own alignments. Each aligned block is padded; the word
// before the aligned address keeps the host's block, which the free gives back.
void* LibraryAlignedAllocate(size_t size, int alignment)
{
    size_t align = alignment < 16 ? 16 : static_cast<size_t>(alignment);
    char* raw = static_cast<char*>(KitAllocate(size + align + sizeof(void*), "simulation library"));
    if (raw == nullptr)
        return nullptr;
    // Rounds up past room for one pointer; the mask needs a power of two. With 8-byte pointers, a
    // block at 0x1000 and an alignment of 32 give 0x1020, and the word at 0x1018 keeps 0x1000.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void LibraryAlignedFree(void* block)
{
    if (block != nullptr)
        KitFree(static_cast<void**>(block)[-1]);
}

void* LibraryAllocate(size_t size) { return KitAllocate(size, "simulation library"); }
} // namespace

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (s_Foundation != nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation, "CreateFoundation: a foundation exists already");
        return nullptr;
    }
    if (version != kKitVersion)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "CreateFoundation: version 0x%08x does not match 0x%08x", version,
                      kKitVersion);
        // Calls the given callback directly, because ReportError drops messages until a foundation
        // exists.
        errors.reportError(kErrorInvalidParameter, message, __FILE__, __LINE__);
        return nullptr;
    }
    void* memory = allocator.allocate(sizeof(Foundation), "Foundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    s_Foundation = new (memory) Foundation(allocator, errors);
    // The hooks go in after s_Foundation is set, so that the library's first block already comes
    // from the host's allocator.
    btAlignedAllocSetCustom(&LibraryAllocate, &KitFree);
    btAlignedAllocSetCustomAligned(&LibraryAlignedAllocate, &LibraryAlignedFree);
    return s_Foundation;
}

Foundation* GetFoundation() { return s_Foundation; }

void Foundation::release()
{
    // Null restores the library's default allocators.
    btAlignedAllocSetCustom(nullptr, nullptr);
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    // Copied out because the destructor ends the members' life, while the allocator is still
    // needed to give back the memory. The allocator must outlive the foundation.
    AllocatorCallback& allocator = *m_Allocator;
    s_Foundation = nullptr;
    this->~Foundation();
    allocator.deallocate(this);
}

void ReportError(ErrorCode code, const char* file, int line, const char* format, ...)
{
    // The code is a bit tested against the error level, so reports outside the mask are dropped
    // before any formatting. Longer messages are cut at 511 characters.
    if (s_Foundation == nullptr || (s_Foundation->getErrorLevel() & code) == 0)
        return;
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    s_Foundation->getErrorCallback().reportError(code, message, file, line);
}

void* KitAllocate(size_t size, const char* typeName)
{
    if (s_Foundation != nullptr)
        return s_Foundation->getAllocator().allocate(size, typeName, __FILE__, __LINE__);
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32.
    return std::aligned_alloc(16, (size + 15) & ~static_cast<size_t>(15));
}

void KitFree(void* block)
{
    // The choice depends on the foundation at the time of the free, so a block must be freed in
    // the same state it was allocated in, and host blocks before release.
    if (s_Foundation != nullptr)
        s_Foundation->getAllocator().deallocate(block);
    else
        std::free(block);
}
} // namespace PhysicsKit
