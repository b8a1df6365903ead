/*
 * Lays out text and keeps the results, so that asking again with equal settings costs a lookup
 * instead of a layout. Get hashes the settings, searches the matching bucket and on a miss runs
 * Generate, which copies what it needs out of a temporary TextLayout. The cache vector owns the
 * generators while the index holds plain pointers to them, so both must change together. Callers
 * borrow the returned pointer until the generator is collected for age or destroyed with its font.
 * The rectangle and cursor queries work on the stored layout alone.
 */
#include "Runtime/Text/TextMeshGenerator.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFrameCount.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
// Never destroyed: fonts held in other statics leave the cache in their destructors at exit,
// whatever the order of destruction.
std::vector<std::unique_ptr<TextMeshGenerator>>& TextMeshGeneratorCache()
{
    static auto* cache = new std::vector<std::unique_ptr<TextMeshGenerator>>();
    return *cache;
}

// The generators by the hash of every setting but the anchor and alignment (a lookup may accept
// any anchor), each bucket in the order the generators joined the cache: the first generator of
// a bucket that matches is the first of the whole cache that does.
using GeneratorIndex = std::unordered_map<size_t, std::vector<TextMeshGenerator*>>;
// Left undestroyed like the cache, since removing a font's generators at exit touches both.
GeneratorIndex& TextMeshGeneratorIndex()
{
    static auto* index = new GeneratorIndex();
    return *index;
}

