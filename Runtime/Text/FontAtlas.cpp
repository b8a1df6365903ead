// The glyph atlas of a dynamic font: glyphs rendered on demand are packed into square tiles of
// the Alpha8 texture, tile after tile; a full texture is rebuilt with the glyphs of the current
// frame, growing when those would not fit, and every text user is told.
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextFrameCount.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// Doubles up from 1, so zero and negative values give 1, an exact power stays as it is and 100
// gives 128.
int SmallestPowerOfTwoNotBelow(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Discards every cached text generator and refills every text mesh: their meshes refer to the
// old atlas.
void NotifyFontTextureChanged()
{
    TextMeshGenerator::DestroyAll();
    RebuildAllTextMeshes();
}

// Rebuilds in progress: refilling the text meshes may rebuild an atlas again, and only the
// outermost rebuild tells the scripts.
int s_FontRebuildNesting = 0;

// One level of the rich-text stack in CachePass: the style bits and size in force. A size of 0
// still stands for the font's default.
struct FontFormatState
{
    int style;
    int size;
};

// Grows a dirty rectangle (empty when min = max) to hold another.
void GrowDirtyRect(int& minX, int& minY, int& maxX, int& maxY, int addMinX, int addMinY, int addMaxX, int addMaxY)
{
    // Tested before the bounds change, as the lines below overwrite them one by one. An empty
    // rectangle is replaced, not merged: joining (0, 0, 0, 0) with 10..20 would stretch it back to
    // the origin.
    const bool empty = minX >= maxX || minY >= maxY;
    minX = empty ? addMinX : std::min(minX, addMinX);
    minY = empty ? addMinY : std::min(minY, addMinY);
    maxX = empty ? addMaxX : std::max(maxX, addMaxX);
    maxY = empty ? addMaxY : std::max(maxY, addMaxY);
}
}

// Makes the current tile blank, with its origin as the one candidate. m_SearchStart has to be set
// again because clearing the set invalidates it. m_TileIndex is left to the callers:
// ResetCachedTexture sets it to 0, PlaceGlyphRect steps it.
void Font::ResetPacker()
{
    m_Candidates.clear();
    m_PlacedRects.clear();
    m_Candidates.insert(std::make_pair(0, 0));
    m_SearchStart = m_Candidates.begin();
}

// Coordinates are relative to the current tile. Rectangles are half-open, so one that starts at x
// 10 may touch one that covers 0 to 9.
bool Font::IsRectFree(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0 || x + width > m_TileSize || y + height > m_TileSize)
        return false;
    for (const PackedRect& p : m_PlacedRects)
        if (x < p.x + p.width && y < p.y + p.height && p.x < x + width && p.y < y + height)
            return false;
    return true;
}

// Doubles the smaller side, the height on a tie: 256x256, 256x512, 512x512. Only the sizes change
// here; the atlas image follows in ResetCachedTexture, which has to run next.
void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    // Room for about four of the largest glyphs on a side: size 40 asks for 160 and gets 256.
    // Tiles do not shrink and are never wider than the atlas.
    m_TileSize = std::min(std::max(m_TileSize, SmallestPowerOfTwoNotBelow(4 * largestSize)), m_TexWidth);
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    // The records go before the size check, so a failed reset leaves no glyph that counts as
    // cached.
    m_CharacterRects.clear();
    CacheRects();
    if (m_TexWidth > kFontTextureSizeLimit || m_TexHeight > kFontTextureSizeLimit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                    "single texture. Try using less text or a smaller font size.");
        m_TexWidth = kFontTextureSizeLimit;
        m_TexHeight = kFontTextureSizeLimit;
        return false;
    }
    if (m_Atlas == nullptr)
        return false;
    m_Atlas->width = m_TexWidth;
    m_Atlas->height = m_TexHeight;
    m_Atlas->pixels.assign(static_cast<size_t>(m_TexWidth) * static_cast<size_t>(m_TexHeight), 0);
    ++m_Atlas->revision;
    // Two flags because the uploader and the stored texture consume the changes independently of
    // each other.
    m_Atlas->resized = true;
    m_Atlas->storedResized = true;
    ResetPacker();
    m_TileIndex = 0;
    if (m_FontSize > 0)
        m_TileSize = std::min(std::max(m_TileSize, SmallestPowerOfTwoNotBelow(8 * m_FontSize)), m_TexWidth);
    // The stored texture follows at once (made with its material when the font has none yet):
    // sized as the atlas, cleared.
    UpdateFontTextureObjects(*this);
    return true;
}

