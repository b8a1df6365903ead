/*
 * Checks how glyphs requested from a dynamic font are placed in its atlas, and when that atlas
 * grows, is rebuilt or gives up. A typical test requests a text, then reads the glyph records and
 * turns their uv rectangles back into whole texels. Growing the texture moves stored glyphs, so
 * texts already laid out have to leave the shared mesh cache. Sizes outside the range that can be
 * rendered must be turned away without spoiling later requests.
 */
#include <climits>
#include <gtest/gtest.h>
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/Text/TextFrameCount.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A glyph's place and size in the atlas, in texels.
struct AtlasTexels
{
    int x, y, width, height;
};

// Undoes the division by the texture size. Call it with the font's current size, since a later
// growth changes both the size and the uv values.
AtlasTexels AtlasPlace(const Font& font, const CharacterInfo& info)
{
    const float w = static_cast<float>(font.m_TexWidth), h = static_cast<float>(font.m_TexHeight);
    // The uv height is stored negative, so uv.y is the far edge and the height is taken off to get
    // the near one. A 12-texel glyph at the corner of a 256 texture has uv.y 12/256 and height
    // -12/256, which gives y = 0.
    const int height = static_cast<int>(std::lround(-info.uv.height * h));
    return AtlasTexels{static_cast<int>(std::lround(info.uv.x * w)),
                       static_cast<int>(std::lround(info.uv.y * h)) - height,
                       static_cast<int>(std::lround(info.uv.width * w)), height};
}

// Size 0 stands for the font's own size. No format changes are passed, so tags in the text would
// count as plain characters.
bool RequestText(Font& font, const std::u16string& text, int size = 0, int style = 0)
{
    return font.CacheFontForText(text.data(), static_cast<int>(text.size()), size, style, {});
}

TEST(FontAtlas, PacksGlyphsFromTheCornerAlongTheCandidates)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    ASSERT_TRUE(RequestText(*font, u"lo"));
    // The records are read by position below: they are in the order in which the characters were
    // requested.
    ASSERT_EQ(font->m_CharacterRects.size(), 2u);
    const AtlasTexels l = AtlasPlace(*font, font->m_CharacterRects[0]);
    const AtlasTexels o = AtlasPlace(*font, font->m_CharacterRects[1]);
    EXPECT_EQ(l.x, 0);
    EXPECT_EQ(l.y, 0);
    ASSERT_LT(l.width, l.height) << "l is taller than wide";
    EXPECT_EQ(o.x, l.width + font->m_CharacterSpacing) << "the next glyph goes right of a tall one";
    EXPECT_EQ(o.y, 0);
    // The texels under the glyph hold its coverage; the atlas is one byte a texel.
    ASSERT_EQ(font->m_Atlas->pixels.size(), 256u * 256u);
    int covered = 0;
    for (int y = l.y; y < l.y + l.height; ++y)
        for (int x = l.x; x < l.x + l.width; ++x)
            covered += font->m_Atlas->pixels[y * 256 + x] != 0;
    // Asks for more than one covered texel a row on average, so a few stray texels are not enough.
    EXPECT_GT(covered, l.height);
}

TEST(FontAtlas, StoresGlyphsWiderThanTallRotated)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 32);
    ASSERT_TRUE(RequestText(*font, u"-l"));
    // These references point into the glyph vector and hold only as long as no further request
    // adds to it.
    const CharacterInfo& dash = font->m_CharacterRects[0];
    const CharacterInfo& l = font->m_CharacterRects[1];
    EXPECT_TRUE(dash.flipped);
    EXPECT_FALSE(l.flipped);
    // Quad heights are negative, hence the minus sign. The quad stays wide although its texels are
    // stored upright, and the flipped flag connects the two.
    EXPECT_GT(dash.vert.width, -dash.vert.height) << "the quad keeps the glyph's shape";
    const AtlasTexels stored = AtlasPlace(*font, dash);
    EXPECT_LT(stored.width, stored.height) << "the texels are turned";
}

TEST(FontAtlas, PaddingWidensTheQuadAndTheTexels)
{
    std::unique_ptr<Font> plain = CreateDynamicFont({"DejaVu Sans"}, 16);
    std::unique_ptr<Font> padded = CreateDynamicFont({"DejaVu Sans"}, 16);
    // Padding is applied when a glyph is recorded, so it is set before the first request.
    padded->m_CharacterPadding = 2;
    ASSERT_TRUE(RequestText(*plain, u"o"));
    ASSERT_TRUE(RequestText(*padded, u"o"));
    const CharacterInfo& a = plain->m_CharacterRects[0];
    const CharacterInfo& b = padded->m_CharacterRects[0];
    // A padding of 2 moves the left edge 2 to the left and the top edge 2 up. With the same on the
    // opposite side, the quad and its texels grow by 4.
    EXPECT_EQ(b.vert.x, a.vert.x - 2);
    EXPECT_EQ(b.vert.y, a.vert.y + 2);
    EXPECT_EQ(b.vert.width, a.vert.width + 4);
    EXPECT_EQ(AtlasPlace(*padded, b).width, AtlasPlace(*plain, a).width + 4);
}

