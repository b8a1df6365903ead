#pragma once
// A 128-bit hash value: 16 bytes that can be read as bytes, as four 32-bit words or as two
// 64-bit words (the views share storage; the words are in the machine's little-endian order).
// All zero means "no hash".
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t u32[4];
        uint64_t u64[2];
    } hashData; // 16 bytes

    constexpr Hash128() : hashData{} {}
    Hash128(uint64_t low, uint64_t high) : hashData{}
    {
        hashData.u64[0] = low;
        hashData.u64[1] = high;
    }

    bool IsValid() const { return (hashData.u64[0] | hashData.u64[1]) != 0; }
    void Reset() { hashData.u64[0] = hashData.u64[1] = 0; }

    friend bool operator==(const Hash128& a, const Hash128& b)
    {
        return a.hashData.u64[0] == b.hashData.u64[0] && a.hashData.u64[1] == b.hashData.u64[1];
    }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
    // Orders by the first 8 bytes read as a little-endian 64-bit number, then by the last 8.
    friend bool operator<(const Hash128& a, const Hash128& b)
    {
        if (a.hashData.u64[0] != b.hashData.u64[0])
            return a.hashData.u64[0] < b.hashData.u64[0];
        return a.hashData.u64[1] < b.hashData.u64[1];
    }
};
static_assert(sizeof(Hash128) == 16, "Hash128 is exactly 16 bytes");

// 32 lower-case hexadecimal digits, two per byte, byte 0 first.
KavriStr Hash128ToString(const Hash128& hash);

// The hash that Hash128ToString prints: byte i from the digit pair at 2i (either case). Reading
// stops at the end of the text, at 32 digits or at the first character that is not a
// hexadecimal digit; bytes not reached stay zero, so a malformed text gives a partial hash.
Hash128 Hash128FromString(const char* text, size_t length);

// The first min(length, 16) bytes; the rest stay zero.
Hash128 BytesToHash128(const void* bytes, size_t length);