// Finds room for a rectangle and returns its position within the current tile. Candidates are
// tried by growing x + y, so a tile fills outwards from its origin. When a whole scan fails, the
// next tile is started and earlier ones are not revisited; false means the last tile is full too.
bool Font::PlaceGlyphRect(int width, int height, int& x, int& y)
{
    for (;;)
    {
        for (auto candidate = m_SearchStart; candidate != m_Candidates.end(); ++candidate)
        {
            x = candidate->first;
            y = candidate->second;
            if (!IsRectFree(x, y, width, height))
                continue;
            // Slides the rectangle left, then up, to close gaps between its candidate and its
            // neighbours.
            while (x - 1 > 0 && IsRectFree(x - 1, y, width, height))
                --x;
            while (y - 1 > 0 && IsRectFree(x, y - 1, width, height))
                --y;
            m_PlacedRects.push_back(PackedRect{x, y, width, height});
            // Stepped on before the erase, which would invalidate an iterator to this candidate.
            // The corners to the right and below become new candidates: a 10x12 rectangle at (0,
            // 0) leaves (10, 0) and (0, 12).
            m_SearchStart = std::next(candidate);
            m_Candidates.erase(candidate);
            m_Candidates.insert(std::make_pair(x + width, y));
            m_Candidates.insert(std::make_pair(x, y + height));
            // An inserted candidate may sort before the search start; the next miss from the
            // middle restarts from the first candidate anyway.
            return true;
        }
        // The scan began in the middle, so the candidates before it are still untried; only a miss
        // from the first one rules out the tile.
        if (m_SearchStart != m_Candidates.begin())
        {
            m_SearchStart = m_Candidates.begin();
            continue;
        }
        const int tiles = (m_TexHeight / m_TileSize) * (m_TexWidth / m_TileSize);
        if (m_TileIndex + 1 >= tiles)
            return false;
        ++m_TileIndex;
        ResetPacker();
    }
}

// Expects rows packed without gaps (a stride of width) and an existing atlas. Texels outside the
// image are dropped, and the dirty rectangles are clipped alike.
void Font::FillTexture(int x, int y, int width, int height, const uint8_t* pixels)
{
    FontAtlasImage& image = *m_Atlas;
    for (int row = 0; row < height; ++row)
    {
        const int ty = y + row;
        if (ty < 0 || ty >= image.height)
            continue;
        for (int column = 0; column < width; ++column)
        {
            const int tx = x + column;
            if (tx >= 0 && tx < image.width)
                image.pixels[static_cast<size_t>(ty) * image.width + tx] = pixels[row * width + column];
        }
    }
    ++image.revision;
    const int minX = std::max(x, 0), minY = std::max(y, 0);
    const int maxX = std::min(x + width, image.width), maxY = std::min(y + height, image.height);
    if (minX >= maxX || minY >= maxY)
        return;
    GrowDirtyRect(image.dirtyMinX, image.dirtyMinY, image.dirtyMaxX, image.dirtyMaxY, minX, minY, maxX, maxY);
    GrowDirtyRect(image.storedDirtyMinX, image.storedDirtyMinY, image.storedDirtyMaxX, image.storedDirtyMaxY, minX,
                  minY, maxX, maxY);
}