TEST(FontAtlas, TheTileFollowsTheFontSize)
{
    std::unique_ptr<Font> small = CreateDynamicFont({"DejaVu Sans"}, 16);
    // At size 16 the tile is 128 texels. A rectangle ending exactly on its edge is free, but one
    // texel more or a negative corner is not.
    EXPECT_TRUE(small->IsRectFree(0, 0, 128, 128));
    EXPECT_FALSE(small->IsRectFree(0, 0, 129, 1));
    EXPECT_FALSE(small->IsRectFree(-1, 0, 1, 1));
    std::unique_ptr<Font> large = CreateDynamicFont({"DejaVu Sans"}, 40);
    EXPECT_TRUE(large->IsRectFree(0, 0, 256, 256)) << "512 is capped at the texture width";
    // The new texture is 256 wide, so a rectangle one texel wider cannot fit whatever the tile
    // size is.
    EXPECT_FALSE(large->IsRectFree(0, 0, 257, 1));
}

TEST(FontAtlas, GrowsByDoublingTheShorterSide)
{
    Font font;
    // From 256 by 256 the height doubles first when the sides are equal, then the width catches
    // up. The height is therefore the same as the width or twice it.
    const int expected[][2] = {{256, 512}, {512, 512}, {512, 1024}, {1024, 1024}};
    for (const auto& size : expected)
    {
        font.GrowTexture(16);
        EXPECT_EQ(font.m_TexWidth, size[0]);
        EXPECT_EQ(font.m_TexHeight, size[1]);
    }
}

TEST(FontAtlas, ARepeatedRequestAddsNothing)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    ASSERT_TRUE(RequestText(*font, u"Hello"));
    const size_t glyphs = font->m_CharacterRects.size();
    const unsigned revision = font->m_Atlas->revision;
    ASSERT_TRUE(RequestText(*font, u"Hello"));
    EXPECT_EQ(font->m_CharacterRects.size(), glyphs);
    // An unchanged revision means that the atlas was not touched, so a repeated text costs no new
    // texture data.
    EXPECT_EQ(font->m_Atlas->revision, revision);
    ASSERT_TRUE(RequestText(*font, u"Hello", 24));
    EXPECT_EQ(font->m_CharacterRects.size(), glyphs + 4) << "another size is another glyph set (l once)";
}

TEST(FontAtlas, AFullAtlasGrowsRebuildsAndDropsTheCachedTexts)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 64);
    // The returned generator is not needed; the call only puts a text that uses this font into the
    // cache.
    TextMeshGenerator::Get(u"cached", font.get(), 0, 0, 0.0f, 4.0f, 1.0f, false, false, ColorRGBA32(255, 255, 255, 255),
                           0, 0);
    // The count is shared by the whole process, so this relies on earlier tests leaving no cached
    // text behind.
    ASSERT_EQ(TextMeshGenerator::GetCachedCount(), 1u);
    std::u16string alphabet;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        alphabet += c;
    for (char16_t c = u'a'; c <= u'z'; ++c)
        alphabet += c;
    ASSERT_TRUE(RequestText(*font, alphabet));
    EXPECT_GT(font->m_TexWidth * font->m_TexHeight, 256 * 256);
    EXPECT_EQ(TextMeshGenerator::GetCachedCount(), 0u) << "their glyphs moved";
    // The letters placed before the texture grew must be found as well, not only those that came
    // after.
    for (char16_t c : alphabet)
        EXPECT_TRUE(font->IsCharacterCached(c, 0, 0)) << char(c);
    EXPECT_EQ(font->m_Atlas->pixels.size(), size_t(font->m_TexWidth) * size_t(font->m_TexHeight));
}

TEST(FontAtlas, ARebuildKeepsTheGlyphsDrawnThisFrame)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 48);
    // The bold letters are not part of the later request, so a rebuild that looked only at that
    // text would lose them.
    ASSERT_TRUE(RequestText(*font, u"earlier", 0, kFontStyleBold));
    std::u16string digits;
    // The eight rounds give 80 characters but only ten different glyphs: they make the text
    // longer, not the atlas fuller.
    for (int round = 0; round < 8; ++round)
        for (char16_t c = u'0'; c <= u'9'; ++c)
            digits += c;
    std::u16string many;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        many += c;
    ASSERT_TRUE(RequestText(*font, many + digits));
    EXPECT_TRUE(font->IsCharacterCached('e', 0, kFontStyleBold)) << "requested in the same frame";
}

