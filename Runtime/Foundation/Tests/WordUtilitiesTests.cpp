/*
 * Checks the string helpers: prefix and suffix tests, comparison, lower-casing, number parsing,
 * trimming, splitting, hexadecimal conversion and version packing. The tests share no state and
 * can run in any order. Where many inputs go through one function, they stand in a table of inputs
 * and expected results, and a trace message names the row that failed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Strings/WordUtilities.h"

TEST(WordUtilities, PrefixesAndSuffixes)
{
    EXPECT_TRUE(BeginsWith("Assets/x", "Assets"));
    EXPECT_FALSE(BeginsWith("Asset", "Assets"));
    EXPECT_TRUE(BeginsWith("x", ""));
    EXPECT_TRUE(BeginsWithCaseInsensitive("ASSETS/x", "assets"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("ASS", "assets"));
    EXPECT_TRUE(EndsWith("file.txt", ".txt"));
    EXPECT_FALSE(EndsWith("txt", ".txt")); // shorter than the suffix
    // This overload takes explicit lengths; an empty suffix matches any text.
    EXPECT_TRUE(EndsWith("a.b", 3, "", 0));
    EXPECT_EQ(Append("ab", "cd"), "abcd");
    EXPECT_EQ(Append(KavriStr("ab"), ""), "ab");
}

TEST(WordUtilities, ComparisonsGiveTheDifferenceOfTheFirstDifferingBytes)
{
    struct Case
    {
        const char* a;
        const char* b;
        int exact;
        int folded;
    };
    // Results are exact differences, not just signs. "ab" against "abc" compares the terminator
    // with 'c', giving -99. For "Z_" and "z[" the exact comparison stops at the first byte with
    // -32, while the folded one passes it and returns 95 - 91 = 4.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", 'c' - 'd', 'c' - 'd'},
        {"ABC", "abc", 'A' - 'a', 0},
        {"ab", "abc", -'c', -'c'},
        {"Z_", "z[", 'Z' - 'z', '_' - '['},    // only letters fold: '_' and '[' stay apart
        {"\xC3", "a", 0xC3 - 'a', 0xC3 - 'a'}, // bytes above 0x7F compare as unsigned, unfolded
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareCString(c.a, c.b), c.exact);
        EXPECT_EQ(CompareCaseInsensitiveASCII(c.a, c.b), c.folded);
    }
}

TEST(WordUtilities, StringToLowerFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(StringToLower(KavriStr("ABC_xyz")), "abc_xyz");
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they catch a range check that is off
    // by one.
    EXPECT_EQ(StringToLower("\xC3\x84[@Z"), "\xC3\x84[@z");
    EXPECT_EQ(StringToLower(std::string("MiXeD")), "mixed");
}

TEST(WordUtilities, ParsesNumbers)
{
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("+7"), 7);
    EXPECT_EQ(StringToInt("x1"), 0);
    // A value too large for int is clamped to the maximum instead of wrapping.
    EXPECT_EQ(StringToInt("99999999999"), 2147483647);

    struct FloatCase
    {
        const char* text;
        float value;
        int consumed;
    };
    // Exponents are not parsed: "-2.5e3" stops at the 'e' with -2.5 and 4 characters consumed. A
    // lone sign counts as nothing consumed.
    const FloatCase floats[] = {
        {"-2.5e3", -2.5f, 4}, {"3.", 3.0f, 2},  {"+0.125", 0.125f, 6}, {"12", 12.0f, 2},
        {".5", 0.5f, 2},      {"abc", 0.0f, 0}, {"-", 0.0f, 0},        {"0.1", 0.1f, 3},
    };
    for (const FloatCase& c : floats)
    {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a count that was never written is noticed.
        int consumed = -1;
        EXPECT_EQ(SimpleStringToFloat(c.text, &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
    EXPECT_EQ(SimpleStringToFloat("1.5"), 1.5f);
}

TEST(WordUtilities, IsStringNumberAcceptsOneSeparatorAndALeadingSign)
{
    struct Case
    {
        const char* text;
        bool number;
    };
    // The separator may be a point or a comma, and at least one digit is required.
    const Case cases[] = {
        {"-1,5", true}, {"3.", true}, {"42", true}, {"+0.5", true}, {".5", true},   {"1.2.3", false},
        {"+-1", false}, {"", false},  {"-", false}, {".", false},   {"1e5", false}, {"1-", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsStringNumber(c.text), c.number);
    }
}

TEST(WordUtilities, TrimsAndSplits)
{
    EXPECT_EQ(TrimString(KavriStr("xxabcxx"), "x"), "abc");
    // The second argument is a set of characters, not a word, so here it eats the whole text.
    EXPECT_EQ(TrimString(KavriStr("xxabcxx"), "abcx"), "");
    EXPECT_EQ(TrimString(KavriStr("  a b \n")), "a b");

    struct Case
    {
        const char* text;
        int maximum;
        std::vector<KavriStr> pieces;
    };
    // Runs of separators yield no empty pieces. When the maximum is reached, the last piece takes
    // the rest uncut, separators included: "a,,b,c" with 2 gives "a" and "b,c". Zero or a negative
    // maximum means no limit.
    const Case cases[] = {
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", 2, {"a", "b,c"}},
        {",,a,b,", 1, {"a,b,"}},
        {"a,b", -1, {"a", "b"}},
        {",,,", 0, {}},
        {"", 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " max " << c.maximum);
        std::vector<KavriStr> pieces;
        Split(c.text, ',', pieces, c.maximum);
        EXPECT_EQ(pieces, c.pieces);
    }
    // Split adds to the vector and keeps what it already holds.
    std::vector<KavriStr> appended{"kept"};
    Split("x", ',', appended);
    EXPECT_EQ(appended, (std::vector<KavriStr>{"kept", "x"}));
}

TEST(WordUtilities, ConvertsBytesToAndFromHexadecimalText)
{
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(BytesToHexString(bytes, 4), "000fa5ff");

    uint8_t parsed[4] = {9, 9, 9, 9};
    EXPECT_TRUE(HexStringToBytes("000FA5ff", 4, parsed));
    EXPECT_EQ(std::vector<uint8_t>(parsed, parsed + 4), std::vector<uint8_t>(bytes, bytes + 4));

    // Too short or not hexadecimal: never read past the end, fill with zeros, report it.
    uint8_t shortResult[4] = {9, 9, 9, 9};
    // The pair "a5" is converted; the lone "f" makes no byte.
    EXPECT_FALSE(HexStringToBytes("a5f", 4, shortResult));
    EXPECT_EQ(std::vector<uint8_t>(shortResult, shortResult + 4), (std::vector<uint8_t>{0xA5, 0, 0, 0}));
    uint8_t badDigit[2] = {9, 9};
    // A bad pair becomes zero, but the pairs after it are still converted.
    EXPECT_FALSE(HexStringToBytes("zz11", 2, badDigit));
    EXPECT_EQ(std::vector<uint8_t>(badDigit, badDigit + 2), (std::vector<uint8_t>{0, 0x11}));
}

TEST(WordUtilities, PacksVersionsSoThatTheyCompareAsNumbers)
{
    struct Case
    {
        const char* text;
        uint32_t packed;
    };
    // Decimal digits are stored as hexadecimal digits: two for the major version, one each for
    // minor and patch, one for the release letter (d 2, a 4, b 6, f 8) and three for the build.
    // "4.3.1a12" thus gives 04, 3, 1, 4, 012. Without a letter the release counts as f.
    const Case cases[] = {
        {"5.0.0f4", 0x05008004},   {"5.0.0", 0x05008000},
        {"4.6.2p1", 0x04620001}, // an unknown release letter adds nothing
        {"19.1.0f1", 0x19108001},  {"4.3.1a12", 0x04314012},
        {"4.3.1B123", 0x04316123}, {"4.3.1d1234", 0x04312123}, // at most three build digits
        {"5.1.", 0x05108000},                                  // a "." with nothing after it ends parsing
        {"5", 0x05008000},         {"", 0x00008000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetNumericVersion(c.text), c.packed);
    }
    // The release digit outranks the build: 0x05006009 is below 0x05008001.
    EXPECT_LT(GetNumericVersion("5.0.0b9"), GetNumericVersion("5.0.0f1"));
    EXPECT_LT(GetNumericVersion("4.6.9f9"), GetNumericVersion("5.0.0a1"));
}
