/*
 * Pins the exact text given by the printf-style formatter and by the float and integer converters,
 * including where they part from plain printf: a length limit, and fixed names for the infinities
 * and NaN whatever the format asks for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include "Runtime/Foundation/Strings/StringFormat.h"

TEST(StringFormat, FormatsLikePrintfIntoAnEngineString)
{
    EXPECT_EQ(Format("%s=%d (%.2f)", "x", -3, 1.5), "x=-3 (1.50)");
    EXPECT_EQ(Format("level%d", 0), "level0");
    EXPECT_EQ(Format("%s", ""), "");
}

TEST(StringFormat, CutsResultsAtTheFormattingBuffer)
{
    std::string huge(20000, 'a');
    KavriStr result = Format("%s", huge.c_str());
    // Of the 20000 characters given, the first 10239 remain: an overlong result is cut short, not
    // refused or emptied.
    EXPECT_EQ(result.size(), 10239u);
    EXPECT_EQ(result, huge.substr(0, 10239).c_str());
}

TEST(StringFormat, FloatToStringNamesTheSpecialValues)
{
    struct Case
    {
        float value;
        const char* format;
        const char* text;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {infinity, "%f", "Infinity"},   {infinity, "%.3g", "Infinity"},
        {-infinity, "%f", "-Infinity"}, {std::numeric_limits<float>::quiet_NaN(), "%f", "NaN"},
        {1.5f, "%f", "1.500000"},       {0.1f, "%.9g", "0.100000001"}, // widened from float, not rounded back to 0.1
        {-2.25f, "%g", "-2.25"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToString(c.value, c.format), c.text);
    }
}

TEST(StringFormat, IntToStringGivesDecimal)
{
    EXPECT_EQ(IntToString(0), "0");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would give a wider type.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(2147483647), "2147483647");
}
