#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
uint32_t ZlibCRC32(const uint8_t* data, size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes 32-bit counts; feed large inputs in parts.
    while (length > 0)
    {
        const uInt part = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
        crc = crc32(crc, data, part);
        data += part;
        length -= part;
    }
    return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}
} // namespace

TEST(CRC32, KnownTextsHashToTheirStandardValues)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.crc, ComputeCRC32(c.text));
        EXPECT_EQ(c.crc, ComputeCRC32(c.text, std::strlen(c.text)));
        EXPECT_EQ(c.crc, CRC32Finish(CRC32Update(kCRC32Start, c.text, std::strlen(c.text))));
    }
}

TEST(CRC32, NullTextAndEmptyRangeGiveZero)
{
    EXPECT_EQ(0u, ComputeCRC32(static_cast<const char*>(nullptr)));
    EXPECT_EQ(0u, ComputeCRC32(nullptr, 0));
    EXPECT_EQ(kCRC32Start, CRC32Update(kCRC32Start, nullptr, 0));
}

TEST(CRC32, AgreesWithZlibOnEveryLengthAndAlignment)
{
    // Lengths cover the byte tail, the 8-byte steps, the switch to block folding at 64 bytes,
    // whole and partial 64-byte rounds and 16-byte leftovers; offsets cover every alignment.
    const std::vector<uint8_t> bytes = RandomBytes(1200 + 16, 12345);
    for (size_t offset = 0; offset < 16; ++offset)
    {
        for (size_t length = 0; length <= 1200; ++length)
        {
            const uint8_t* p = bytes.data() + offset;
            ASSERT_EQ(ZlibCRC32(p, length), ComputeCRC32(p, length)) << "offset " << offset << " length " << length;
        }
    }
}

TEST(CRC32, AgreesWithZlibOnLargeAndUniformInputs)
{
    const std::vector<uint8_t> random = RandomBytes((1 << 20) + 13, 777);
    EXPECT_EQ(ZlibCRC32(random.data(), random.size()), ComputeCRC32(random.data(), random.size()));

    for (uint8_t fill : {0x00, 0xFF})
    {
        const std::vector<uint8_t> uniform(4099, fill);
        EXPECT_EQ(ZlibCRC32(uniform.data(), uniform.size()), ComputeCRC32(uniform.data(), uniform.size())) << int(fill);
    }
}

TEST(CRC32, IncrementalRunsGiveTheOneShotChecksum)
{
    const std::vector<uint8_t> bytes = RandomBytes(1000, 99);
    const uint32_t expected = ZlibCRC32(bytes.data(), bytes.size());

    // Each case splits the input into runs of these sizes (the last run takes the rest).
    const std::vector<std::vector<size_t>> splits = {
        {0},              // an empty first run
        {1, 1, 1},        // single bytes ahead of a long run
        {63, 1, 64},      // around the folding threshold
        {7, 200, 9, 333}, // odd lengths through both kernels
        {500, 0, 499},    // an empty run in the middle
        {999},            // a one-byte last run
    };
    for (const std::vector<size_t>& runs : splits)
    {
        uint32_t c = kCRC32Start;
        size_t at = 0;
        for (size_t run : runs)
        {
            c = CRC32Update(c, bytes.data() + at, run);
            at += run;
        }
        c = CRC32Update(c, bytes.data() + at, bytes.size() - at);
        EXPECT_EQ(expected, CRC32Finish(c)) << "first run " << runs[0];
    }
}
