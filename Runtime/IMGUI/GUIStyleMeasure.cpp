/*
 * Measures styled content and maps between character indices and pixel positions. Most of the work
 * runs through GetGUIStyleTextMesh, which finds a font, derives the wrap width from the padding
 * box and asks TextMeshGenerator for the text; the size and cursor functions read their answers
 * from that mesh. The drawing code calls the same function, so what is measured and what is drawn
 * agree as long as both get the same rectangle. The one state kept here is the default GUI font,
 * used by styles without a usable font.
 */
#include "Runtime/IMGUI/GUIStyleMeasure.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture.h"

namespace
{
PPtr<Font> s_GUIDefaultFont;
const float kTabSize = 16.0f;
const int kLineAlignmentFromStyle = 3;

float RoundToNearest(float value) { return std::floor(value + 0.5f); }

ColorRGBA32 ToBytes(const ColorRGBAf& color) { return ColorRGBA32(color); }
} // namespace

// Null clears the setting, and styles without a font then go on to GetDefaultFont.
void SetGUIDefaultFont(Font* font) { s_GUIDefaultFont = font; }

// Tries the style's own font, then the default GUI font, then the built-in one. If none is found
// it logs an error and returns null, which callers must handle.
Font* GetGUIStyleFont(const GUIStyle& style)
{
    if (Font* font = dynamic_pptr_cast<Font>(static_cast<Object*>(PPtr<Object>(style.font.instanceID))))
        return font;
    if (Font* font = s_GUIDefaultFont)
        return font;
    if (Font* font = GetDefaultFont())
        return font;
    ErrorString("Couldn't load default font or font material!");
    return nullptr;
}

float GetGUIStyleLineHeight(const GUIStyle& style)
{
    const Font* font = GetGUIStyleFont(style);
    if (font == nullptr)
        return 0.0f;
    float height = font->m_LineSpacing;
    // A style size of 0 means the font's own size. Otherwise the spacing scales with it: spacing
    // 18 at font size 16 becomes 36 at style size 32. The test of m_FontSize avoids a division by
    // zero.
    if (style.fontSize != 0 && font->m_FontSize != 0)
        height *= float(style.fontSize) / float(font->m_FontSize);
    return height;
}

// Removes the padding from each side. The result is not clamped: a width of 10 with padding 6 on
// both sides gives -2.
Rectf GetGUIStyleContentRect(const GUIStyle& style, const Rectf& rect)
{
    const RectOffset& padding = style.offsets[2];
    return Rectf(rect.x + float(padding.left), rect.y + float(padding.top), rect.width - padding.Horizontal(),
                 rect.height - padding.Vertical());
}

Texture* GetGUIContentImage(const GUIContent& content)
{
    if (content.image == 0)
        return nullptr;
    return dynamic_pptr_cast<Texture>(static_cast<Object*>(PPtr<Object>(content.image)));
}

Vector2f GetGUIContentImageSize(const GUIStyle& style, const GUIContent& content)
{
    // Reports no size even if an image is set, so text-only styles reserve no room for it.
    if (style.imagePosition == kTextOnly)
        return Vector2f(0.0f, 0.0f);
    const Texture* image = GetGUIContentImage(content);
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()))
                            : Vector2f(0.0f, 0.0f);
}

// Uses the normal state's text colour with the same tint and disabled alpha as DrawContent, so
// measuring and drawing in that state request the text with the same colour.
ColorRGBA32 GetGUIStyleMeasureColor(const GUIState& state, const GUIStyle& style)
{
    ColorRGBAf color = style.states[0].textColor * state.m_OnGUIState.color * state.m_OnGUIState.contentColor;
    if (!state.m_OnGUIState.enabled)
        color.a *= 0.5f;
    return ToBytes(color);
}