// The shifted seed makes the result depend on order, so swapping two settings, such as tab size
// and line spacing, normally gives another hash.
void MixHash(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

// Matches compares floats with ==, so equal values must give equal bits: without the addition -0
// would yield 0x80000000 and +0 would yield 0, sending them to different buckets.
size_t FloatBits(float value)
{
    value += 0.0f; // -0 and +0 compare equal, so they hash alike
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

size_t GeneratorKeyHash(const std::u16string& text, const Font* font, float wrapWidth, float tabSize, float lineSpacing,
                        bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int style)
{
    size_t seed = std::hash<std::u16string>()(text);
    MixHash(seed, std::hash<const Font*>()(font));
    MixHash(seed, FloatBits(wrapWidth));
    MixHash(seed, FloatBits(tabSize));
    MixHash(seed, FloatBits(lineSpacing));
    MixHash(seed, size_t(richText) | size_t(pixelCorrect) << 1);
    MixHash(seed, color.GetUInt32());
    // Size takes the low 32 bits and style the high ones: size 16 with style 1 gives 0x100000010.
    // Going through uint32_t first keeps a negative size from spreading its sign bits over the
    // style.
    MixHash(seed, size_t(uint32_t(fontSize)) | size_t(uint32_t(style)) << 32);
    return seed;
}

// Frees nothing and keeps the order of the remaining entries. Callers read the hash from the
// generator, so they must call this before the cache deletes it.
void RemoveFromIndex(const TextMeshGenerator* generator, size_t hash)
{
    GeneratorIndex& index = TextMeshGeneratorIndex();
    const auto bucket = index.find(hash);
    if (bucket == index.end())
        return;
    auto& entries = bucket->second;
    entries.erase(std::remove(entries.begin(), entries.end(), generator), entries.end());
    if (entries.empty())
        index.erase(bucket);
}

// Halves round up: 2.5 gives 3 and -2.5 gives -2. The sum is made in double because in float
// 0.49999997 + 0.5 would already round to 1.
float RoundTextOffset(float value, bool pixelCorrect)
{
    return pixelCorrect ? static_cast<float>(std::floor(static_cast<double>(value) + 0.5)) : value;
}
}

TextMeshGenerator* TextMeshGenerator::Get(const std::u16string& text, Font* font, int anchor, int alignment,
                                          float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                          bool pixelCorrect, ColorRGBA32 color, int fontSize, int style)
{
    if (font == nullptr)
        font = GetDefaultFont();
    bool warn = false;
    // Overrides are dropped before hashing, so such requests share the generator of the plain
    // font. The warning waits for a cache miss, otherwise a text drawn every frame would repeat it
    // every frame.
    if (!font->IsDynamic() && (fontSize != 0 || style != 0))
    {
        fontSize = 0;
        style = 0;
        warn = true;
    }
    // The remainder is the anchor's column: anchor 5 gives 2, right alignment, and anchor 3 gives
    // 0, left. It must be settled before Matches compares alignments.
    if (alignment == kTextAlignmentFromAnchor && anchor >= 0 && anchor <= 8)
        alignment = anchor % 3;
    auto& cache = TextMeshGeneratorCache();
    const size_t hash =
        GeneratorKeyHash(text, font, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color, fontSize, style);
    if (const auto bucket = TextMeshGeneratorIndex().find(hash); bucket != TextMeshGeneratorIndex().end())
    {
        for (TextMeshGenerator* generator : bucket->second)
        {
            if (generator->Matches(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                   pixelCorrect, color, fontSize, style))
            {
                generator->m_LastUsedFrame = GetTextFrameCount();
                return generator;
            }
        }
    }
    if (warn)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    std::unique_ptr<TextMeshGenerator> generator(new TextMeshGenerator());
    generator->m_Text = text;
    generator->m_Font = font;
    generator->m_Anchor = anchor == kTextAnchorAny ? 0 : anchor;
    generator->m_Alignment = alignment;
    generator->m_WrapWidth = wrapWidth;
    generator->m_TabSize = tabSize;
    generator->m_LineSpacing = lineSpacing;
    generator->m_RichText = richText;
    generator->m_PixelCorrect = pixelCorrect;
    generator->m_Color = color;
    generator->m_FontSize = fontSize;
    generator->m_Style = style;
    // Generating may rebuild the font atlas, which empties the cache; this one joins afterwards.
    generator->Generate();
    generator->m_LastUsedFrame = GetTextFrameCount();
    generator->m_Hash = hash;
    // The hash taken before Generate still holds, since generating leaves the settings alone.
    // Index and cache are appended together, which keeps bucket order equal to cache order. Growth
    // of the vector moves only the owning pointers, so the addresses in the index stay valid.
    TextMeshGeneratorIndex()[hash].push_back(generator.get());
    cache.push_back(std::move(generator));
    return cache.back().get();
}

// Compares every setting in full, because different settings can share a hash. A request for any
// anchor ignores alignment as well.
bool TextMeshGenerator::Matches(const std::u16string& text, Font* font, int anchor, int alignment, float wrapWidth,
                                float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                int fontSize, int style) const
{
    return m_Font == font && (anchor == kTextAnchorAny || (m_Anchor == anchor && m_Alignment == alignment)) &&
           m_WrapWidth == wrapWidth && m_TabSize == tabSize && m_LineSpacing == lineSpacing && m_Text == text &&
           m_FontSize == fontSize && m_Style == style && m_RichText == richText && m_PixelCorrect == pixelCorrect &&
           m_Color.GetUInt32() == color.GetUInt32();
}

void TextMeshGenerator::Generate()
{
    std::vector<UIVertex> vertices;
    TextLayoutSettings settings;
    settings.text = m_Text.data();
    settings.length = static_cast<int>(m_Text.size());
    settings.font = m_Font;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    // The unlimited height leaves the wrap width as the only limit on the layout.
    settings.extents = Vector2f(m_WrapWidth, FLT_MAX);
    settings.richText = m_RichText;
    settings.style = m_Style;
    settings.lineSpacing = m_LineSpacing;
    settings.alignment = m_Alignment;
    settings.tabSize = SaturatedTruncateToInt(m_TabSize); // a script's NaN or huge tab size stays defined
    settings.pixelCorrect = m_PixelCorrect;
    settings.convertColors = true;
    TextLayout layout(settings, vertices);
    layout.Prepare();
    layout.Run();
    m_Rect = layout.GetBounds();
    m_LineCount = static_cast<int>(layout.m_Lines.size());

    const size_t count = vertices.size();
    m_Mesh.positions.resize(count);
    m_Mesh.colors.resize(count);
    m_Mesh.uvs.resize(count);
    for (size_t k = 0; k < count; ++k)
    {
        m_Mesh.positions[k] = vertices[k].position;
        m_Mesh.colors[k] = vertices[k].color;
        m_Mesh.uvs[k] = vertices[k].uv0;
    }
    m_Mesh.subMeshes.assign(layout.m_Indices, layout.m_Indices + layout.m_MaterialCount);
    m_Mesh.colorsSwizzled = GetGraphicsCaps().needsToSwizzleVertexColors;
    // The bounds are widened to include the origin: a rectangle from x 10 to 40 gives 0 to 40,
    // while one from -50 to 50 stays as it is.
    m_Mesh.boundsMin = Vector3f(std::min(0.0f, m_Rect.x), std::min(0.0f, m_Rect.y), 0.0f);
    m_Mesh.boundsMax =
        Vector3f(std::max(0.0f, m_Rect.x + m_Rect.width), std::max(0.0f, m_Rect.y + m_Rect.height), 0.0f);
    m_CursorPositions = layout.m_CursorPositions;
}

void TextMeshGenerator::CollectUnusedGenerators()
{
    auto& cache = TextMeshGeneratorCache();
    const int frame = GetTextFrameCount();
    // Walking backwards keeps an erase from shifting entries not yet visited. A generator last
    // used in frame 10 survives frame 15 and goes in frame 16.
    for (size_t k = cache.size(); k-- > 0;)
        if (frame - cache[k]->m_LastUsedFrame > 5)
        {
            RemoveFromIndex(cache[k].get(), cache[k]->m_Hash);
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(k));
        }
}

