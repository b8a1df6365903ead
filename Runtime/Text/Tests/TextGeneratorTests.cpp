/*
 * Runs PopulateTextGenerator on short texts and checks the characters, lines and quads it leaves
 * in a NativeTextGenerator. Most tests use the grid font, whose fixed sizes let the expected
 * numbers be worked out by hand; the best-fit test uses a real typeface and checks the result
 * against a second, plain layout. Two outcomes are kept apart throughout: settings that cannot be
 * used leave the generator not valid, while a text that finds no room leaves it valid but without
 * vertices.
 */
#include <gtest/gtest.h>
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/Text/TextGenerator.h"

namespace
{
// The settings refer to the caller's font, so it must stay alive until the generator is filled.
// Pivot (0, 1) puts the box's top-left corner at the origin, so with y up everything inside the
// box has a y of zero or less.
TextGenerationSettings GridGeneration(Font& font, Vector2f extents, int anchor = 0)
{
    TextGenerationSettings settings;
    settings.font = &font;
    settings.extents = extents;
    settings.anchor = anchor;
    settings.pivot = Vector2f(0.0f, 1.0f);
    return settings;
}

TEST(TextGenerator, AnEmptyTextIsOneEmptyQuadOneCharacterAndOneLine)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    NativeTextGenerator generator;
    PopulateTextGenerator(generator, "", GridGeneration(*font, Vector2f(100.0f, 100.0f)));
    ASSERT_TRUE(generator.valid);
    // The end of the text gets a quad of its own, so a text of n characters has 4 * (n + 1)
    // vertices, here 4 * (0 + 1).
    EXPECT_EQ(generator.vertexCount, 4);
    ASSERT_EQ(generator.characters.size(), 1u);
    EXPECT_EQ(generator.characters[0].charWidth, 0.0f);
    ASSERT_EQ(generator.lines.size(), 1u);
    EXPECT_EQ(generator.lines[0].startCharIdx, 0);
    EXPECT_EQ(generator.lines[0].height, 12);
    EXPECT_EQ(generator.vertices[0].normal, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(generator.vertices[0].tangent, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
}

TEST(TextGenerator, WithoutAFontNothingIsProduced)
{
    NativeTextGenerator generator;
    // The settings are left at their defaults, so no font is set.
    TextGenerationSettings settings;
    PopulateTextGenerator(generator, "abc", settings);
    EXPECT_FALSE(generator.valid);
    EXPECT_TRUE(generator.vertices.empty());
}

TEST(TextGenerator, ABoxLowerThanALineProducesNoLines)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    NativeTextGenerator generator;
    PopulateTextGenerator(generator, "abc", GridGeneration(*font, Vector2f(100.0f, 5.0f)));
    // A 12 high line does not fit a box of 5, yet that is a normal result and not an error.
    EXPECT_TRUE(generator.valid);
    EXPECT_EQ(generator.vertexCount, 0);
    EXPECT_TRUE(generator.lines.empty());
}

struct PopulatePlacementCase
{
    const char* what;
    int anchor;
    Vector2f pivot;
    Vector2f firstCorner; // the top-left corner of "a" in the y-up output
};

// "a" in a 100 x 40 box: 10 wide, 12 high lines, the glyph 10 high from the line's top.
const PopulatePlacementCase kPopulatePlacementCases[] = {
    {"upper left, pivot at the top left", 0, Vector2f(0.0f, 1.0f), Vector2f(0.0f, 0.0f)},
    {"upper left, pivot at the bottom left", 0, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 40.0f)},
    {"middle centre, pivot in the middle", 4, Vector2f(0.5f, 0.5f), Vector2f(-5.0f, 6.0f)},
    {"lower right, pivot at the top left", 8, Vector2f(0.0f, 1.0f), Vector2f(90.0f, -28.0f)},
};