// Null means there is no text to show or no font; the size functions count that as zero size. No
// caller here deletes the result.
TextMeshGenerator* GetGUIStyleTextMesh(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                       ColorRGBA32 color)
{
    if (style.imagePosition == kImageOnly || !content.HasText())
        return nullptr;
    Font* font = GetGUIStyleFont(style);
    if (font == nullptr)
        return nullptr;
    // A width of 0 stands for no wrapping.
    float wrapWidth = 0.0f;
    if (style.wordWrap)
    {
        const Rectf contentRect = GetGUIStyleContentRect(style, rect);
        wrapWidth = contentRect.width;
        const Vector2f image = GetGUIContentImageSize(style, content);
        if (style.imagePosition == kImageLeft && image.x > 0.0f && image.y > 0.0f)
        {
            // Text beside an image wraps in what the scaled image leaves. For a 100x20 padding box
            // and a 40x40 image the scale is 0.5, so 80 remains. The text's width cannot enter the
            // scale here, as it depends on this wrap width.
            const float scale =
                std::clamp(std::min(contentRect.width / image.x, contentRect.height / image.y), 0.0f, 1.0f);
            wrapWidth -= RoundToNearest(image.x * scale);
        }
    }
    return TextMeshGenerator::Get(std::u16string(content.text), font, style.alignment, kLineAlignmentFromStyle,
                                  wrapWidth, kTabSize, 1.0f, style.richText, true, color, style.fontSize,
                                  style.fontStyle);
}

// Natural size of the content plus padding. Two fixed dimensions settle the answer before any text
// is generated.
Vector2f CalcGUIStyleSize(const GUIState& state, const GUIStyle& style, const GUIContent& content)
{
    if (style.fixedWidth != 0.0f && style.fixedHeight != 0.0f)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    Vector2f text(0.0f, 0.0f);
    if (const TextMeshGenerator* mesh =
            GetGUIStyleTextMesh(style, Rectf(0.0f, 0.0f, 0.0f, 0.0f), content, GetGUIStyleMeasureColor(state, style)))
        text = Vector2f(mesh->GetRect().width, mesh->GetRect().height);
    const Vector2f image = GetGUIContentImageSize(style, content);
    Vector2f size;
    switch (style.imagePosition)
    {
        case kImageLeft: size = Vector2f(image.x + text.x, std::max(image.y, text.y)); break;
        case kImageAbove: size = Vector2f(std::max(image.x, text.x), image.y + text.y); break;
        case kImageOnly: size = image; break;
        default: size = text; break;
    }
    // Empty content still gets the height of one line, so an empty text field does not collapse to
    // its padding.
    if (!content.HasText() && content.image == 0 && style.imagePosition != kImageOnly)
        size.y = GetGUIStyleLineHeight(style);
    const RectOffset& padding = style.offsets[2];
    size.x += padding.Horizontal();
    size.y += padding.Vertical();
    // Fixed sizes replace the sum after padding was added, so they already include it: text 50
    // wide with padding 4 + 4 gives 58, but a fixed width of 80 gives 80.
    if (style.fixedWidth != 0.0f)
        size.x = style.fixedWidth;
    if (style.fixedHeight != 0.0f)
        size.y = style.fixedHeight;
    return size;
}

float CalcGUIStyleHeight(const GUIState& state, const GUIStyle& style, const GUIContent& content, float width)
{
    if (style.fixedHeight != 0.0f)
        return style.fixedHeight;
    const Vector2f image = GetGUIContentImageSize(style, content);
    float textHeight = 0.0f;
    if (const TextMeshGenerator* mesh = GetGUIStyleTextMesh(style, Rectf(0.0f, 0.0f, width, 1000.0f), content,
                                                            GetGUIStyleMeasureColor(state, style)))
        textHeight = mesh->GetRect().height;
    float height;
    switch (style.imagePosition)
    {
        case kImageLeft: height = std::max(image.y, textHeight); break;
        case kImageAbove: height = image.y + textHeight; break;
        case kImageOnly: height = image.y; break;
        default: height = textHeight; break;
    }
    return height + style.offsets[2].Vertical();
}

