/*
 * Pins the text form of GUID against literal strings, then relies on that form to check the
 * parser. Fixed and random values go out through GUIDToString and back through StringToGUID, while
 * hand-written text covers other lengths and stray characters. The last test draws identifiers
 * from Init and looks for repeats.
 */
#include <gtest/gtest.h>

#include <set>
#include "Runtime/Foundation/Utility/GUID.h"

TEST(GUID, PrintsEachWordLeastSignificantNibbleFirst)
{
    EXPECT_EQ(GUIDToString(GUID(0x12345678, 0, 0, 0)), "87654321000000000000000000000000");
    EXPECT_EQ(GUIDToString(GUID(0, 0xABCDEF01, 0x1, 0xF0000000)), "0000000010fedcba100000000000000f");
}

TEST(GUID, ParsesExactlyWhatItPrints)
{
    const GUID cases[] = {
        GUID(),
        GUID(0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0xFFFFFFFF),
        GUID(0x00000001, 0x10000000, 0x80000000, 0x00000008),
    };
    for (const GUID& guid : cases)
    {
        SCOPED_TRACE(GUIDToString(guid).c_str());
        EXPECT_EQ(StringToGUID(GUIDToString(guid)), guid);
    }
    for (int i = 0; i < 100; ++i)
    {
        GUID random;
        random.Init();
        ASSERT_EQ(StringToGUID(GUIDToString(random)), random);
    }
}

TEST(GUID, ParsesShortAndMalformedTextLeniently)
{
    struct Case
    {
        const char* text;
        GUID expected;
    };
    // Digit n fills nibble n, counted from the low end of the first word. In "1x2" the 1 lands in
    // bits 0-3, the x leaves bits 4-7 at 0 and the 2 lands in bits 8-11, giving 0x201.
    const Case cases[] = {
        {"87654321", GUID(0x12345678, 0, 0, 0)},
        {"8765432121", GUID(0x12345678, 0x12, 0, 0)}, // 10 digits: the first five bytes
        {"ABCDEF", GUID(0x00FEDCBA, 0, 0, 0)},        // upper case digits
        {"1x2", GUID(0x201, 0, 0, 0)},                // a non-digit counts as 0
        {"", GUID()},
        {"0000000000000000000000000000000f99", GUID(0, 0, 0, 0xF0000000)}, // only 32 characters read
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToGUID(c.text), c.expected);
    }
}

TEST(GUID, InitGivesDistinctValidIdentifiers)
{
    std::set<GUID> seen;
    for (int i = 0; i < 1000; ++i)
    {
        GUID guid;
        guid.Init();
        ASSERT_TRUE(guid.IsValid());
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_FALSE(GUID().IsValid());
}
