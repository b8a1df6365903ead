/*
 * Computes two seeded hashes over raw bytes, one 32-bit and one 64-bit. Both consume whole words
 * first, then up to one word less a byte of tail, and finish with shifts and multiplies that
 * spread the high bits downwards. Neither keeps state between calls, so data must be passed in one
 * piece.
 */
#include "Runtime/Foundation/Hash/MurmurHash.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the hashes read bytes as little-endian words");

namespace
{
constexpr uint32_t kMurmur32Multiplier = 0x5bd1e995u;
constexpr int kMurmur32Shift = 24;

inline void MixWord(uint32_t& h, uint32_t k)
{
    // The word is scrambled on its own before it meets the state; multiplying h first makes the
    // result depend on word order.
    k *= kMurmur32Multiplier;
    k ^= k >> kMurmur32Shift;
    k *= kMurmur32Multiplier;
    h *= kMurmur32Multiplier;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    while (remaining >= 4)
    {
        uint32_t k;
        // memcpy allows data of any alignment.
        std::memcpy(&k, p, 4);
        MixWord(h, k);
        p += 4;
        remaining -= 4;
    }

    uint32_t tail = 0;
    switch (remaining)
    {
        // The cases fall through to assemble a little-endian word: tail bytes 01 02 03 give
        // 0x030201.
        case 3: tail ^= static_cast<uint32_t>(p[2]) << 16; [[fallthrough]];
        case 2: tail ^= static_cast<uint32_t>(p[1]) << 8; [[fallthrough]];
        case 1: tail ^= p[0];
    }
    MixWord(h, tail);
    MixWord(h, static_cast<uint32_t>(length));

    h ^= h >> 13;
    h *= kMurmur32Multiplier;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, int32_t length, uint64_t seed)
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;

    // A negative length hashes nothing but still enters the start value, sign-extended, as
    // the published algorithm's int arithmetic does.
    const size_t count = length > 0 ? static_cast<size_t>(length) : 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<int64_t>(length)) * m);

    for (size_t blocks = count / 8; blocks > 0; --blocks)
    {
        uint64_t k;
        std::memcpy(&k, p, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
        p += 8;
    }

    // Unlike the 32-bit hash, an empty tail adds no mixing step here. The multiply in case 1 runs
    // once for any tail of 1 to 7 bytes.
    switch (count & 7)
    {
        case 7: h ^= static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: h ^= static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: h ^= static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4: h ^= static_cast<uint64_t>(p[3]) << 24; [[fallthrough]];
        case 3: h ^= static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: h ^= static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1: h ^= static_cast<uint64_t>(p[0]); h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
