/*
 * Checks the cache of TextMeshGenerator objects, what a generator answers about its mesh, bounds
 * and cursor positions, and the module that offers the cache through ITextRendering.
 * TextMeshGenerator::Get returns a cached generator when one matches and makes one otherwise; the
 * cache owns it, so the tests hold plain pointers that go stale once it is collected. The cache is
 * shared by the whole process, so each test has to leave it empty for the exact counts in the
 * next. Age is measured in text frames, which the tests advance by hand.
 */
#include <gtest/gtest.h>
#include "Runtime/Foundation/Modules/ITextRendering.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/Text/TextFrameCount.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Tests/Support/LogCapture.h"

namespace
{
const ColorRGBA32 kGeneratorWhite(255, 255, 255, 255);

class TextMeshGeneratorCache : public ::testing::Test
{
protected:
    // This runs before the fixture's members are destroyed, so the generators go while their font
    // still exists.
    void TearDown() override { TextMeshGenerator::DestroyAll(); }

    // Varies only the settings the tests need; the wrap width stays 0 and rich text stays off.
    // Calls with equal arguments therefore ask for the same cache entry.
    TextMeshGenerator* GetGrid(const std::u16string& text, int anchor = 0, int alignment = 0,
                               ColorRGBA32 color = kGeneratorWhite, int fontSize = 0)
    {
        return TextMeshGenerator::Get(text, m_Font.get(), anchor, alignment, 0.0f, 4.0f, 1.0f, false, true, color,
                                      fontSize, 0);
    }

    std::unique_ptr<Font> m_Font = TextTestFonts::MakeGridFont();
};

TEST_F(TextMeshGeneratorCache, ReturnsTheSameGeneratorForTheSameTextAndSettings)
{
    TextMeshGenerator* first = GetGrid(u"abc");
    EXPECT_EQ(GetGrid(u"abc"), first);
    EXPECT_NE(GetGrid(u"abc", 0, 0, ColorRGBA32(255, 0, 0, 255)), first) << "colour is part of the key";
    EXPECT_NE(GetGrid(u"abd"), first);
    // Four different-looking requests made three generators, as the repeated "abc" added none.
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 3u);
}

TEST_F(TextMeshGeneratorCache, AnyAnchorMatchesAndAlignmentThreeFollowsTheAnchor)
{
    TextMeshGenerator* centred = GetGrid(u"abc", 4, kTextAlignmentFromAnchor);
    // Anchor 4 is in the centre column, which gives alignment 1. The resolved value is what gets
    // stored, so asking for alignment 1 outright finds the same generator.
    EXPECT_EQ(centred->GetAlignment(), 1);
    EXPECT_EQ(GetGrid(u"abc", 4, 1), centred);
    EXPECT_EQ(GetGrid(u"abc", kTextAnchorAny, 2), centred);
    // With nothing to match, a new generator is made and "any" becomes the upper left anchor.
    EXPECT_EQ(GetGrid(u"new", kTextAnchorAny, 0)->GetAnchor(), 0);
}

TEST_F(TextMeshGeneratorCache, ForgetsAGeneratorInTheSixthFrameWithoutUse)
{
    TextMeshGenerator* generator = GetGrid(u"kept");
    // Each pass advances the frame before collecting, so the last one sees a generator unused for
    // five frames, which is still kept.
    for (int frame = 0; frame < 5; ++frame)
    {
        AdvanceTextFrameCount();
        TextMeshGenerator::CollectUnusedGenerators();
    }
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 1u);
    EXPECT_EQ(GetGrid(u"kept"), generator) << "asking again keeps it";
    // The lookup above restarted the count, so it takes six more frames, not one, to lose the
    // generator.
    for (int frame = 0; frame < 6; ++frame)
    {
        AdvanceTextFrameCount();
        TextMeshGenerator::CollectUnusedGenerators();
    }
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 0u);
}

TEST_F(TextMeshGeneratorCache, SizeOverridesOnAStaticFontWarnOncePerGenerator)
{
    KavriTestSupport::LogCapture log;
    GetGrid(u"abc", 0, 0, kGeneratorWhite, 30);
    // The second request is answered from the cache and builds nothing, so it does not warn again.
    GetGrid(u"abc", 0, 0, kGeneratorWhite, 30);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
}

