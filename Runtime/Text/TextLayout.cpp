/*
 * Turns a UTF-16 text into textured quads, cursor positions and line records, in a space where y
 * grows downwards. After construction, Prepare must run before Run, since it caches the glyphs,
 * measures the line heights and sizes the arrays; GetBounds then reads the totals. Run walks the
 * text with one step per kind of character, sharing the pen and the line, word and space-run
 * state. Characters without a picture still take an empty quad, so character k has its vertices at
 * 4 * k and can be moved later. Lines are built from x = 0 and are aligned when they are closed or
 * wrapped.
 */
#include "Runtime/Text/TextLayout.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextPixelSize.h"

namespace
{
float RoundHalfUp(float value) { return static_cast<float>(std::floor(static_cast<double>(value) + 0.5)); }

// The kerning table's search orders pairs by the low bytes of both characters, read as signed
// bytes; with characters below 128 that is their natural order.
int KerningKeyCompare(uint16_t firstA, uint16_t secondA, uint16_t firstB, uint16_t secondB)
{
    // Read as a signed byte, 0xE9 is -23 and sorts before the ASCII letters. The table has to be
    // in this same order for the binary search to find its pairs.
    const int8_t a1 = static_cast<int8_t>(firstA & 0xff), b1 = static_cast<int8_t>(firstB & 0xff);
    if (a1 != b1)
        return a1 < b1 ? -1 : 1;
    const int8_t a2 = static_cast<int8_t>(secondA & 0xff), b2 = static_cast<int8_t>(secondB & 0xff);
    return a2 != b2 ? (a2 < b2 ? -1 : 1) : 0;
}
}

TextLayout::TextLayout(const TextLayoutSettings& settings, std::vector<UIVertex>& vertices)
    : m_Vertices(vertices), m_Settings(settings)
{
    const int size = settings.fontSize != 0 ? settings.fontSize : settings.font->m_FontSize;
    m_PixelSize = TextPixelSize(double(size) * settings.scale);
    m_MaxWidth = settings.extents.x;
    m_MaxHeight = settings.extents.y;
    // The base format is the bottom of the stack; formats from rich text are pushed on top of it
    // and popped by their closing tags.
    m_Formats.push_back(TextFormat{settings.style, settings.color, m_PixelSize, 0});
}

float TextLayout::Round(float value) const { return m_Settings.pixelCorrect ? RoundHalfUp(value) : value; }

float TextLayout::FontLineHeight(int size) const
{
    const Font& font = *m_Settings.font;
    if (size != 0 && font.m_FontSize != 0)
        return font.m_LineSpacing * static_cast<float>(size) / static_cast<float>(font.m_FontSize);
    return font.m_LineSpacing;
}

