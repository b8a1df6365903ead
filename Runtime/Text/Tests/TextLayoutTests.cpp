/*
 * Lays out short texts with TextLayout and checks where lines break, where quads land, which
 * indices each material gets and when the layout gives up. GridLayout owns the font, the text and
 * the vertex buffer and calls Prepare and then Run, so a test only reads the results. Positions
 * here have y growing downwards from the first line's top. A table covers breaking, alignment and
 * tabs; the separate tests cover rich text tags, limits and kerning.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <string>
#include "Runtime/Text/TextLayout.h"
#include "Tests/Support/LogCapture.h"
#include "Runtime/Text/Tests/TextTestFonts.h"

namespace
{
// A laid-out text of the grid font (characters 10 wide, "i" 5, "W" 30, lines 12 high).
struct GridLayout
{
    // The settings point into the font and the text, and the vertices are handed to the layout, so
    // all three are members declared before it. Members are destroyed in reverse order, which
    // makes the layout go first.
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    std::u16string text;
    std::vector<UIVertex> vertices;
    std::unique_ptr<TextLayout> layout;
    bool prepared = false;
    bool ran = false;

    // A wrap width of 0 means no wrapping. The results of Prepare and Run are stored and not
    // asserted, because some tests expect them to be false; Run is called even after Prepare has
    // failed.
    GridLayout(const std::string& ascii, int alignment = kTextAlignLeft, float wrapWidth = 0.0f,
               float maxHeight = FLT_MAX, bool richText = false)
        : text(TextTestFonts::ToUTF16(ascii))
    {
        TextLayoutSettings settings;
        settings.text = text.data();
        settings.length = static_cast<int>(text.size());
        settings.font = font.get();
        settings.extents = Vector2f(wrapWidth, maxHeight);
        settings.alignment = alignment;
        settings.pixelCorrect = true;
        settings.richText = richText;
        layout.reset(new TextLayout(settings, vertices));
        prepared = layout->Prepare();
        ran = layout->Run();
    }

    // Joins the index of each line's first character with spaces, so "aaa aaa" broken after the
    // space gives "0 4".
    std::string LineStarts() const
    {
        std::string starts;
        for (const TextLineRecord& line : layout->m_Lines)
            starts += (starts.empty() ? "" : " ") + std::to_string(line.start);
        return starts;
    }
    // The left edge of a character's quad.
    float QuadLeft(int i) const { return vertices[4 * i].position.x; }
    // The first of a quad's four vertices is its top-left corner, so a character on the second
    // line has a top of 12.
    float QuadTop(int i) const { return vertices[4 * i].position.y; }
};

struct LayoutCase
{
    const char* what;
    const char* text;
    int alignment;
    float wrapWidth;
    const char* lineStarts;
    int probe;       // a character index whose quad is checked
    float probeLeft; // its quad's left edge
    float probeTop;  // its quad's top edge
    float boundsX;
    float boundsWidth;
};

// A line may fill the width exactly: five characters of 10 fit in 50 and the sixth breaks. In the
// right-aligned case the first line moves by the 20 of "aa", while its bounds count all five
// characters, 50. Half of the 5 wide "i" is 2.5, which puts the quad at -2 and the bounds at -3.
// Tab stops are 40 apart, so a pen at 40 goes on to 80, and from 30 the stop at 40 is past a width
// of 35. The wide "W" is still placed, on a second line that also starts at 0.
const LayoutCase kLayoutCases[] = {
    {"an empty text is one empty line", "", kTextAlignLeft, 0.0f, "0", 0, 0.0f, 0.0f, 0.0f, 0.0f},
    {"a newline at the end leaves an empty second line", "a\n", kTextAlignLeft, 0.0f, "0 2", 0, 0.0f, 0.0f, 0.0f,
     10.0f},
    // The bounds of a wrapped line reach the start of the moved word, the space before it included.
    {"a word that does not fit moves whole to the next line", "aaa aaa", kTextAlignLeft, 50.0f, "0 4", 4, 0.0f, 12.0f,
     0.0f, 40.0f},
    {"a word longer than the width breaks where it stops fitting", "aaaaaaa", kTextAlignLeft, 50.0f, "0 5", 5, 0.0f,
     12.0f, 0.0f, 50.0f},
    {"a glyph wider than the width leaves an empty line before it", "W", kTextAlignLeft, 20.0f, "0 0", 0, 0.0f, 12.0f,
     0.0f, 30.0f},
    {"spaces before a wrap do not count for the alignment", "aa   aa", kTextAlignRight, 60.0f, "0 5", 0, -20.0f, 0.0f,
     -50.0f, 50.0f},
    {"centre alignment with pixel correct rounds the line's half width", "i", kTextAlignCenter, 0.0f, "0", 0, -2.0f,
     0.0f, -3.0f, 5.0f},
    {"right alignment moves each line by its width", "aa\na", kTextAlignRight, 0.0f, "0 3", 3, -10.0f, 12.0f, -20.0f,
     20.0f},
    {"a tab moves the pen to the next stop of four space widths", "\ta", kTextAlignLeft, 0.0f, "0", 1, 40.0f, 0.0f,
     0.0f, 50.0f},
    {"a tab exactly on a stop moves to the next one", "aaaa\ta", kTextAlignLeft, 0.0f, "0", 5, 80.0f, 0.0f, 0.0f,
     90.0f},
    {"a tab past the width ends the line", "aaa\ta", kTextAlignLeft, 35.0f, "0 4", 4, 0.0f, 12.0f, 0.0f, 30.0f},
};

class TextLayoutLines : public ::testing::TestWithParam<LayoutCase>
{
};

// The grid font's sizes are small whole numbers that floats hold exactly, so the results are
// compared without a tolerance.
TEST_P(TextLayoutLines, BreakAlignAndPlaceTheCharacters)
{
    const LayoutCase& c = GetParam();
    GridLayout laid(c.text, c.alignment, c.wrapWidth);
    EXPECT_TRUE(laid.prepared) << c.what;
    EXPECT_EQ(laid.LineStarts(), c.lineStarts) << c.what;
    EXPECT_EQ(laid.QuadLeft(c.probe), c.probeLeft) << c.what;
    EXPECT_EQ(laid.QuadTop(c.probe), c.probeTop) << c.what;
    const Rectf bounds = laid.layout->GetBounds();
    EXPECT_EQ(bounds.x, c.boundsX) << c.what;
    EXPECT_EQ(bounds.width, c.boundsWidth) << c.what;
    // Empty lines count in full: "a" with a newline after it is 24 high.
    EXPECT_EQ(bounds.height, 12.0f * laid.layout->m_Lines.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(TextLayout, TextLayoutLines, ::testing::ValuesIn(kLayoutCases));

TEST(TextLayout, WritesOneQuadPerCharacterAndOneForTheEnd)
{
    GridLayout laid("ab c");
    // Four characters and the end make five quads.
    EXPECT_EQ(laid.layout->m_VertexCount, 4 * 5);
    EXPECT_EQ(laid.layout->m_Indices[0].size(), 6u * 3) << "spaces and the end get empty quads without triangles";
    EXPECT_EQ(laid.layout->m_CursorPositions.size(), 5u);
    // The end has a cursor position too, after four advances of 10.
    EXPECT_EQ(laid.layout->m_CursorPositions[4], Vector2f(40.0f, 0.0f));
}

TEST(TextLayout, TagsAreTextWithoutRichTextAndEmptyQuadsWithIt)
{
    GridLayout plain("<b>a</b>", kTextAlignLeft, 0.0f, FLT_MAX, false);
    // All eight characters of the string, brackets included, are drawn as letters.
    EXPECT_EQ(plain.layout->m_Indices[0].size(), 6u * 8);
    KavriTestSupport::LogCapture log;
    GridLayout rich("<b>a</b>", kTextAlignLeft, 0.0f, FLT_MAX, true);
    EXPECT_EQ(rich.layout->m_Indices[0].size(), 6u);
    // Tag characters keep their places in the vertex array, so the letter is still found at index
    // 3, but they do not move the pen.
    EXPECT_EQ(rich.QuadLeft(3), 0.0f) << "the letter is the first visible character";
    EXPECT_EQ(rich.layout->GetBounds().width, 10.0f);
}

TEST(TextLayout, AQuadTagDrawsOneImageInItsMaterial)
{
    GridLayout laid("a<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1>b", kTextAlignLeft, 0.0f, FLT_MAX, true);
    ASSERT_EQ(laid.layout->m_MaterialCount, 2);
    // The image is alone in the second material's list; the letters go to the first. Each
    // character has four vertices, so an index divided by 4 gives the character it belongs to.
    ASSERT_EQ(laid.layout->m_Indices[1].size(), 6u);
    // Ascent 8 at size 20 of a size-10 font: 16 high, half as wide.
    const int quadCharacter = laid.layout->m_Indices[1][2] / 4;
    const UIVertex* quad = &laid.vertices[4 * quadCharacter];
    EXPECT_EQ(quad[1].position.x - quad[0].position.x, 8.0f);
    EXPECT_EQ(quad[2].position.y - quad[0].position.y, 16.0f);
    // Texture coordinates grow upwards, so the top-left corner takes y + height = 0 + 1.
    EXPECT_EQ(quad[0].uv0, Vector2f(0.5f, 1.0f));
    EXPECT_EQ(laid.layout->m_CursorPositions.back().x, 28.0f) << "a, the quad's width, b";
}

// Valid material numbers run from 0 to 7. The letter is still drawn, and the count stays 1.
TEST(TextLayout, AMaterialOutsideTheEightWarnsAndUsesTheFirst)
{
    KavriTestSupport::LogCapture log;
    GridLayout laid("<material=8>a</material>", kTextAlignLeft, 0.0f, FLT_MAX, true);
    EXPECT_TRUE(log.Contains("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(laid.layout->m_MaterialCount, 1);
    EXPECT_EQ(laid.layout->m_Indices[0].size(), 6u);
}

TEST(TextLayout, ATextThatDoesNotFitTheHeightStopsAndSaysSo)
{
    GridLayout lower("a", kTextAlignLeft, 0.0f, 11.0f);
    EXPECT_FALSE(lower.prepared) << "not even one line fits";
    // Each word is 30 wide and takes a line of its own at a width of 35. Three lines would need
    // 36, more than the 30 allowed.
    GridLayout two("aaa aaa aaa", kTextAlignLeft, 35.0f, 30.0f);
    EXPECT_FALSE(two.ran);
    EXPECT_EQ(two.LineStarts(), "0 4") << "the third line is not laid out";
    // Two lines of "aaa " make eight characters. The layout stopped early, so there is no quad for
    // the end.
    EXPECT_EQ(two.layout->m_VertexCount, 4 * 8) << "the character that would start it is taken back";
    // Two lines of 12 fill the 24 exactly, which still counts as fitting.
    GridLayout fits("aaa\naaa", kTextAlignLeft, 0.0f, 24.0f);
    EXPECT_TRUE(fits.ran) << "no room after the last line does not count";
}

TEST(TextLayout, TextsLongerThanSixteenBitIndicesAreCut)
{
    KavriTestSupport::LogCapture log;
    GridLayout laid(std::string(kTextLayoutMaxCharacters + 5, 'a'), kTextAlignLeft);
    EXPECT_TRUE(log.Contains("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(laid.layout->m_Length, kTextLayoutMaxCharacters);
    // The quad for the end is added on top of the character limit.
    EXPECT_EQ(laid.layout->m_VertexCount, 4 * kTextLayoutMaxCharacters + 4);
}

TEST(TextLayout, KerningPairsMoveTheSecondCharacter)
{
    // Only the font of this layout is used. The kerning values are set after its own run, so a
    // second layout is made to see them.
    GridLayout laid("");
    // A pair is ordered: "AV" and "VA" have their own values.
    laid.font->m_KerningValues = {{{'A', 'V'}, -3.0f}, {{'V', 'A'}, -2.0f}};
    const std::u16string text = u"AVA";
    TextLayoutSettings settings;
    settings.text = text.data();
    settings.length = 3;
    settings.font = laid.font.get();
    settings.extents = Vector2f(0.0f, FLT_MAX);
    std::vector<UIVertex> vertices;
    TextLayout layout(settings, vertices);
    layout.Prepare();
    layout.Run();
    // V starts at 10 - 3 = 7 and the last A at 7 + 10 - 2 = 15, so kerning adds up along the line.
    EXPECT_EQ(vertices[4].position.x, 7.0f);
    EXPECT_EQ(vertices[8].position.x, 15.0f);
}
}
