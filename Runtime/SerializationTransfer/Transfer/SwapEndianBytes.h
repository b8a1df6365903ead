#pragma once
// Byte-order reversal of scalars, for data stored in the opposite byte order.
#include <cstdint>
#include <cstring>
#include <type_traits>

inline uint16_t SwapEndianBytes16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t SwapEndianBytes32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t SwapEndianBytes64(uint64_t v) { return __builtin_bswap64(v); }

// Reverses the bytes of a 2-, 4- or 8-byte scalar in place; single bytes stay as they are.
template<class T> inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain scalars are byte-swapped");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t bits;
        memcpy(&bits, &value, 2);
        bits = SwapEndianBytes16(bits);
        memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        bits = SwapEndianBytes32(bits);
        memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        bits = SwapEndianBytes64(bits);
        memcpy(&value, &bits, 8);
    }
    else
    {
        static_assert(sizeof(T) == 1, "scalars are 1, 2, 4 or 8 bytes wide");
    }
}
