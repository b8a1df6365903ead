/*
 * Pins the outputs of MurmurHash2A and MurmurHash64A, so that a change to the arithmetic shows as
 * a failed constant. Each function is first run through a shared verification routine that
 * condenses many hashes into one 32-bit value, then compared with tables of short texts and seeds.
 * The last tests check that the result depends on the bytes and not on their address, and that a
 * negative length leaves the pointer unread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Tests/HashVerification.h"

TEST(MurmurHash, MatchesThePublishedVerificationValues)
{
    // The first argument is the number of bytes the callback writes to out: 4 for this hash, 8 for
    // the 64-bit one. The lambda adapts the signed length to size_t.
    const uint32_t murmur2A =
        ComputeHashVerificationValue(4, [](const void* key, int length, uint32_t seed, void* out) {
            const uint32_t h = MurmurHash2A(key, static_cast<size_t>(length), seed);
            // Copied bytewise because out is untyped and promises no alignment.
            std::memcpy(out, &h, 4);
        });
    EXPECT_EQ(0x7FBD4396u, murmur2A);

    const uint32_t murmur64A =
        ComputeHashVerificationValue(8, [](const void* key, int length, uint32_t seed, void* out) {
            const uint64_t h = MurmurHash64A(key, length, seed);
            std::memcpy(out, &h, 8);
        });
    EXPECT_EQ(0x1F0D3804u, murmur64A);
}

TEST(MurmurHash, MurmurHash2AOfKnownTexts)
{
    // Lengths 0-5 cover every tail size, including the empty tail word mixed in ahead of the
    // length when the length is a multiple of 4; the seeds are those the engine uses.
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    // The empty text gives 0 for seed 0 but not for the other seed, so the seed must be mixed even
    // when there are no bytes.
    const Case cases[] = {
        {"", 0x00000000u, 0x00000000u},
        {"", 0x9747B28Cu, 0xE37C4F59u},
        {"a", 0x9747B28Cu, 0x541BC5C9u},
        {"ab", 0x9747B28Cu, 0x2C0E0366u},
        {"abc", 0x9747B28Cu, 0x4E0E2AA7u},
        {"abcd", 0x9747B28Cu, 0xBFD2BF11u},
        {"abcde", 0x9747B28Cu, 0xAC0D40A0u},
        {"Hello, world!", 0x9747B28Cu, 0x182FF3E5u},
        {"KavriEngine:Namespace:Class", 0xD00DD00Du, 0xFA794FACu},
    };
    // strlen leaves the terminating zero out of the hash.
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, MurmurHash2A(c.text, std::strlen(c.text), c.seed)) << '"' << c.text << '"';
}

TEST(MurmurHash, MurmurHash64AOfKnownTexts)
{
    struct Case
    {
        const char* text;
        uint64_t seed;
        uint64_t hash;
    };
    // This hash reads blocks of 8 bytes: 7 letters are all tail, 8 are one block without a tail, 9
    // are a block and one byte, and the 13 of the greeting are a block and five.
    const Case cases[] = {
        {"", 0x0000000000000000ull, 0x0000000000000000ull},
        {"", 0xDEADBEEF186726FEull, 0xE2EF2636501701D7ull},
        {"a", 0x0000000000000000ull, 0x071717D2D36B6B11ull},
        {"abcdefg", 0x0000000000000000ull, 0x241AA52B0A62005Dull},
        {"abcdefgh", 0x0000000000000000ull, 0xAFDB0257FF41AA98ull},
        {"abcdefghi", 0x123456789ABCDEF0ull, 0x781C9B9B685365A5ull},
        {"Hello, world!", 0x123456789ABCDEF0ull, 0x8BB325BD71F696CDull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, MurmurHash64A(c.text, static_cast<int32_t>(std::strlen(c.text)), c.seed))
            << '"' << c.text << '"';
}

TEST(MurmurHash, HashesDoNotDependOnAlignment)
{
    // Aligned to 16, so storage + offset is misaligned by exactly the offset. The largest use is 7
    // + 25 = 32 bytes of the 64.
    alignas(16) char storage[64] = {};
    const char text[] = "unaligned words and tails";
    // 25 bytes without the terminator, which leaves a one-byte tail after both 4-byte and 8-byte
    // blocks.
    const size_t length = sizeof(text) - 1;
    const uint32_t h32 = MurmurHash2A(text, length, 1);
    const uint64_t h64 = MurmurHash64A(text, static_cast<int32_t>(length), 1);
    // Offsets 1 to 7 cover every misalignment of an 8-byte word; offset 4 is still aligned for
    // 4-byte words.
    for (size_t offset = 1; offset < 8; ++offset)
    {
        std::memcpy(storage + offset, text, length);
        EXPECT_EQ(h32, MurmurHash2A(storage + offset, length, 1)) << offset;
        EXPECT_EQ(h64, MurmurHash64A(storage + offset, static_cast<int32_t>(length), 1)) << offset;
    }
}

TEST(MurmurHash, NegativeLengthReadsNothing)
{
    // The published code would walk memory for a negative count; here it hashes no bytes.
    const char guard = 'x';
    // Both calls pass the same length and seed and differ only in the pointer, one of them null.
    // Equal results mean the hash may depend on the count but not on any byte.
    const uint64_t h = MurmurHash64A(&guard, -5, 7);
    EXPECT_EQ(h, MurmurHash64A(nullptr, -5, 7));
}
