#pragma once
// Sizes and checks shared by the allocator tests.
#include <cstddef>
#include <cstdint>

namespace AllocatorTests
{
constexpr size_t kKB = 1024;
constexpr size_t kMB = 1024 * 1024;

inline bool IsAligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}
} // namespace AllocatorTests
