/*
 * Compares the 128-bit hash with fixed expected values over input lengths that reach its short and
 * long forms. The two word arguments of the pointer form carry the seed in and the result out, so
 * the tests set them again before each call. The last test ties the Hash128 overload to the same
 * values and uses its result as the seed of a further call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Tests/HashVerification.h"

namespace
{
// The sum is cut to 8 bits, so the pattern repeats after 256 bytes. The expected values below
// belong to exactly these bytes; changing the formula invalidates them.
std::vector<uint8_t> PatternBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}
} // namespace

TEST(SpookyHash, ShortInputsMatchThePublishedTestValues)
{
    // The algorithm's own test: bytes i + 128, seed 0, the low 32 bits of the first word, for
    // the lengths 0 to 15.
    const uint32_t expected[16] = {
        0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
        0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
    };
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i + 128);
    for (size_t length = 0; length < 16; ++length)
    {
        // Reset for each length, as the call overwrites both and would otherwise seed the next
        // round with the previous result.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(bytes, length, &h1, &h2);
        EXPECT_EQ(expected[length], static_cast<uint32_t>(h1)) << length;
    }
}

TEST(SpookyHash, VerificationValueCoversShortAndLongForms)
{
    // Keys up to 255 bytes and a 4096-byte final input reach the 96-byte block form.
    const uint32_t value = ComputeHashVerificationValue(16, [](const void* key, int length, uint32_t seed, void* out) {
        // The 32-bit seed is widened and used for both 64-bit words.
        uint64_t h[2] = {seed, seed};
        SpookyHash128(key, static_cast<size_t>(length), &h[0], &h[1]);
        // Hands over all 16 bytes, matching the first argument of the verification call, so both
        // result words take part.
        std::memcpy(out, h, 16);
    });
    EXPECT_EQ(0x893CFCBEu, value);
}

TEST(SpookyHash, KnownValuesAroundTheFormBoundaries)
{
    // 191/192 switch forms; 287/288 end a partial and a whole block; 1000 and 1200 run several.
    struct Case
    {
        size_t length;
        uint64_t h1;
        uint64_t h2;
    };
    // The short lengths 15/16 and 31/32 lie on either side of multiples of 16, and 191 to 193
    // surround the switch to blocks. 288 is three blocks of 96 bytes.
    const Case cases[] = {
        {0, 0x9650bc819f542799ull, 0xf0d126948b81e07full},    {1, 0x6ade68f26e400c16ull, 0x457ddd82c25dc1aaull},
        {15, 0x360014c17ab22875ull, 0xd95ceaf8ff2bde85ull},   {16, 0x2791c3e8eb1cee78ull, 0xb0f05056d78e2769ull},
        {31, 0x3704407225c88fbfull, 0x6767d93025c3fd92ull},   {32, 0xf9464044804c82e2ull, 0x3c5cef32d10607aeull},
        {100, 0x2dbbf41837f368b7ull, 0x2e3ee4db9f9cf5b9ull},  {191, 0x2b384eaed405d0ccull, 0x5448a02b3b5169ebull},
        {192, 0x1ab0f7a71b553f7dull, 0x7a88093acaba1f8eull},  {193, 0xb6622d3b8739037eull, 0xd5d457611858f34bull},
        {287, 0xb12f917a864b0c67ull, 0xf538cadd13c0b9b2ull},  {288, 0x254c2ab568e7f970ull, 0xdfc441d8fd14ed08ull},
        {1000, 0x068bfbf73929f31dull, 0xa62e6c179a74bc2cull}, {1200, 0xbfa19c7db1619977ull, 0x31ee18e2e179f0ecull},
    };
    const std::vector<uint8_t> bytes = PatternBytes(1200);
    for (const Case& c : cases)
    {
        // Once aligned, once at an odd address.
        for (size_t offset : {0, 3})
        {
            // The extra byte keeps the buffer from being empty for length 0 at offset 0, so data()
            // still points to storage.
            std::vector<uint8_t> shifted(offset + c.length + 1);
            std::memcpy(shifted.data() + offset, bytes.data(), c.length);
            // Two different nonzero words, so swapping or dropping one changes the result.
            uint64_t h1 = 0x0123456789abcdefull, h2 = 0xfedcba9876543210ull;
            SpookyHash128(shifted.data() + offset, c.length, &h1, &h2);
            EXPECT_EQ(c.h1, h1) << "length " << c.length << " offset " << offset;
            EXPECT_EQ(c.h2, h2) << "length " << c.length << " offset " << offset;
        }
    }
}

TEST(SpookyHash, Hash128FormCarriesTheSeedWordsInOrderAndChains)
{
    const std::vector<uint8_t> bytes = PatternBytes(300);
    const Hash128 seed(0x0123456789abcdefull, 0xfedcba9876543210ull);
    // Same first 288 bytes and same seed as the 288 row of the table above, so both words must
    // match that row.
    const Hash128 first = SpookyHash128(bytes.data(), 288, seed);
    EXPECT_EQ(0x254c2ab568e7f970ull, first.hashData.u64[0]);
    EXPECT_EQ(0xdfc441d8fd14ed08ull, first.hashData.u64[1]);

    // As a running hash each result seeds the next call; the order of the inputs matters.
    const Hash128 ab = SpookyHash128(bytes.data() + 100, 50, SpookyHash128(bytes.data(), 100));
    // The inner call passes no seed and thus starts the chain; the outer one continues from its
    // result.
    const Hash128 ba = SpookyHash128(bytes.data(), 100, SpookyHash128(bytes.data() + 100, 50));
    EXPECT_NE(ab, ba);
}