// Returns whether the height has room for one line of default height, so that a caller can skip
// Run when it does not. The rich text is parsed first because the glyph cache and the smallest
// size both depend on its changes.
bool TextLayout::Prepare()
{
    Font& font = *m_Settings.font;
    if (m_Settings.richText)
        m_Changes = ParseRichText(m_Settings.text, m_Settings.length, m_Settings.scale);
    m_MaterialCount = 1;
    // The default line height comes from the smallest size in use, so a line made up of small text
    // is not forced to the base height; larger characters raise their own line in GlyphStep.
    int smallestSize = m_PixelSize;
    for (TextFormatChange& change : m_Changes)
    {
        if (change.flags & kFormatSize)
        {
            const int size = change.size != 0 ? TextPixelSize(double(change.size) * m_Settings.scale) : m_PixelSize;
            smallestSize = std::min(smallestSize, size);
        }
        if (change.flags & (kFormatMaterial | kFormatQuad))
        {
            if (change.material < 0 || change.material >= kTextLayoutMaxMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", kTextLayoutMaxMaterials));
                // The number is replaced in the change itself, because it later becomes the
                // format's material and picks an entry of m_Indices.
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    const int minSize = std::min(smallestSize, m_PixelSize);

    const char16_t space = u' ';
    // The space is cached on its own because its advance is read below even when the text contains
    // none.
    font.CacheFontForText(&space, 1, m_PixelSize, m_Settings.style, {});
    font.CacheFontForText(m_Settings.text, m_Settings.length, m_PixelSize, m_Settings.style, m_Changes);

    m_SpaceWidth = font.GetCharacterAdvance(' ', m_PixelSize, m_Settings.style);
    // A font without a usable space still gets a width to build tab stops from: with a tab size of
    // 4 they are 16 apart.
    if (m_SpaceWidth == 0.0f)
        m_SpaceWidth = 4.0f;
    m_TabPixels = SaturatedTruncateToInt(static_cast<double>(m_Settings.tabSize) * m_SpaceWidth);
    m_DefaultLineHeight = Round(m_Settings.lineSpacing * FontLineHeight(minSize));
    m_FormatLineHeight = Round(m_Settings.lineSpacing * FontLineHeight(m_Formats.back().size));
    m_LineHeight = m_DefaultLineHeight;

    m_Length = m_Settings.length;
    m_Pen = Vector2f(0.0f, 0.0f);
    // Vertex indices are 16 bits wide. 16382 characters need 65532 vertices with the closing quad
    // and pass; 16383 need 65536 and are cut. The 64-bit product cannot overflow for a huge
    // length.
    if (4 * static_cast<int64_t>(m_Length) + 4 > 65535)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_Length = kTextLayoutMaxCharacters;
    }
    // One entry beyond the text belongs to the newline that Run adds at the end.
    m_CharacterLineHeights.assign(static_cast<size_t>(m_Length) + 1, m_DefaultLineHeight);
    m_CursorPositions.assign(static_cast<size_t>(m_Length) + 1, Vector2f(0.0f, 0.0f));
    m_AdvanceWidths.assign(static_cast<size_t>(m_Length) + 1, 0.0f);
    if (m_Vertices.size() < 4 * static_cast<size_t>(m_Length) + 4)
        m_Vertices.resize(4 * static_cast<size_t>(m_Length) + 4);
    m_VertexCount = 0;
    return m_MaxHeight >= m_DefaultLineHeight;
}

bool TextLayout::Run()
{
    // The extra round at m_Length acts as a newline and closes the last line. ApplyFormatChanges
    // can move i forward past tags, so the character is read after it.
    for (int i = 0; i <= m_Length; ++i)
    {
        ApplyFormatChanges(i);
        const char16_t c = i < m_Length ? m_Settings.text[i] : u'\n';
        m_CursorPositions[i] = m_Pen;
        bool stepFits = true;
        if (c == u'\t')
            stepFits = TabStep(i);
        else if (c == u'\n')
        {
            if (!NewlineStep(i))
            {
                // No room for a further line is a failure in the middle of the text, but not at
                // the closing newline, after which nothing follows.
                m_Fits = m_Fits && i == m_Length;
                if (!m_Settings.generateOutOfBounds)
                    return m_Fits;
            }
            continue;
        }
        else if (c == u' ')
            SpaceStep(i);
        else
            stepFits = GlyphStep(i, c);
        if (!stepFits)
            return false;
    }
    return m_Fits;
}

void TextLayout::ApplyFormatChanges(int& i)
{
    // Changes are taken in order of position, and tags that touch are handled in one call: for a
    // tag of 3 characters at 0 and another at 3, i goes to 3 and then meets the second.
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].position <= i)
    {
        const TextFormatChange& change = m_Changes[m_NextChange++];
        const int first = i;
        i += change.length;
        if (i > m_Length)
        {
            i = m_Length;
            m_CharacterLineHeights[i] = m_LineHeight;
            return;
        }
        for (int k = first; k < i; ++k)
        {
            m_CursorPositions[k] = m_Pen;
            // Tag characters are not drawn, but they need their four vertices to keep the 4 * k
            // numbering.
            WriteEmptyQuad(k);
            m_CharacterLineHeights[k] = m_LineHeight;
        }
        if (change.flags & kFormatClosing)
        {
            // The base format stays on the stack even when a closing tag has no partner, because
            // back() is read without a check elsewhere.
            if (m_Formats.size() > 1)
                m_Formats.pop_back();
            m_FormatLineHeight = Round(m_Settings.lineSpacing * FontLineHeight(m_Formats.back().size));
            continue;
        }
        TextFormat format = m_Formats.back();
        if (change.flags & kFormatBold)
            format.style |= 1;
        if (change.flags & kFormatItalic)
            format.style |= 2;
        if (change.flags & kFormatColor)
            format.color = change.color;
        if (change.flags & kFormatSize)
            format.size = change.size;
        if (change.flags & kFormatMaterial)
            format.material = change.material;
        m_Formats.push_back(format);
        m_FormatLineHeight = Round(m_Settings.lineSpacing * FontLineHeight(format.size));
        // The image takes over the empty quad of the tag's last character, so a change of length
        // zero has no quad for it.
        if ((change.flags & kFormatQuad) && i > first)
            WriteImageQuad(change, i);
    }
    // Stored for the character Run handles next; GlyphStep and Wrap take the line's height from
    // these entries.
    m_CharacterLineHeights[i] = m_FormatLineHeight;
}