bool Font::AddCharacterToTexture(unsigned character, int size, int style)
{
    GlyphBitmap glyph;
    // The font's default style affects only the rendering. The record below keeps the requested
    // style, which is what later lookups ask for.
    GetCharacterBitmap(character, size, style | static_cast<int>(m_DefaultStyle), glyph);
    int w = glyph.width, h = glyph.height;
    int advance = glyph.advance;
    Rectf vert = glyph.vert;
    const uint8_t* pixels = glyph.pixels;
    if (pixels == nullptr && w * h != 0)
        w = h = advance = 0;
    bool flipped = false;
    if (pixels != nullptr && h < w)
    {
        // Wide glyphs are turned to stand upright. Source texel (i, j) lands in column h - 1 - j
        // of row w - 1 - i: with w 3 and h 2, (0, 0) goes to index 5 and (2, 1) to index 0.
        // Reading by pitch also drops any row padding.
        m_GlyphScratch.assign(static_cast<size_t>(w) * h, 0);
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                m_GlyphScratch[static_cast<size_t>((w - i) * h - j - 1)] = pixels[i + j * glyph.pitch];
        std::swap(w, h);
        flipped = true;
        pixels = m_GlyphScratch.data();
    }
    else if (pixels != nullptr && w != glyph.pitch)
    {
        m_GlyphScratch.resize(static_cast<size_t>(w) * h);
        for (int j = 0; j < h; ++j)
            std::copy(pixels + j * glyph.pitch, pixels + j * glyph.pitch + w, m_GlyphScratch.begin() + j * w);
        pixels = m_GlyphScratch.data();
    }
    const int p = m_CharacterPadding;
    // The quad grows by the padding on every side; its height is negative, so it is lowered by 2 *
    // p. It keeps the upright proportions even when w and h were swapped.
    vert = Rectf(vert.x - p, vert.y + p, vert.width + 2 * p, vert.height - 2 * p);

    // Padding lies on both sides, spacing only on the far ones: with spacing 1 and padding 0 a
    // 10x12 glyph reserves 11x13, leaving a blank column and row before its neighbours.
    const int s = m_CharacterSpacing + 2 * p;
    int x = 0, y = 0;
    if (!PlaceGlyphRect(w + s, h + s, x, y))
        return false;
    // Tiles are laid in one long row that wraps at the atlas width. With tiles of 128 in a width
    // of 256, tile 3 has t 384, so it starts at x 128, y 128.
    const int t = m_TileSize * m_TileIndex;
    const int textureX = x + t % m_TexWidth;
    const int textureY = y + m_TileSize * (t / m_TexWidth);
    if (pixels != nullptr && m_Atlas != nullptr)
        FillTexture(textureX + p, textureY + p, w, h, pixels);

    CharacterInfo info;
    // Index and size must take the form that CharacterIndex and NormalizeSizeAndStyle give a
    // query, or the glyph would never be found: the default size is stored as 0.
    info.index = static_cast<uint32_t>(static_cast<int>(character) - m_AsciiStartOffset);
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    // Starts at the bottom edge and runs back with a negative height, padding included and spacing
    // left out.
    info.uv = Rectf(static_cast<float>(textureX) / m_TexWidth, static_cast<float>(textureY + h + 2 * p) / m_TexHeight,
                    static_cast<float>(w + 2 * p) / m_TexWidth, -static_cast<float>(h + 2 * p) / m_TexHeight);
    info.vert = vert;
    info.width = static_cast<float>(advance);
    info.lastUsedFrame = GetTextFrameCount();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    InsertCharacter(info);
    return true;
}

// Lists the text followed by every glyph stamped in this frame. It has to run before the reset,
// which empties the tables it reads.
void Font::CollectUsedCharacters(std::vector<char16_t>& characters, std::vector<int>& sizes, std::vector<int>& styles,
                                 const char16_t* text, int length)
{
    const int frame = GetTextFrameCount();
    characters.assign(text, text + length);
    // -1 leaves size and style to the format stack, so tags still apply to the text itself; the
    // glyphs appended after it carry their own values.
    sizes.assign(static_cast<size_t>(length), -1);
    styles.assign(static_cast<size_t>(length), -1);
    auto collect = [&](const CharacterInfo& info) {
        // Unused direct-table entries have frame 0 and would match in frame 0, hence the index
        // test.
        if (info.lastUsedFrame != frame || info.index == 0xffffffffu)
            return;
        characters.push_back(static_cast<char16_t>(info.index + static_cast<uint32_t>(m_AsciiStartOffset)));
        sizes.push_back(info.size);
        styles.push_back(info.style);
    };
    for (const CharacterInfo& info : m_DirectCharacterTable)
        collect(info);
    for (const CharacterInfo& info : m_CharacterTable)
        collect(info);
}

