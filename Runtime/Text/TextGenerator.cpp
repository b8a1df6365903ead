/*
 * Lays a text out in a box and moves the result to where anchor and pivot put it.
 * PopulateTextGenerator converts the text to UTF-16 and runs TextLayout on the generator's own
 * vertex array; with best fit it repeats the layout while a binary search narrows the size. The
 * last layout supplies the vertices, cursors and lines. Layout space has y down, so the shift is
 * added first and y is negated afterwards.
 */
#include "Runtime/Text/TextGenerator.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include "Runtime/Foundation/Strings/UTF8.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextPixelSize.h"

namespace
{
// Halves round up, so 2.5 gives 3 and -2.5 gives -2.
float RoundPopulated(float value) { return static_cast<float>(std::floor(static_cast<double>(value) + 0.5)); }

// Four vertices per UTF-8 byte are enough, since UTF-16 needs no more units than UTF-8 has bytes;
// the extra four are for the newline that closes the layout.
void MakeRoomForPopulatedVertices(std::vector<UIVertex>& vertices, size_t textBytes)
{
    UIVertex blank;
    blank.position = Vector3f(0.0f, 0.0f, 0.0f);
    blank.normal = Vector3f(0.0f, 0.0f, -1.0f);
    blank.color = ColorRGBA32(255, 255, 255, 255);
    blank.uv0 = Vector2f(0.0f, 0.0f);
    blank.uv1 = Vector2f(0.0f, 0.0f);
    blank.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    // Elements the array already holds keep what they have; the layout writes their positions,
    // colours and first texture coordinates anew.
    if (vertices.size() < 4 * textBytes + 4)
        vertices.resize(4 * textBytes + 4, blank);
}

std::u16string ConvertTextToUTF16(const char* text)
{
    const size_t bytes = std::strlen(text);
    std::u16string converted(bytes, u'\0');
    size_t count = converted.size();
    // Text that fails to convert is laid out as an empty one.
    if (!ConvertUTF8toUTF16(text, bytes, converted.data(), count))
        count = 0;
    converted.resize(count);
    return converted;
}

std::unique_ptr<TextLayout> RunPopulateLayout(const TextGenerationSettings& settings, const std::u16string& text,
                                              int size, float scale, const Vector2f& extents,
                                              std::vector<UIVertex>& vertices, bool& fits)
{
    TextLayoutSettings layoutSettings;
    layoutSettings.text = text.data();
    layoutSettings.length = static_cast<int>(text.size());
    layoutSettings.font = settings.font;
    layoutSettings.color = settings.color;
    layoutSettings.fontSize = size;
    layoutSettings.extents = extents;
    layoutSettings.richText = settings.richText;
    layoutSettings.style = settings.style;
    layoutSettings.lineSpacing = settings.lineSpacing;
    // The anchor's column serves as the alignment: anchor 5 is column 2 of row 1.
    layoutSettings.alignment = settings.anchor % 3;
    layoutSettings.tabSize = 4;
    layoutSettings.pixelCorrect = true;
    layoutSettings.scale = scale;
    layoutSettings.generateOutOfBounds = settings.generateOutOfBounds;
    std::unique_ptr<TextLayout> layout(new TextLayout(layoutSettings, vertices));
    // When not even one line fits the height, Run is skipped and the layout has no vertices or
    // lines.
    fits = layout->Prepare();
    if (fits)
        fits = layout->Run();
    return layout;
}
}