TEST(FontAtlas, GlyphsTooLargeForAnyAtlasFailWithTheLimitMessage)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    KavriTestSupport::LogCapture log;
    EXPECT_FALSE(RequestText(*font, u"MWQ", 2600)) << "two of them fill a row of the largest atlas";
    EXPECT_TRUE(log.Contains("Failed to generate dynamic font texture, because all the needed characters do not fit "
                             "onto a single texture. Try using less text or a smaller font size."));
    // The request fails only after both sides have grown to the limit, and the texture keeps that
    // size afterwards.
    EXPECT_EQ(font->m_TexWidth, kFontTextureSizeLimit);
    EXPECT_EQ(font->m_TexHeight, kFontTextureSizeLimit);
    EXPECT_TRUE(RequestText(*font, u"ok")) << "the next request starts again at the limit size";
}

TEST(FontAtlas, AStaticFontHasNothingToRequest)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeGridFont();
    const size_t glyphs = font->m_CharacterRects.size();
    // A static font cannot add glyphs, so the request succeeds even for a character it lacks and
    // changes nothing.
    EXPECT_TRUE(RequestText(*font, u"anything \u4e00"));
    EXPECT_EQ(font->m_CharacterRects.size(), glyphs);
}

TEST(FontAtlas, RichTextSizesAndStylesAreRequestedToo)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    const std::u16string text = u"a<b>b</b><size=30>c</size>";
    const std::vector<TextFormatChange> changes = ParseRichText(text.data(), static_cast<int>(text.size()), 1.0f);
    // The format changes are passed along with the text. They tell which characters are tags, and
    // the size and style for the characters between them.
    ASSERT_TRUE(font->CacheFontForText(text.data(), static_cast<int>(text.size()), 0, 0, changes));
    EXPECT_TRUE(font->IsCharacterCached('a', 0, 0));
    EXPECT_TRUE(font->IsCharacterCached('b', 0, kFontStyleBold));
    // 'b' occurs only inside the bold tags, so a plain copy would be a wasted glyph.
    EXPECT_FALSE(font->IsCharacterCached('b', 0, 0));
    EXPECT_TRUE(font->IsCharacterCached('c', 30, 0));
    EXPECT_FALSE(font->IsCharacterCached('<', 0, 0)) << "tag characters are not drawn";
}
}

namespace
{
TEST(FontAtlas, SizesNoAtlasCouldHoldAreNotRendered)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    GlyphBitmap glyph;
    EXPECT_FALSE(font->GetCharacterBitmap('A', 1000000, 0, glyph));
    EXPECT_FALSE(font->GetCharacterBitmap('A', -20, 0, glyph));
    // A refused size must leave the output without pixels, so a caller does not copy from a stale
    // pointer.
    EXPECT_EQ(glyph.pixels, nullptr);
    const std::u16string text = u"<size=1000000>A</size>b";
    const std::vector<TextFormatChange> changes = ParseRichText(text.data(), static_cast<int>(text.size()), 1.0f);
    // The request as a whole succeeds: one character that cannot be rendered must not stop the
    // others.
    EXPECT_TRUE(font->CacheFontForText(text.data(), static_cast<int>(text.size()), 0, 0, changes))
        << "an empty glyph is recorded and the rest of the text is drawn";
    EXPECT_TRUE(font->IsCharacterCached('b', 0, 0));
}

// A script's character request at a size no atlas could hold (RequestCharactersInTexture, then
// GetCharacterInfo) records nothing, so the character is not reported as in the texture.
TEST(FontAtlas, RequestsAtSizesNoAtlasCouldHoldRecordNoGlyph)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    // The values cover both ends of int, where negating or adding can overflow, and the nearest
    // sizes outside the range: -1 and one above the limit.
    const int sizes[] = {-1, INT_MIN, INT_MAX, kFontTextureSizeLimit + 1};
    for (int size : sizes)
    {
        // The request reports success although nothing is rendered, so only the cache query tells
        // whether the character is there.
        EXPECT_TRUE(RequestText(*font, u"Aq", size)) << size;
        EXPECT_FALSE(font->IsCharacterCached('A', size, 0)) << size;
        EXPECT_TRUE(font->m_CharacterRects.empty()) << size;
    }
    // Uses the same font again, which shows that the refused sizes left nothing behind that blocks
    // a valid one.
    EXPECT_TRUE(RequestText(*font, u"A", 20));
    EXPECT_TRUE(font->IsCharacterCached('A', 20, 0)) << "a size within the range is still rendered";
}
}