// One pass over the text; false when a glyph did not fit.
bool Font::CachePass(const char16_t* text, int length, int size, int style,
                     const std::vector<TextFormatChange>& changes, const std::vector<int>* sizes,
                     const std::vector<int>* styles, int& largestSize)
{
    std::vector<FontFormatState> stack{{style, size}};
    size_t nextChange = 0;
    for (int i = 0; i < length; ++i)
    {
        // Positions count the tags as part of the text, so i jumps over each one. In "<b>a</b>"
        // the opening change moves i from 0 to 3, where the letter is cached as bold.
        while (nextChange < changes.size() && changes[nextChange].position <= i)
        {
            const TextFormatChange& change = changes[nextChange++];
            i += change.length;
            if (change.flags & kFormatClosing)
            {
                // The base format stays, so a surplus closing tag cannot empty the stack.
                if (stack.size() > 1)
                    stack.pop_back();
                continue;
            }
            FontFormatState state = stack.back();
            state.style |= change.flags & (kFormatBold | kFormatItalic);
            if (change.flags & kFormatSize)
                state.size = change.size;
            stack.push_back(state);
        }
        // A tag at the end moves i past the text, so this comes before any read at i.
        if (i >= length)
            break;
        int characterSize = stack.back().size;
        int characterStyle = stack.back().style;
        if (sizes != nullptr && (*sizes)[i] != -1)
            characterSize = (*sizes)[i];
        if (styles != nullptr && (*styles)[i] != -1)
            characterStyle = (*styles)[i];
        if (characterSize == 0)
            characterSize = m_FontSize;
        // A size no atlas could hold (zero, negative, past the limit) draws nothing, so no glyph
        // is recorded for it: a script's GetCharacterInfo at that size then answers false rather
        // than handing out an empty glyph.
        if (characterSize <= 0 || characterSize > kFontTextureSizeLimit)
            continue;
        // Counted for cached glyphs too, since a rebuild must place them again in tiles sized from
        // this value.
        largestSize = std::max(largestSize, characterSize);
        // The cache query also stamps the glyph with the current frame, which is what keeps it
        // through a rebuild.
        if (text[i] < 32 || IsCharacterCached(text[i], characterSize, characterStyle))
            continue;
        if (!AddCharacterToTexture(text[i], characterSize, characterStyle))
            return false;
    }
    return true;
}

// Makes every glyph of the text available, and returns false when the font has no atlas or the
// atlas would pass its size limit. Texture coordinates read before the call may be stale after it,
// as it can rebuild the atlas.
bool Font::CacheFontForText(const char16_t* text, int length, int size, int style,
                            const std::vector<TextFormatChange>& changes)
{
    if (!IsDynamic())
        return true;
    if (m_Atlas == nullptr && !ResetCachedTexture())
        return false;
    int largestSize = 0;
    bool rebuilt = false;
    std::vector<char16_t> characters;
    std::vector<int> sizes, styles;
    const char16_t* passText = text;
    int passLength = length;
    bool extended = false;
    while (!CachePass(passText, passLength, size, style, changes, extended ? &sizes : nullptr,
                      extended ? &styles : nullptr, largestSize))
    {
        // The rebuilt atlas keeps what this frame drew besides this text.
        const bool grow = extended;
        if (!extended)
        {
            // Done once only: after the first reset the tables hold just what the last pass
            // managed to add.
            CollectUsedCharacters(characters, sizes, styles, text, length);
            passText = characters.data();
            passLength = static_cast<int>(characters.size());
            extended = true;
        }
        // The first rebuild keeps the size if dropping old glyphs should free enough room: with
        // 100 records, 50 characters stay and 90 grow it. Each further failure grows it, so the
        // loop ends by success or at the limit.
        if (grow || passLength > 0.8f * static_cast<float>(m_CharacterRects.size()))
            GrowTexture(largestSize);
        if (!ResetCachedTexture())
            return false;
        rebuilt = true;
    }
    if (rebuilt)
    {
        // Raised around the refill because text meshes may come back into this function.
        ++s_FontRebuildNesting;
        NotifyFontTextureChanged();
        --s_FontRebuildNesting;
        if (s_FontRebuildNesting == 0)
            GetScriptingHost().FontTextureRebuilt(*this);
    }
    return true;
}