void PopulateTextGenerator(NativeTextGenerator& generator, const char* text, const TextGenerationSettings& settings)
{
    generator.valid = false;
    if (settings.font == nullptr)
        return;
    // Script sizes within what can be drawn, so that the best-fit search's arithmetic stays in
    // range whatever bounds it is given.
    const int minSize = std::clamp(settings.minSize, 0, kFontTextureSizeLimit);
    // An upper bound below the lower one is raised to it, so the search starts with lo <= hi.
    const int maxSize = std::max(minSize, std::clamp(settings.maxSize, 0, kFontTextureSizeLimit));
    Vector2f extents = settings.extents;
    if (settings.verticalWrapMode == kTextOverflow)
        extents.y = FLT_MAX;
    if (settings.horizontalWrapMode == kTextOverflow)
        extents.x = FLT_MAX;
    int size = TextPixelSize(settings.fontSize != 0 ? settings.fontSize : settings.font->m_FontSize);
    if (settings.bestFit)
        size = std::max(std::min(size, maxSize), minSize);
    int lo = minSize, hi = maxSize, current = size, best = size;
    float scale = 1.0f;
    bool done = false;
    const size_t textBytes = std::strlen(text);
    MakeRoomForPopulatedVertices(generator.vertices, textBytes);
    const std::u16string utf16 = ConvertTextToUTF16(text);
    std::unique_ptr<TextLayout> layout;
    // Without best fit this runs once. With it, take bounds 10 to 20 and a start of 14: if 14
    // fits, 17 is tried; if that fails, hi becomes 16 and 15 is tried; if 15 fits and 16 fails,
    // the bounds meet and one last pass lays the text out at 15.
    for (;;)
    {
        bool fits = false;
        layout = RunPopulateLayout(settings, utf16, size, scale, extents, generator.vertices, fits);
        if (!settings.bestFit || done)
            break;
        if (fits)
            best = lo = current;
        else
            hi = current - 1;
        if (hi < lo)
            lo = hi = minSize;
        // Rounding up guarantees progress when the bounds are one apart: with 15 and 16 it tries
        // 16, where rounding down would test 15 for ever.
        current = lo + static_cast<int>(std::ceil((hi - lo) / 2.0));
        MakeRoomForPopulatedVertices(generator.vertices, textBytes);
        if (hi == lo)
        {
            current = best;
            done = true;
        }
        // The base size stays and the change goes in as a scale, so that sizes set by rich text
        // follow it too.
        scale = size != 0 ? static_cast<float>(current) / static_cast<float>(size) : 1.0f;
    }
    generator.fontSizeUsedForBestFit = current;

    int anchor = settings.anchor;
    // With a line taller than the box, middle and bottom anchors fall back to the top row: 7
    // becomes 1.
    if (layout->m_LineHeight > extents.y && anchor >= 3 && anchor <= 8)
        anchor %= 3;
    const Rectf bounds = layout->GetBounds();
    Vector2f box = settings.extents;
    if (settings.updateBounds && settings.horizontalWrapMode == kTextOverflow)
        box.x = bounds.width;
    if (settings.updateBounds && settings.verticalWrapMode == kTextOverflow)
        box.y = bounds.height;
    generator.rectExtents = box;
    const int column = anchor % 3, row = anchor / 3;
    float dx = column == 0 ? 0.0f : (column == 1 ? RoundPopulated(box.x / 2.0f) : RoundPopulated(box.x));
    dx -= settings.pivot.x * box.x;
    float dy =
        row == 0 ? 0.0f
                 : (row == 1 ? RoundPopulated((box.y - bounds.height) / 2.0f) : RoundPopulated(box.y - bounds.height));
    // With a box 100 high, text 40 high, the middle row and pivot 0.5, dy is 30 - 50 = -20, so
    // after the flip the text spans 20 down to -20.
    dy -= (1.0f - settings.pivot.y) * box.y;

    const int written = layout->m_VertexCount;
    for (int k = 0; k < written; ++k)
    {
        Vector3f& position = generator.vertices[k].position;
        position.x += dx;
        position.y = -(position.y + dy);
    }
    generator.characters.clear();
    for (size_t k = 0; k < layout->m_CursorPositions.size(); ++k)
    {
        const Vector2f& cursor = layout->m_CursorPositions[k];
        generator.characters.push_back(
            UICharInfo{Vector2f(cursor.x + dx, -(cursor.y + dy)), layout->m_AdvanceWidths[k]});
    }
    generator.lines.clear();
    for (const TextLineRecord& line : layout->m_Lines)
        generator.lines.push_back(UILineInfo{line.start, static_cast<int>(line.height)});
    generator.vertexCount = written;
    // Room was made for the UTF-8 length; what the layout did not count as written is cut off
    // here.
    generator.vertices.resize(static_cast<size_t>(written));
    generator.valid = true;
}