void TextLayout::WriteEmptyQuad(int i)
{
    // All four corners lie on the pen, so the quad has no area.
    for (int k = 0; k < 4; ++k)
        m_Vertices[m_VertexCount + k].position = Vector3f(m_Pen.x, m_Pen.y, 0.0f);
    m_VertexCount += 4;
    m_AdvanceWidths[i] = 0.0f;
}

void TextLayout::WriteImageQuad(const TextFormatChange& change, int i)
{
    const Font& font = *m_Settings.font;
    const TextFormat& format = m_Formats.back();
    const int size = format.size != 0 ? format.size : font.m_FontSize;
    // The image is as high as the ascent at the current size, and its width follows from the
    // rectangle's shape: ascent 8 at font size 10 gives 16 at size 20, and a rectangle twice as
    // wide as high gives a width of 32.
    const float h = font.m_FontSize != 0 ? font.m_Ascent * size / font.m_FontSize : font.m_Ascent;
    const float w = change.quadRect.height != 0.0f ? h * change.quadRect.width / change.quadRect.height : 0.0f;
    const float baseline = m_Pen.y + font.m_Ascent;
    const Rectf& q = change.quadRect;
    UIVertex* quad = &m_Vertices[m_VertexCount - 4];
    const Vector2f positions[4] = {Vector2f(m_Pen.x, baseline - h), Vector2f(m_Pen.x + w, baseline - h),
                                   Vector2f(m_Pen.x + w, baseline), Vector2f(m_Pen.x, baseline)};
    const Vector2f uvs[4] = {Vector2f(q.x, q.y + q.height), Vector2f(q.x + q.width, q.y + q.height),
                             Vector2f(q.x + q.width, q.y), Vector2f(q.x, q.y)};
    for (int k = 0; k < 4; ++k)
    {
        quad[k].position = Vector3f(positions[k].x, positions[k].y, 0.0f);
        quad[k].uv0 = uvs[k];
        quad[k].color = VertexColor(format.color);
    }
    m_Pen.x += Round(w);
    m_LineWidth = m_Pen.x;
    m_LineHeight = std::max(m_LineHeight, w);
    const uint16_t base = static_cast<uint16_t>(4 * (i - 1));
    // Corners run top left, top right, bottom right, bottom left; the two triangles share the
    // diagonal from 0 to 2.
    const uint16_t order[6] = {1, 2, 0, 2, 3, 0};
    for (uint16_t corner : order)
        m_Indices[format.material].push_back(static_cast<uint16_t>(base + corner));
}