TEST_F(TextMeshGeneratorCache, BuildsOneSubMeshPerMaterialAndBoundsFromTheOrigin)
{
    // Rich text is on here, as the material tag would otherwise be drawn as letters. Alignment 2
    // is right.
    TextMeshGenerator* generator = TextMeshGenerator::Get(u"ab<material=2>c</material>", m_Font.get(), 0, 2, 0.0f, 4.0f,
                                                          1.0f, true, true, kGeneratorWhite, 0, 0);
    const TextMeshData& mesh = generator->GetMesh();
    // A submesh's position is its material number, so the unused material 1 keeps an empty list
    // and material 2 stays at index 2.
    ASSERT_EQ(mesh.subMeshes.size(), 3u);
    EXPECT_EQ(mesh.subMeshes[0].size(), 12u);
    EXPECT_TRUE(mesh.subMeshes[1].empty());
    EXPECT_EQ(mesh.subMeshes[2].size(), 6u);
    // Three letters of 10 end at the origin, so the rect runs from -30 to 0.
    EXPECT_EQ(generator->GetRect(), Rectf(-30.0f, 0.0f, 30.0f, 12.0f)) << "right aligned";
    EXPECT_EQ(mesh.boundsMin, Vector3f(-30.0f, 0.0f, 0.0f));
    EXPECT_EQ(mesh.boundsMax, Vector3f(0.0f, 12.0f, 0.0f));
}

TEST_F(TextMeshGeneratorCache, WritesColoursInTheDevicesByteOrder)
{
    const ColorRGBA32 orange(255, 128, 0, 200);
    // The colour is copied because the generator that holds it is destroyed before the next
    // request.
    const ColorRGBA32 plain = GetGrid(u"a", 0, 0, orange)->GetMesh().colors[0];
    EXPECT_EQ(plain.GetUInt32(), orange.GetUInt32());
    // The swizzle setting is not among the arguments of the request. Without emptying the cache,
    // the second one would get back the generator built with the plain byte order.
    TextMeshGenerator::DestroyAll();
    const bool previous = GetGraphicsCaps().needsToSwizzleVertexColors;
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    const TextMeshData& mesh = GetGrid(u"a", 0, 0, orange)->GetMesh();
    // The capabilities are global, so the old value is put back as soon as the mesh has been
    // fetched.
    GetGraphicsCaps().needsToSwizzleVertexColors = previous;
    EXPECT_TRUE(mesh.colorsSwizzled);
    // Red and blue change places, 255 and 0 here; green and alpha stay.
    EXPECT_EQ(mesh.colors[0].GetUInt32(), ColorRGBA32(0, 128, 255, 200).GetUInt32());
}

TEST_F(TextMeshGeneratorCache, AFontThatGoesAwayTakesItsGeneratorsAlong)
{
    std::unique_ptr<Font> other = TextTestFonts::MakeGridFont();
    TextMeshGenerator::Get(u"gone", other.get(), 0, 0, 0.0f, 4.0f, 1.0f, false, true, kGeneratorWhite, 0, 0);
    GetGrid(u"kept");
    // Destroying the font must remove its generators, or the cache would keep entries that refer
    // to a font that is gone.
    other.reset();
    ASSERT_EQ(TextMeshGenerator::GetCachedCount(), 1u);
    EXPECT_EQ(GetGrid(u"kept")->GetFont(), m_Font.get());
}

// The lookup is hashed on every setting but the anchor: an any-anchor lookup still returns the
// oldest generator of the text, the next one once that is collected, and a removed generator is
// never returned again (the address sanitiser catches a stale entry).
TEST_F(TextMeshGeneratorCache, TheHashedLookupKeepsTheOldestMatchAndForgetsRemovedGenerators)
{
    TextMeshGenerator* upper = GetGrid(u"abc", 0, 0);
    for (int frame = 0; frame < 3; ++frame)
        AdvanceTextFrameCount();
    TextMeshGenerator* lower = GetGrid(u"abc", 6, 0);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(GetGrid(u"abc", kTextAnchorAny, 0), upper) << "the oldest of the text comes first";
    // After six more frames both generators are old enough to be collected; only the one asked for
    // again survives.
    for (int frame = 0; frame < 6; ++frame)
        AdvanceTextFrameCount();
    GetGrid(u"abc", 6, 0); // keeps the lower one in use
    TextMeshGenerator::CollectUnusedGenerators();
    ASSERT_EQ(TextMeshGenerator::GetCachedCount(), 1u);
    EXPECT_EQ(GetGrid(u"abc", kTextAnchorAny, 0)->GetAnchor(), 6) << "the collected one left the index";

    TextMeshGenerator* unwrapped =
        TextMeshGenerator::Get(u"w", m_Font.get(), 0, 0, 0.0f, 4.0f, 1.0f, false, true, kGeneratorWhite, 0, 0);
    // The two zeros compare equal but have different bits, so a hash taken from the raw bits would
    // miss the entry.
    EXPECT_EQ(TextMeshGenerator::Get(u"w", m_Font.get(), 0, 0, -0.0f, 4.0f, 1.0f, false, true, kGeneratorWhite, 0, 0),
              unwrapped)
        << "a wrap width of -0 equals one of 0";

    TextMeshGenerator::DestroyAll();
    // Had the lookup index survived the emptying, this would find the old generator with anchor 6.
    EXPECT_EQ(GetGrid(u"abc", kTextAnchorAny, 0)->GetAnchor(), 0) << "made anew after the cache was emptied";
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 1u);
}

