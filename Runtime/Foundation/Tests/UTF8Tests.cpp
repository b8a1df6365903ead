#include <gtest/gtest.h>

#include <string>
#include "Runtime/Foundation/Strings/UTF8.h"

namespace
{
// Converts with a generous buffer; the result's code units, or nothing on failure.
bool ToUTF16(const std::string& bytes, std::u16string& result, size_t capacity = 64)
{
    std::u16string buffer(capacity, u'\0');
    size_t count = capacity;
    bool ok = ConvertUTF8toUTF16(bytes.data(), bytes.size(), buffer.data(), count);
    result = buffer.substr(0, count);
    return ok;
}
}

TEST(UTF8, ConvertsWellFormedTextToUTF16)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA4", u"\u00E4"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"", u""},
    };
    for (const Case& c : cases)
    {
        std::u16string result;
        EXPECT_TRUE(ToUTF16(c.utf8, result));
        EXPECT_EQ(result, c.utf16);

        KavriStr back;
        EXPECT_TRUE(ConvertUTF16toUTF8(c.utf16.data(), c.utf16.size(), back));
        EXPECT_EQ(std::string(back.c_str(), back.size()), c.utf8);
    }
}

TEST(UTF8, RejectsIllegalSequencesWithACountOfZero)
{
    const std::string illegal[] = {
        "a\x80",    // a continuation byte on its own
        "\xC0\xAF", // over-long form
        "\xC1\xBF",
        "\xE0\x80\xAF",     // over-long three-byte form
        "\xED\xA0\x80",     // an encoded surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xF5\x80\x80\x80",
        "\xC3\x28",             // a second byte that is not a continuation
        "\xF8\x88\x80\x80\x80", // five-byte form
    };
    for (const std::string& bytes : illegal)
    {
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::u16string result;
        EXPECT_FALSE(ToUTF16(bytes, result));
        EXPECT_TRUE(result.empty());
    }
}

TEST(UTF8, StopsQuietlyAtTheEndOfInputOrOutput)
{
    std::u16string result;
    EXPECT_TRUE(ToUTF16("ab\xE2\x82", result)); // a sequence cut off by the end of the input
    EXPECT_EQ(result, u"ab");

    EXPECT_TRUE(ToUTF16("abcd", result, 2)); // a full output buffer
    EXPECT_EQ(result, u"ab");

    EXPECT_TRUE(ToUTF16("a\xF0\x9F\x98\x80", result, 2)); // no room for both halves of a pair
    EXPECT_EQ(result, u"a");
}

TEST(UTF8, WritesLoneSurrogatesAsThreeBytes)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"a\xD800", "a\xED\xA0\x80"}, // lone high surrogate at the end
        {u"\xDC00"
         u"b",
         "\xED\xB0\x80"
         "b"}, // lone low surrogate
        {u"\xD800\xD800", "\xED\xA0\x80\xED\xA0\x80"},
    };
    for (const Case& c : cases)
    {
        KavriStr result;
        EXPECT_TRUE(ConvertUTF16toUTF8(c.utf16.data(), c.utf16.size(), result));
        EXPECT_EQ(std::string(result.c_str(), result.size()), c.utf8);
    }
}

TEST(UTF8, WideConversionReplacesMalformedBytes)
{
    KavriStr16 wide;
    ConvertUtf8ToWide("a\xFF"
                      "b\xE2\x82",
                      5, wide);
    EXPECT_EQ(std::u16string(wide.c_str(), wide.size()), u"a\uFFFDb\uFFFD\uFFFD");
    ConvertUtf8ToWide("x", 0, wide);
    EXPECT_TRUE(wide.empty());
}

TEST(UTF8, WindowsPathsUseBackslashes)
{
    KavriStr16 path = ConvertToWindowsPath("C:/Game/Data_\xC3\xA4/level0");
    EXPECT_EQ(std::u16string(path.c_str(), path.size()), u"C:\\Game\\Data_\u00E4\\level0");
}
