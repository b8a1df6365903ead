/*
 * Checks the rich text parser by the list of format changes it returns. ParseAscii widens a plain
 * string to UTF-16 and calls ParseRichText; the table-driven test then turns the records into a
 * short string through DescribeRecords, while the later tests read the colour, size, material and
 * quad fields directly. A matched tag yields an opening and a closing record, and markup that does
 * not nest yields none.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Tests/TextTestFonts.h"

namespace
{
struct RichTextCase
{
    const char* what;
    const char* text;
    float scale;
    // The records expected, as "position:length:flags" joined by spaces; empty for none.
    const char* records;
};

// Leaves out sizes, colours and materials, so a table row says nothing about them. No records give
// an empty string, which is what the rows with "" compare against.
std::string DescribeRecords(const std::vector<TextFormatChange>& changes)
{
    std::string text;
    for (const TextFormatChange& change : changes)
    {
        if (!text.empty())
            text += ' ';
        text +=
            std::to_string(change.position) + ":" + std::to_string(change.length) + ":" + std::to_string(change.flags);
    }
    return text;
}

std::vector<TextFormatChange> ParseAscii(const std::string& text, float scale = 1.0f)
{
    // Kept in a named local because the parser is given a bare pointer and a length, and the
    // buffer must live through the call.
    const std::u16string units = TextTestFonts::ToUTF16(text);
    return ParseRichText(units.data(), static_cast<int>(units.size()), scale);
}

// Positions and lengths count the markup itself: in "<b>a</b>" the closing tag starts at 4 and is
// 4 long. A closing record repeats the opening flags plus 32768, so bold 1 becomes 32769. A quad's
// closing record has the same position and length 0, with 40 becoming 32808.
const RichTextCase kRichTextCases[] = {
    {"bold around a letter", "<b>a</b>", 1.0f, "0:3:1 4:4:32769"},
    {"tags match in any case", "<B>a</b>", 1.0f, "0:3:1 4:4:32769"},
    {"nested tags closing in order", "<b><i>a</i></b>", 1.0f, "0:3:1 3:3:2 7:4:32770 11:4:32769"},
    {"an opening tag never closed drops everything", "<b>a", 1.0f, ""},
    {"tags closing in the wrong order drop everything", "<b><i>a</b></i>", 1.0f, ""},
    {"a quad attribute name used as a tag drops everything", "<b>a</b><x>", 1.0f, ""},
    {"a value-less colour tag", "<color>a</color>", 1.0f, "0:7:4 8:8:32772"},
    {"a quad closes itself", "a<quad size=4>b", 1.0f, "1:13:40 1:0:32808"},
    {"a closing quad tag has nothing to close", "<quad></quad>", 1.0f, ""},
    {"a less-than sign as the last character is text", "a<", 1.0f, ""},
    {"an unknown tag is text", "<u>a</u>", 1.0f, ""},
    {"a closing tag cannot take a value", "<b>a</b=1>", 1.0f, ""},
    {"a name followed by anything else is text", "<bold>a", 1.0f, ""},
    {"a tag running into the end of the text ends there", "<size=12", 1.0f, ""},
};

class RichTextParsing : public ::testing::TestWithParam<RichTextCase>
{
};

TEST_P(RichTextParsing, YieldsTheRecordsOfTheTagsOrNoneWhenTheyDoNotNest)
{
    const RichTextCase& c = GetParam();
    EXPECT_EQ(DescribeRecords(ParseAscii(c.text, c.scale)), c.records) << c.what;
}

INSTANTIATE_TEST_SUITE_P(RichText, RichTextParsing, ::testing::ValuesIn(kRichTextCases));

struct RichTextColorCase
{
    const char* value;
    uint32_t rgba; // 0xRRGGBBAA
};

// Three or four hex digits may be read differently: "#f00" doubles each digit, and so does
// "#ff00", whose fourth digit gives alpha 0. Five digits match no form and fall back to white.
const RichTextColorCase kRichTextColorCases[] = {
    {"#f00", 0xff0000ff},     {"#ff0000", 0xff0000ff},      {"RED", 0xff0000ff},   {"#ff000080", 0xff000080},
    {"#F00A", 0xff0000aa},    {"nosuchcolour", 0xffffffff}, {"#ff00", 0xffff0000}, {"#12345", 0xffffffff},
    {"darkblue", 0x0000a0ff}, {"'#00ff00'", 0x00ff00ff},
};

TEST(RichText, ColourValuesGiveTheirBytesAndAnythingElseOpaqueWhite)
{
    for (const RichTextColorCase& c : kRichTextColorCases)
    {
        const std::vector<TextFormatChange> changes = ParseAscii(std::string("<color=") + c.value + ">a</color>");
        // Stops here if the tag was not accepted, since the checks below index the first record.
        ASSERT_EQ(changes.size(), 2u) << c.value;
        EXPECT_EQ(changes[0].color.r, static_cast<uint8_t>(c.rgba >> 24)) << c.value;
        EXPECT_EQ(changes[0].color.g, static_cast<uint8_t>(c.rgba >> 16)) << c.value;
        EXPECT_EQ(changes[0].color.b, static_cast<uint8_t>(c.rgba >> 8)) << c.value;
        EXPECT_EQ(changes[0].color.a, static_cast<uint8_t>(c.rgba)) << c.value;
    }
}

TEST(RichText, SizeValuesLoseTheirQuotesAndFollowTheScale)
{
    EXPECT_EQ(ParseAscii("<size='20'>a</size>")[0].size, 20);
    EXPECT_EQ(ParseAscii("<size=20>a</size>", 0.5f)[0].size, 10);
    EXPECT_EQ(ParseAscii("<size=5>a</size>", 0.5f)[0].size, 3); // 2.5 rounds up
    EXPECT_EQ(ParseAscii("<material=3>a</material>")[0].material, 3);
}

TEST(RichText, QuadAttributesFillOneRecordAndItsClosingCopy)
{
    const std::vector<TextFormatChange> changes =
        ParseAscii("<quad material=1 size=32 x=0.5 y=0 width=0.5 height=1>", 0.5f);
    ASSERT_EQ(changes.size(), 2u);
    // The flags are compared exactly: x, y, width and height fill quadRect without setting a flag
    // of their own.
    EXPECT_EQ(changes[0].flags, kFormatQuad | kFormatSize | kFormatMaterial);
    EXPECT_EQ(changes[0].size, 32) << "a quad's size does not follow the scale";
    EXPECT_EQ(changes[0].material, 1);
    EXPECT_EQ(changes[0].quadRect, Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(changes[1].flags, changes[0].flags | kFormatClosing);
    EXPECT_EQ(changes[1].length, 0);
}

TEST(RichText, AQuadAttributeThatIsNotANumberKeepsItsDefault)
{
    const std::vector<TextFormatChange> changes = ParseAscii("<quad x=abc width=0.25>");
    ASSERT_EQ(changes.size(), 2u);
    // The unreadable x stays 0 and the width after it is still taken; y and height, not given, are
    // 0 and 1.
    EXPECT_EQ(changes[0].quadRect, Rectf(0.0f, 0.0f, 0.25f, 1.0f));
}
}