struct CursorCase
{
    const char* what;
    // Measured from the rect's top-left corner; the test adds the rect's own position.
    float x, y;
    int index;
};

// "ab\ncd" at the rect's origin: a [0,10), b [10,20), the newline at 20; c and d on the line from
// y 12.
const CursorCase kCursorCases[] = {
    {"a point left of a line gives its first character", -5.0f, 3.0f, 0},
    {"the right half of a character gives the next", 16.0f, 3.0f, 2},
    {"the left half gives the character itself", 12.0f, 3.0f, 1},
    {"the second line", 4.0f, 15.0f, 3},
    {"below all text, the end", 4.0f, 100.0f, 5},
    {"above all text, the start", 4.0f, -50.0f, 0},
};

// The nearer edge of a character decides: b spans 10 to 20 with its middle at 15, so x 16 gives
// index 2 and x 12 gives 1. A y of 15 falls in the second line, from 12 to 24, whose first
// character is index 3.
TEST_F(TextMeshGeneratorCache, FindsTheCursorIndexAtAPoint)
{
    TextMeshGenerator* generator = GetGrid(u"ab\ncd");
    // The rect lies away from the origin, so a result that ignored its position would fail.
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    for (const CursorCase& c : kCursorCases)
        EXPECT_EQ(generator->GetCursorIndexAtPosition(rect, Vector2f(100.0f + c.x, 50.0f + c.y)), c.index) << c.what;
    // Index 4 is "d", one advance into the second line: 100 + 10 and 50 + 12.
    EXPECT_EQ(generator->GetCursorPosition(rect, 4), Vector2f(110.0f, 62.0f));
    EXPECT_EQ(generator->GetCursorPosition(rect, 99), Vector2f(120.0f, 62.0f)) << "clamped to the end";
    EXPECT_EQ(generator->GetCursorPosition(rect, -3), Vector2f(100.0f, 50.0f));
}

// Only the vertical offset depends on the text's size. The middle row is at 20 + (50 - 12) / 2 =
// 39 and the bottom row at 20 + 50 - 12 = 58. Horizontally the offset is the rect's left edge,
// centre or right edge, and the centre, 10 + 50.5 = 60.5, is rounded to 61.
TEST_F(TextMeshGeneratorCache, TheRectOffsetFollowsTheAnchor)
{
    const Rectf rect(10.0f, 20.0f, 101.0f, 50.0f);
    const Vector2f expected[9] = {{10, 20},  {61, 20}, {111, 20}, {10, 39}, {61, 39},
                                  {111, 39}, {10, 58}, {61, 58},  {111, 58}};
    for (int anchor = 0; anchor < 9; ++anchor)
        EXPECT_EQ(GetGrid(u"ab", anchor)->GetRectOffset(rect), expected[anchor]) << anchor;
}

// This test does not use the fixture, so it relies on the module's cleanup to empty the cache. It
// also needs the module not to be initialised when it starts.
TEST(TextRenderingModule, PublishesTheInterfaceAndDropsTheCacheOnASceneChange)
{
    ASSERT_EQ(GetITextRendering(), nullptr);
    InitializeTextRenderingModule();
    ITextRendering* text = GetITextRendering();
    ASSERT_NE(text, nullptr);
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    TextMeshGenerator* generator =
        text->GetTextMeshGenerator(u"ab", font.get(), 0, 0, 0.0f, 16.0f, 1.0f, false, true, kGeneratorWhite, 0, 0);
    EXPECT_EQ(generator->GetRect().width, 20.0f);
    // Two characters take 20 of the 25, and a third would need 30.
    EXPECT_EQ(text->GetCharacterCountThatFits(font.get(), u"aaaa", 4, 25.0f, 0, 0), 2);
    // The generator fetched above is destroyed here and must not be used afterwards.
    GlobalCallbacks::Get().afterSceneUnloaded.Invoke();
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 0u);
    // A null font is allowed and stands for the default font.
    TextMeshGenerator* unlabelled =
        text->GetTextMeshGenerator(u"default", nullptr, 0, 0, 0.0f, 16.0f, 1.0f, false, true, kGeneratorWhite, 0, 0);
    EXPECT_EQ(unlabelled->GetFont(), GetDefaultFont());
    EXPECT_GT(unlabelled->GetRect().width, 0.0f) << "the default font draws with a fallback family";
    // Cleanup withdraws the interface as well as the cached generators, so the pointer obtained
    // from it is not used after this.
    CleanupTextRenderingModule();
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 0u);
}
}