ColorRGBA32 TextLayout::VertexColor(ColorRGBA32 color) const
{
    if (m_Settings.convertColors && GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    return color;
}

float TextLayout::KerningOffset(char16_t c) const
{
    const Font& font = *m_Settings.font;
    if (font.m_KerningValues.empty() || m_PreviousGlyph == -1)
        return 0.0f;
    const uint16_t previous = static_cast<uint16_t>(m_PreviousGlyph);
    size_t lo = 0, hi = font.m_KerningValues.size();
    // Finds the first pair that does not sort before the wanted one. It may still be a different
    // pair, which the comparison after the loop rules out.
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        const auto& key = font.m_KerningValues[mid].first;
        if (KerningKeyCompare(key.first, key.second, previous, c) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == font.m_KerningValues.size())
        return 0.0f;
    const auto& found = font.m_KerningValues[lo];
    if (KerningKeyCompare(previous, c, found.first.first, found.first.second) < 0)
        return 0.0f;
    if (m_PixelSize == 0 || font.m_FontSize == 0)
        return found.second;
    // Kerning values are in units of the font's own size: 2 at font size 10 becomes 4 at pixel
    // size 20.
    return Round(found.second * static_cast<float>(m_PixelSize) / static_cast<float>(font.m_FontSize));
}

bool TextLayout::GlyphStep(int i, char16_t c)
{
    Font& font = *m_Settings.font;
    const TextFormat& format = m_Formats.back();
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo(c, format.size, format.style, vert, uv, flipped);
    float w = Round(font.GetCharacterAdvance(c, format.size, format.style));
    vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    m_AdvanceWidths[i] = w;
    m_Pen.x += KerningOffset(c);

    UIVertex* quad = &m_Vertices[m_VertexCount];
    const float left = m_Pen.x + vert.x, right = left + vert.width;
    // The glyph rectangle has y up and the pen y down, hence the subtractions: y = 0 and height
    // -10 put the top at the pen and the bottom 10 below it.
    const float top = m_Pen.y - vert.y, bottom = top - vert.height;
    quad[0].position = Vector3f(left, top, 0.0f);
    quad[1].position = Vector3f(right, top, 0.0f);
    quad[2].position = Vector3f(right, bottom, 0.0f);
    quad[3].position = Vector3f(left, bottom, 0.0f);
    quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
    quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
    quad[3].uv0 = Vector2f(uv.x, uv.y);
    // Swapping two opposite corners mirrors the texture along the other diagonal, which turns a
    // glyph stored on its side upright.
    if (flipped)
        std::swap(quad[0].uv0, quad[2].uv0);
    const ColorRGBA32 color = VertexColor(format.color);
    for (int k = 0; k < 4; ++k)
        quad[k].color = color;
    m_VertexCount += 4;
    const int base = 4 * i;
    const int order[6] = {1, 2, 0, 2, 3, 0};
    for (int corner : order)
        m_Indices[format.material].push_back(static_cast<uint16_t>(base + corner));

    m_LineHeight = std::max(m_LineHeight, m_CharacterLineHeights[i]);
    // The quad is already written at this point so that Wrap can move it along with its word. A
    // width of zero or less means no limit, and an exact fit stays: three glyphs of 10 fill a
    // width of 30 without wrapping.
    if (m_MaxWidth > 0.0f && m_Pen.x + w > m_MaxWidth && !Wrap(i))
        return false;
    m_WordWidth += w;
    m_Pen.x += w;
    // Pending spaces count towards the line once a glyph follows them, so trailing spaces do not
    // push centred or right-aligned text aside: with glyphs and spaces 10 wide, "ab " is 20 wide
    // and "ab c" is 40.
    m_LineWidth += m_RunWidth + w;
    m_RunWidth = 0.0f;
    m_SpacesInRun = 0;
    m_PreviousGlyph = c;
    return true;
}

void TextLayout::SpaceStep(int i)
{
    WriteEmptyQuad(i);
    const TextFormat& format = m_Formats.back();
    const float w = m_Settings.font->GetCharacterAdvance(' ', format.size, format.style);
    m_AdvanceWidths[i] = w;
    // Notes where a run of spaces begins, which is where the visible line ends if the next word
    // wraps. Spaces are not tested against the width themselves.
    if (m_RunWidth == 0.0f)
    {
        m_RunStartX = m_Pen.x;
        m_RunStartIndex = i;
    }
    ++m_SpacesInRun;
    m_WordWidth = 0.0f;
    m_RunWidth += w;
    // A line may break after a space, so the next word starts behind it. In "ab cd" with
    // characters 10 wide, the run starts at x = 20 and the word at index 3, x = 30.
    m_WordStart = i + 1;
    m_Pen.x += w;
    m_WordStartX = m_Pen.x;
}

bool TextLayout::TabStep(int i)
{
    if (m_RunWidth == 0.0f)
    {
        m_RunStartX = m_Pen.x;
        m_RunStartIndex = i;
    }
    // At least 1, so that the division below is defined.
    const float tab = static_cast<float>(std::max(m_TabPixels, 1));
    // The next stop lies strictly beyond the pen: with stops 40 apart, x = 25 goes to 40 and x =
    // 40 goes to 80.
    const float next = (std::floor(m_Pen.x / tab) + 1.0f) * tab;
    m_RunWidth = 0.0f;
    m_SpacesInRun = 0;
    if (m_MaxWidth > 0.0f && next > m_MaxWidth)
    {
        WriteEmptyQuad(i);
        // A tab that would pass the width ends the line instead. It counts as that line's last
        // character, and the text goes on at x = 0.
        CloseLine(i - m_LineStart + 1, m_LineWidth, m_LineHeight);
        if (m_Pen.y + m_CharacterLineHeights[i] > m_MaxHeight)
        {
            m_Fits = false;
            if (!m_Settings.generateOutOfBounds)
                return false;
        }
        StartLine(i + 1);
        return true;
    }
    m_Pen.x = m_LineWidth = next;
    WriteEmptyQuad(i);
    m_WordStartX = m_Pen.x;
    m_WordStart = i + 1;
    m_WordWidth = 0.0f;
    return true;
}

bool TextLayout::NewlineStep(int i)
{
    WriteEmptyQuad(i);
    CloseLine(i - m_LineStart + 1, m_LineWidth, m_LineHeight);
    bool result = true;
    // CloseLine has already moved the pen down, so this asks whether another line fits: with
    // height 24 and lines of 12 it holds after the first line and fails after the second.
    if (m_Pen.y + m_CharacterLineHeights[i] > m_MaxHeight)
    {
        if (!m_Settings.generateOutOfBounds)
            return false;
        result = false;
    }
    StartLine(i + 1);
    return result;
}

void TextLayout::StartLine(int j)
{
    m_LineHeight = m_DefaultLineHeight;
    // m_WordStartX and m_WordWidth may keep old values here; Wrap resets them when the word still
    // begins at the line's start.
    m_LineStart = m_WordStart = m_RunStartIndex = j;
    m_Pen.x = 0.0f;
    m_LineWidth = 0.0f;
    m_RunWidth = 0.0f;
    m_SpacesInRun = 0;
}

void TextLayout::OffsetCharacters(int first, int end, float dx, float dy)
{
    // The end is exclusive, and m_Length itself is allowed because the closing newline has a quad
    // and a cursor too.
    for (int k = std::max(first, 0); k < end && k <= m_Length; ++k)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            Vector3f& position = m_Vertices[4 * k + corner].position;
            position.x += dx;
            position.y += dy;
        }
        m_CursorPositions[k].x += dx;
        m_CursorPositions[k].y += dy;
    }
}