// Gives a layout the range of widths it may choose from. The two differ just for word-wrapped
// text, whose minimum is capped at 32. Text 200 wide beside an image 16 wide with padding 8 in
// total gives 56 and 224.
void CalcGUIStyleMinMaxWidth(const GUIState& state, const GUIStyle& style, const GUIContent& content, float& minWidth,
                             float& maxWidth)
{
    if (style.fixedWidth != 0.0f)
    {
        minWidth = maxWidth = style.fixedWidth;
        return;
    }
    float textWidth = 0.0f;
    if (style.imagePosition != kImageOnly && content.HasText())
    {
        if (Font* font = GetGUIStyleFont(style))
        {
            // Without wrapping; the style's size and style count only with a font of its own.
            const bool ownFont = style.font.instanceID != 0;
            TextMeshGenerator* mesh = TextMeshGenerator::Get(
                std::u16string(content.text), font, style.alignment, kLineAlignmentFromStyle, 0.0f, kTabSize, 1.0f,
                style.richText, true, GetGUIStyleMeasureColor(state, style), ownFont ? style.fontSize : 0,
                ownFont ? style.fontStyle : 0);
            textWidth = mesh->GetRect().width;
        }
    }
    minWidth = maxWidth = textWidth;
    if (style.wordWrap)
        minWidth = std::min(textWidth, 32.0f);
    const Vector2f image = GetGUIContentImageSize(style, content);
    if (image.x > 0.0f)
    {
        switch (style.imagePosition)
        {
            case kImageLeft:
                minWidth += image.x;
                maxWidth += image.x;
                break;
            case kImageAbove:
                minWidth = std::max(minWidth, image.x);
                maxWidth = std::max(maxWidth, image.x);
                break;
            case kImageOnly: minWidth = maxWidth = image.x; break;
            default: break;
        }
    }
    const float padding = style.offsets[2].Horizontal();
    minWidth += padding;
    maxWidth += padding;
}

// Both style offsets are included, so callers that want the position without the clip offset
// subtract it. Pass the rectangle used for drawing, because wrapping depends on its width. Without
// a mesh the result is (0, 0), not the corner of the rectangle.
Vector2f GetGUIStyleCursorPixelPosition(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                        const GUIContent& content, int index)
{
    TextMeshGenerator* mesh = GetGUIStyleTextMesh(style, rect, content, GetGUIStyleMeasureColor(state, style));
    if (mesh == nullptr)
        return Vector2f(0.0f, 0.0f);
    return mesh->GetCursorPosition(GetGUIStyleContentRect(style, rect), index) + style.contentOffset + style.clipOffset;
}

// The reverse of GetGUIStyleCursorPixelPosition: it takes both offsets off the point before asking
// the mesh. Without text or a font the index is 0.
int GetGUIStyleCursorStringIndex(const GUIState& state, const GUIStyle& style, const Rectf& rect,
                                 const GUIContent& content, const Vector2f& point)
{
    TextMeshGenerator* mesh = GetGUIStyleTextMesh(style, rect, content, GetGUIStyleMeasureColor(state, style));
    if (mesh == nullptr)
        return 0;
    return mesh->GetCursorIndexAtPosition(GetGUIStyleContentRect(style, rect),
                                          point - style.contentOffset - style.clipOffset);
}

// Takes the outer width and subtracts the horizontal padding before counting. Without a font
// nothing fits, so the result is 0.
int GetGUIStyleCharactersThatFit(const GUIStyle& style, const std::u16string& text, float width)
{
    Font* font = GetGUIStyleFont(style);
    if (font == nullptr)
        return 0;
    return font->GetCharacterCountThatFits(text.data(), int(text.size()),
                                           width - float(style.offsets[2].left) - float(style.offsets[2].right),
                                           style.fontSize, style.fontStyle);
}
