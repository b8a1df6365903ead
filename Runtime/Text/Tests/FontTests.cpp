/*
 * Checks how a font finds characters, adds up advances and treats static and dynamic fonts
 * differently. Hand-made records go into m_CharacterRects, and CacheRects then prepares them for
 * the lookup behind GetCharacterAdvance, so it must run after the records are set. Other tests
 * take a ready grid font whose 'a' is 10 wide, or a dynamic font. Where a message is expected, a
 * LogCapture is opened before the call and searched afterwards.
 */
#include <gtest/gtest.h>
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Size and style stay 0 in these tests, matching the 0, 0 that the lookups pass.
CharacterInfo FontRecord(uint32_t index, float width, int size = 0, int style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.width = width;
    info.vert = Rectf(0.0f, 0.0f, width, -1.0f);
    info.size = size;
    info.style = style;
    return info;
}

struct FontLookupCase
{
    const char* what;
    int asciiStartOffset;
    int convertCase;
    unsigned character;
    float advance; // 0: missing
};

// Records: index 33 ('A' - 32) advance 1, index 65 ('A') advance 2, index 300 advance 3.
const FontLookupCase kFontLookupCases[] = {
    {"the start offset is subtracted", 32, 0, 'A' + 32, 2.0f},
    {"a code below the offset wraps around and is missing", 32, 0, 31, 0.0f},
    {"an upper-case font finds lower-case letters", 0, 1, 'a', 2.0f},
    {"an upper-case font reduces codes to their low byte", 0, 1, 0x0161, 2.0f},
    {"a reduced code above 127 is negative and missing", 0, 1, 0xE9, 0.0f},
    {"a lower-case font looks capitals up as lower-case letters", 0, 2, 'A', 0.0f},
    {"codes of 256 and more come from the sorted table", 0, 0, 300, 3.0f},
};

// Two rows traced: with offset 32, code 97 becomes 65 and gives 2, while subtracting twice would
// hit record 33 and give 1. In an upper-case font 0x0161 is cut to 0x61, which is 'a', and then
// raised to 'A', again record 65.
TEST(Font, LooksCharactersUpThroughOffsetAndCaseConversion)
{
    for (const FontLookupCase& c : kFontLookupCases)
    {
        Font font;
        font.Reset();
        font.m_AsciiStartOffset = c.asciiStartOffset;
        font.m_ConvertCase = c.convertCase;
        font.m_CharacterRects = {FontRecord(33, 1.0f), FontRecord(65, 2.0f), FontRecord(300, 3.0f)};
        font.CacheRects();
        EXPECT_EQ(font.GetCharacterAdvance(c.character, 0, 0), c.advance) << c.what;
    }
}

TEST(Font, DuplicateRecordsKeepTheLaterDirectAndTheFirstSortedOne)
{
    Font font;
    font.m_CharacterRects = {FontRecord(65, 1.0f),  FontRecord(65, 2.0f),          FontRecord(300, 3.0f),
                             FontRecord(300, 4.0f), FontRecord(0xffffffffu, 5.0f), FontRecord(0xffffffffu, 6.0f)};
    // Also writes to the records: one with index 0xffffffff takes its position as its index, so
    // the last two become 4 and 5.
    font.CacheRects();
    EXPECT_EQ(font.GetCharacterAdvance(65, 0, 0), 2.0f);
    EXPECT_EQ(font.GetCharacterAdvance(300, 0, 0), 3.0f);
    EXPECT_EQ(font.GetCharacterAdvance(5, 0, 0), 6.0f) << "a record without index is found at its position";
    EXPECT_EQ(font.m_CharacterRects[4].index, 4u);
}

TEST(Font, KerningMultipliesEveryAdvance)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    font->m_Kerning = 1.5f;
    EXPECT_EQ(font->GetCharacterAdvance('a', 0, 0), 15.0f);
}

TEST(Font, SizeAndStyleOverridesOnAStaticFontAreReportedAndIgnored)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(font->GetCharacterAdvance('a', font->m_FontSize, 0), 10.0f);
    EXPECT_FALSE(log.Contains("overrides")) << "the font's own size is the default size";
    // The override is reported but the advance stays 10, so callers still get a usable width.
    EXPECT_EQ(font->GetCharacterAdvance('a', 30, 1), 10.0f);
    EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
}

TEST(Font, CountsTheLeadingCharactersThatFit)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    const std::u16string text = u"aaiaa";
    // The advances are 10 + 10 + 5 = 25, which just fits; the next 'a' would make 35.
    EXPECT_EQ(font->GetCharacterCountThatFits(text.data(), 5, 25.0f, 0, 0), 3) << "a sum equal to the width fits";
    EXPECT_EQ(font->GetCharacterCountThatFits(text.data(), 5, 1000.0f, 0, 0), 5);
    EXPECT_EQ(font->GetCharacterCountThatFits(text.data(), 0, 10.0f, 0, 0), 0);
    const std::u16string missing = u"a\u00e9a";
    // A character the font lacks makes the whole result -1, not the count before it, however wide
    // the limit.
    EXPECT_EQ(font->GetCharacterCountThatFits(missing.data(), 3, 1000.0f, 0, 0), -1);
}

TEST(Font, NamesCanOnlyBeSetOnDynamicFonts)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    KavriTestSupport::LogCapture log;
    font->SetFontNames({"DejaVu Sans"});
    EXPECT_TRUE(log.Contains("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(font->m_FontNames.empty());
}

TEST(Font, ADynamicFontHasEveryCharacterFromSpaceOn)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    EXPECT_FALSE(font->HasCharacter(31, 0, 0));
    EXPECT_TRUE(font->HasCharacter(32, 0, 0));
    EXPECT_TRUE(font->HasCharacter(0x4e00, 0, 0)) << "rendered on demand, whether a face has it or not";
}
}