void TextLayout::AlignCharacters(int first, int count, float width)
{
    float dx = 0.0f;
    if (m_Settings.alignment == kTextAlignCenter)
        dx = Round(-width / 2.0f);
    else if (m_Settings.alignment == kTextAlignRight)
        dx = -width;
    if (dx != 0.0f)
        OffsetCharacters(first, first + count, dx, 0.0f);
}

float TextLayout::VerticalOffset(float height) const
{
    const Font& font = *m_Settings.font;
    // A static font moves down by what the line has beyond the default height: 12 for a line of 24
    // over a default of 12.
    if (!font.IsDynamic())
        return height - m_DefaultLineHeight;
    if (m_Settings.lineSpacing == 0.0f || font.m_LineSpacing == 0.0f || font.m_FontSize == 0)
        return 0.0f;
    // s is the font size whose lines are this high. With size 10, spacing 12, ascent 8 and line
    // spacing 1, a height of 24 gives s = 20 and an offset of 8, the extra ascent of the larger
    // text.
    const float s = font.m_FontSize * (height / m_Settings.lineSpacing) / font.m_LineSpacing;
    return Round((s / font.m_FontSize - 1.0f) * font.m_Ascent);
}

void TextLayout::CloseLine(int count, float width, float height)
{
    AlignCharacters(m_LineStart, count, width);
    const float d = VerticalOffset(height);
    if (d != 0.0f)
        OffsetCharacters(m_LineStart, m_LineStart + count, 0.0f, d);
    m_Lines.push_back(TextLineRecord{m_LineStart, height});
    m_LargestLineWidth = std::max(m_LargestLineWidth, width);
    // The pen moves down last, once the characters of this line have their final place.
    m_Pen.y += height;
}

