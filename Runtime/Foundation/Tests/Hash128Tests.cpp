/*
 * Fixes the byte layout, text form, parsing and ordering of Hash128. The 16 bytes are the common
 * ground: the constructor's two 64-bit words, the u32 view and the printed digits are checked
 * against one byte order that starts at byte 0. Later tests use the printed text to inspect what
 * BytesToHash128 and Hash128FromString produce.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include "Runtime/Foundation/Utility/Hash128.h"

TEST(Hash128, ViewsShareTheSixteenBytesInLittleEndianOrder)
{
    Hash128 hash(0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(hash.hashData.bytes[i], i);
    // u32[1] covers bytes 4 to 7, and byte 7 is its highest.
    EXPECT_EQ(hash.hashData.u32[1], 0x07060504u);
    EXPECT_TRUE(hash.IsValid());
    EXPECT_FALSE(Hash128().IsValid());
}

TEST(Hash128, PrintsEachByteAsTwoLowerCaseDigitsByteZeroFirst)
{
    const uint8_t bytes[16] = {0x00, 0x01, 0xAB, 0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E};
    EXPECT_EQ(Hash128ToString(BytesToHash128(bytes, 16)), "0001abff10000000000000000000007e");
}

TEST(Hash128, CopiesAtMostSixteenBytesAndZeroesTheRest)
{
    const uint8_t bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(Hash128ToString(BytesToHash128(bytes, 3)), "01020300000000000000000000000000");
    EXPECT_EQ(Hash128ToString(BytesToHash128(bytes, 20)), "0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(BytesToHash128(nullptr, 0), Hash128());
}

TEST(Hash128, OrdersByTheFirstEightBytesThenTheLastEight)
{
    // The first word decides although 9 is greater than 0; the second counts only on a tie.
    EXPECT_LT(Hash128(1, 9), Hash128(2, 0));
    EXPECT_LT(Hash128(1, 0), Hash128(1, 1));
    // Equal values must not compare less, which ordered containers rely on.
    EXPECT_FALSE(Hash128(1, 1) < Hash128(1, 1));
    EXPECT_NE(Hash128(1, 1), Hash128(1, 2));
}

TEST(Hash128, ReadsBackWhatItPrintsAndStopsAtTheFirstNonDigit)
{
    const uint8_t bytes[16] = {0x00, 0x01, 0xAB, 0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5c, 0x7E};
    const Hash128 hash = BytesToHash128(bytes, 16);
    const KavriStr text = Hash128ToString(hash);
    EXPECT_EQ(Hash128FromString(text.c_str(), text.size()), hash);

    struct Case
    {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"0001ABFF10", "0001abff100000000000000000000000"},
        // An odd last digit fills the high half of its byte; a stray character ends the hash.
        {"abc", "abc00000000000000000000000000000"},
        {"12x456", "12000000000000000000000000000000"},
        // Digits past the 32nd are not read.
        {"0102030405060708090a0b0c0d0e0f10ff", "0102030405060708090a0b0c0d0e0f10"},
        {"", "00000000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash128ToString(Hash128FromString(c.text, std::strlen(c.text))), c.printed) << c.text;
    // A null pointer gives the zero hash even when the length is not 0.
    EXPECT_EQ(Hash128FromString(nullptr, 5), Hash128());
}