// For the lower right case the 10 by 12 block ends at the corner of the 100 by 40 box: x is 100 -
// 10 = 90 and the top lies 40 - 12 = 28 below the box's top, so y is -28. With the pivot in the
// middle the block is centred on the origin, which gives -10 / 2 = -5 and 12 / 2 = 6.
TEST(TextGenerator, PlacesTheTextByAnchorAndPivotWithYUp)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    for (const PopulatePlacementCase& c : kPopulatePlacementCases)
    {
        TextGenerationSettings settings = GridGeneration(*font, Vector2f(100.0f, 40.0f), c.anchor);
        settings.pivot = c.pivot;
        NativeTextGenerator generator;
        PopulateTextGenerator(generator, "a", settings);
        ASSERT_TRUE(generator.valid) << c.what;
        EXPECT_EQ(generator.vertices[0].position.x, c.firstCorner.x) << c.what;
        EXPECT_EQ(generator.vertices[0].position.y, c.firstCorner.y) << c.what;
        // Vertex 3 is the bottom-left corner. It lies 10 below the top and not 12, because the
        // glyph is lower than its line.
        EXPECT_EQ(generator.vertices[3].position.y, c.firstCorner.y - 10.0f) << c.what << ": y grows upwards";
    }
}

// Anchor 7 is the lower centre. Aligning a 14 high line to the bottom of a 12 high box would give
// 12 - 14 = -2, a start above the box, so the vertical part of the anchor is dropped. The
// horizontal part stays: x is 50, the middle of the 100 wide box.
TEST(TextGenerator, ABoxShorterThanTheLastLinePlacesTheTextAsUpperAnchored)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    TextGenerationSettings settings = GridGeneration(*font, Vector2f(100.0f, 12.0f), 7);
    settings.lineSpacing = 1.2f; // lines of 14 in a 12 high box: nothing is laid out
    NativeTextGenerator generator;
    PopulateTextGenerator(generator, "a", settings);
    ASSERT_TRUE(generator.valid);
    EXPECT_EQ(generator.vertexCount, 0);
    // The character records exist for "a" and the end although no quad was made.
    ASSERT_EQ(generator.characters.size(), 2u);
    EXPECT_EQ(generator.characters[0].cursorPosition, Vector2f(50.0f, 0.0f)) << "not 2 above the box";
}

TEST(TextGenerator, OverflowWithUpdatedBoundsTakesTheTextsSize)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    TextGenerationSettings settings = GridGeneration(*font, Vector2f(10.0f, 10.0f));
    settings.horizontalWrapMode = settings.verticalWrapMode = kTextOverflow;
    settings.updateBounds = true;
    NativeTextGenerator generator;
    PopulateTextGenerator(generator, "abc\nde", settings);
    // The widest line, "abc", is 3 * 10 wide and two lines are 2 * 12 high; the 10 by 10 extents
    // no longer matter.
    EXPECT_EQ(generator.rectExtents, Vector2f(30.0f, 24.0f));
    EXPECT_EQ(generator.lines.size(), 2u);
}

// Best fit chooses the largest size in the range at which the text fits; the oracle is a plain
// layout at that size and the next.
TEST(TextGenerator, BestFitChoosesTheLargestSizeThatFits)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeDejaVuFont(40);
    const char* text = "The quick brown fox jumps over the lazy dog";
    TextGenerationSettings settings;
    settings.font = font.get();
    settings.extents = Vector2f(200.0f, 60.0f);
    settings.bestFit = true;
    settings.minSize = 10;
    settings.maxSize = 40;
    NativeTextGenerator generator;
    PopulateTextGenerator(generator, text, settings);
    ASSERT_TRUE(generator.valid);
    const int chosen = generator.fontSizeUsedForBestFit;
    // The size must lie strictly inside the range. At a limit the range and not the box would have
    // decided, and the check of the next size up would prove nothing.
    ASSERT_GT(chosen, 10);
    ASSERT_LT(chosen, 40);
    // Lays the same text out at a fixed size, with all other settings copied, so only the size
    // differs from the best-fit run.
    auto fitsAt = [&](int size) {
        TextGenerationSettings plain = settings;
        plain.bestFit = false;
        plain.fontSize = size;
        NativeTextGenerator check;
        PopulateTextGenerator(check, text, plain);
        const float lines = static_cast<float>(check.lines.size());
        float height = 0.0f;
        for (const UILineInfo& line : check.lines)
            height += static_cast<float>(line.height);
        // Characters left out at the end show up as too few records or vertices, so both counts
        // are compared with the text's length plus its end. The test for lines comes before the
        // use of back(), which must not be called on an empty vector.
        return check.characters.size() == strlen(text) + 1 && lines > 0 && height <= 60.0f &&
               check.lines.back().startCharIdx > 0 && check.vertexCount == 4 * static_cast<int>(strlen(text) + 1);
    };
    EXPECT_TRUE(fitsAt(chosen));
    EXPECT_FALSE(fitsAt(chosen + 1));
}
}