void TextMeshGenerator::DestroyAll()
{
    TextMeshGeneratorIndex().clear();
    TextMeshGeneratorCache().clear();
}

// The font is compared by address and never dereferenced, so this can run from its destructor. The
// index is cleared first, while the generators that hold the hashes still exist.
void TextMeshGenerator::DestroyGeneratorsOfFont(const Font* font)
{
    auto& cache = TextMeshGeneratorCache();
    for (const auto& generator : cache)
        if (generator->m_Font == font)
            RemoveFromIndex(generator.get(), generator->m_Hash);
    cache.erase(std::remove_if(cache.begin(), cache.end(), [font](const auto& g) { return g->m_Font == font; }),
                cache.end());
}

size_t TextMeshGenerator::GetCachedCount() { return TextMeshGeneratorCache().size(); }

// Gives the point in the rectangle where the layout's origin goes; an anchor outside 0 to 8
// ignores the rectangle. With y 10, height 100 and a text 20 high, the middle row gives 50 and the
// bottom row 90. No text width is subtracted from x, as the layout shifts centred and
// right-aligned lines itself.
Vector2f TextMeshGenerator::GetRectOffset(const Rectf& rect) const
{
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const int row = m_Anchor / 3, column = m_Anchor % 3;
    const float h = m_Rect.height;
    const float x = column == 0 ? rect.x : (column == 1 ? rect.x + rect.width * 0.5f : rect.x + rect.width);
    const float y =
        row == 0 ? rect.y : (row == 1 ? (rect.y + rect.height + rect.y - h) * 0.5f : rect.y + rect.height - h);
    return Vector2f(RoundTextOffset(x, m_PixelCorrect), RoundTextOffset(y, m_PixelCorrect));
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int index) const
{
    index = std::clamp(index, 0, static_cast<int>(m_Text.size()));
    // Index 16382 gives 65532 and passes; 16383 gives 65536 and is cut back to the layout's
    // character limit. The index equal to the text's length is valid and means the end.
    if (4 * index + 4 > 65535)
        index = kTextLayoutMaxCharacters;
    index = std::min(index, static_cast<int>(m_CursorPositions.size()) - 1);
    const Vector2f offset = GetRectOffset(rect);
    return Vector2f(m_CursorPositions[index].x + offset.x, m_CursorPositions[index].y + offset.y);
}

// Binary search over the cursor positions, which run line by line and left to right: first the
// line is matched by height, then the character by x. The line height scales with the size, so a
// spacing of 20 at font size 16 becomes 40 at size 32.
int TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetRectOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    const int size = m_FontSize != 0 ? m_FontSize : m_Font->m_FontSize;
    float lineHeight = size != 0 && m_Font->m_FontSize != 0 ? m_Font->m_LineSpacing * size / m_Font->m_FontSize
                                                            : m_Font->m_LineSpacing;
    lineHeight = RoundTextOffset(lineHeight, m_PixelCorrect);
    const auto& positions = m_CursorPositions;
    const int count = static_cast<int>(positions.size());
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f& c = positions[mid];
        if (p.y - lineHeight >= c.y)
        {
            lo = mid + 1;
            continue;
        }
        if (c.y > p.y)
        {
            hi = mid - 1;
            continue;
        }
        const Vector2f& n = positions[mid + 1 < count ? mid + 1 : mid];
        const float right = n.y == c.y ? n.x : 10000.0f;
        if (p.x > (c.x + right) / 2.0f)
        {
            lo = mid + 1;
            continue;
        }
        const Vector2f& q = positions[mid > 0 ? mid - 1 : 0];
        const float left = q.y == c.y ? q.x : -10000.0f;
        if ((left + c.x) / 2.0f > p.x)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    // Without a hit, hi is the last position before the point: the final cursor for a point below
    // the text, and -1, raised to 0, for one above it.
    return std::max(hi, 0);
}