float TextLayout::MaxLineHeight(int first, int end, float start) const
{
    float height = start;
    for (int k = first; k < end; ++k)
        height = std::max(height, m_CharacterLineHeights[k]);
    return height;
}

bool TextLayout::Wrap(int i)
{
    // The word fills the line from its start, so there is no earlier break and the line is split
    // before character i. At width 25 with glyphs 10 wide, "abcd" breaks before "c".
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordStartX = m_RunStartX = m_Pen.x;
        m_RunStartIndex = m_LineStart;
    }
    float kept = MaxLineHeight(m_LineStart, m_WordStart, m_CharacterLineHeights[m_LineStart]);
    m_LineHeight = std::max(MaxLineHeight(m_WordStart, i + 1, 0.0f), m_DefaultLineHeight);
    // Both the part that stays and the new line must fit: two lines of 12 do not fit a height of
    // 20.
    const bool stop = m_Pen.y + kept + m_LineHeight > m_MaxHeight;
    if (stop)
    {
        m_Fits = false;
        if (m_Settings.generateOutOfBounds)
            return WrapWord(i, kept);
        // Nothing moves to a new line here, so the part of the word before character i stays and
        // its height counts for this line.
        kept = MaxLineHeight(m_WordStart, i, kept);
        const float d = VerticalOffset(kept);
        if (d != 0.0f)
            OffsetCharacters(m_LineStart, i, 0.0f, d);
        m_Lines.push_back(TextLineRecord{m_LineStart, kept});
        // Takes back the quad of the character that did not fit.
        m_VertexCount -= 4;
        // Spaces directly before the cut are left out of both the count and the width.
        AlignCharacters(m_LineStart, i - m_SpacesInRun - m_LineStart, m_Pen.x - m_RunWidth);
        m_LargestLineWidth = std::max(m_LargestLineWidth, m_Pen.x);
        m_Pen.y += kept;
        return false;
    }
    return WrapWord(i, kept);
}

// Moves the current word (from the break point to character i) to a new line.
bool TextLayout::WrapWord(int i, float keptHeight)
{
    const float d = VerticalOffset(keptHeight);
    if (d != 0.0f)
        OffsetCharacters(m_LineStart, m_WordStart, 0.0f, d);
    m_Lines.push_back(TextLineRecord{m_LineStart, keptHeight});
    // Aligned by where the spaces before the word began, so they do not count as visible width.
    AlignCharacters(m_LineStart, m_WordStart - m_LineStart, m_RunStartX);
    m_LargestLineWidth = std::max(m_LargestLineWidth, m_WordStartX);
    m_Pen.y += keptHeight;
    // Takes the word to x = 0 one line down, including character i. For "ab cd" at width 45 with
    // characters 10 wide, "d" overflows: "c" goes from 30 to 0, "d" from 40 to 10, and the pen
    // from 40 to 10.
    OffsetCharacters(m_WordStart, i + 1, -m_WordStartX, keptHeight);
    // Holds the word without character i, whose width GlyphStep adds after this returns.
    m_LineWidth = m_WordWidth;
    m_Pen.x -= m_WordStartX;
    m_LineStart = m_RunStartIndex = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

Rectf TextLayout::GetBounds() const
{
    // The rectangle starts where the alignment put the widest line: a width of 60 gives x = 0 on
    // the left, -30 centred and -60 on the right. The height is the pen's, which has moved down by
    // the height of each finished line.
    const float width = Round(m_LargestLineWidth);
    switch (m_Settings.alignment)
    {
        case kTextAlignLeft: return Rectf(0.0f, 0.0f, width, m_Pen.y);
        case kTextAlignCenter: return Rectf(-Round(m_LargestLineWidth / 2.0f), 0.0f, width, m_Pen.y);
        case kTextAlignRight: return Rectf(-width, 0.0f, width, m_Pen.y);
        default: return Rectf(0.0f, 0.0f, 0.0f, m_Pen.y);
    }
}
