/*
 * Turns a style, a rectangle and a GUIContent into quads and text in the GUI draw list. A draw
 * rounds the rectangle to pixels, picks one of the style's states by which backgrounds exist, then
 * appends the background first and the content after it. Sizes, fonts and cursor positions come
 * from the GUIStyleMeasure functions, tints from the colours and enabled flag in GUIState. The
 * clip rectangle is shared state set through SetGUIClipTextureRect: the background, content and
 * selection helpers set it before they append, and a helper that narrows it puts the visible
 * rectangle back when done.
 */
#include "Runtime/IMGUI/GUIStyleDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/IMGUI/GUIDrawList.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Drawing/GUIMaterials.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Halves go up, towards positive infinity: 2.5 gives 3 and -0.5 gives 0. std::round would send
// -0.5 to -1, so edges on either side of zero would round differently.
float NearestStylePixel(float value) { return std::floor(value + 0.5f); }

ColorRGBA32 Bytes(const ColorRGBAf& color) { return ColorRGBA32(color); }

// Takes the colour by value and halves its alpha while the GUI is disabled, so 0.8 becomes 0.4;
// the caller's colour stays as it was.
ColorRGBAf DisabledAlpha(ColorRGBAf color, const GUIState& state)
{
    if (!state.m_OnGUIState.enabled)
        color.a *= 0.5f;
    return color;
}

// Null means the state has no background: its ID is 0, or the object behind the ID is not a
// texture. PickState relies on this to tell which states can be shown.
Texture* StateBackground(const GUIStyleState& state)
{
    if (state.background.instanceID == 0)
        return nullptr;
    return dynamic_pptr_cast<Texture>(static_cast<Object*>(PPtr<Object>(state.background.instanceID)));
}

// Rectangles that do not overlap give a width or height of 0, never a negative one, so callers can
// test for an empty result with <= 0.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return Rectf(left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f));
}

// Takes no clip rectangle of its own; the caller must have set the wanted one through
// SetGUIClipTextureRect beforehand.
void DrawClipped(const Rectf& rect, Texture* texture, const GUITextureBorders& borders, const ColorRGBAf& color)
{
    AppendGUITextureQuad(rect, texture, borders, Bytes(color));
}

// One shared 1x1 white texture, made on first use, so that cursors, selections and underlines are
// plain quads coloured by their tint alone. It is held through a PPtr and looked up on each call,
// so it is made again if the lookup finds nothing.
Texture* WhiteTexture()
{
    static PPtr<Texture2D> s_White;
    if (Texture2D* existing = s_White)
        return existing;
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(Object::Produce(ClassID(Texture2D)));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(61);
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    if (!texture->InitTexture(1, 1, 4 /* RGBA32 */, 0, 1))
        return nullptr;
    texture->SetPixel(0, 0, 0, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    texture->UpdateImageData();
    // Stored after the pixel has been uploaded, so a failed InitTexture leaves s_White empty and
    // the next call tries again.
    s_White = texture;
    return texture;
}

// A generated text and the point its mesh's origin goes to.
struct PlacedText
{
    // A reference, not a copy: the generator's mesh must stay alive and unchanged until the
    // vertices have been written.
    const TextMeshData& data;
    Vector2f origin;
};

// Callback for AppendGUIText, with context pointing to a PlacedText. The count comes from the
// positions array, so the colours and UVs must be at least as long. Vertices are moved by the
// origin and flattened to z = 0.
void WritePlacedText(GUITextureVertex* target, int count, const void* context)
{
    const PlacedText& text = *static_cast<const PlacedText*>(context);
    const Vector3f* positions = text.data.positions.data();
    const ColorRGBA32* colors = text.data.colors.data();
    const Vector2f* uvs = text.data.uvs.data();
    const float x = text.origin.x, y = text.origin.y;
    for (int i = 0; i < count; ++i)
        target[i] = GUITextureVertex{positions[i].x + x, positions[i].y + y, 0.0f, colors[i], uvs[i].x, uvs[i].y};
}

// The generated text placed in the text rectangle, through the clipping text material.
void DrawText(const TextMeshGenerator& mesh, const Rectf& textRect)
{
    Font* font = mesh.GetFont();
    Kavri::Material* material = GetGUIClipTextMaterial();
    if (font == nullptr || material == nullptr || !IsGfxDevice())
        return;
    // Comes before font->m_Texture is read, so that the lookup below sees the font's texture
    // objects after their update.
    UpdateFontTextureObjects(*font);
    Texture* fontTexture = dynamic_pptr_cast<Texture>(static_cast<Object*>(font->m_Texture));
    if (fontTexture == nullptr)
    {
        // A font without a texture of its own can still supply one through the main texture of its
        // default material.
        Kavri::Material* fontMaterial =
            dynamic_pptr_cast<Kavri::Material>(static_cast<Object*>(font->m_DefaultMaterial));
        if (fontMaterial != nullptr)
            fontTexture = fontMaterial->GetTexture(Tintral::FastPropertyName("_MainTex"));
    }
    if (fontTexture == nullptr)
        return;
    const TextMeshData& data = mesh.GetMesh();
    if (data.subMeshes.empty() || data.positions.empty())
        return;
    // Passed by address to AppendGUIText, so the callback has to run before that call returns;
    // this object ends with the function.
    const PlacedText placed{
        data, GUIRectOffsetByKind(textRect, mesh.GetAnchor(), mesh.GetRect().height, mesh.IsPixelCorrect())};
    const std::vector<uint16_t>& indices = data.subMeshes[0];
    // The generated vertices go straight into the draw list, moved to the text's origin.
    AppendGUIText(&WritePlacedText, &placed, int(data.positions.size()), indices.data(), int(indices.size()),
                  *fontTexture, *material);
}

// Takes the rectangle already rounded by GetGUIStylePixelRect. The clip rectangle is set before
// the check for a missing texture, so it is the visible rectangle afterwards even if nothing was
// drawn.
void DrawBackground(GUIState& state, const GUIStyle& style, const Rectf& pixelRect, int stateIndex)
{
    SetGUIClipTextureRect(state.m_ClipState.GetVisibleRect());
    Texture* background = StateBackground(style.states[stateIndex]);
    if (background == nullptr)
        return;
    const RectOffset& overflow = style.offsets[3];
    const RectOffset& border = style.offsets[0];
    // Overflow enlarges the background beyond the control without moving the content. With x = 10,
    // width 100, left 2 and right 3, the quad starts at 8 and is 105 wide.
    const Rectf rect(pixelRect.x - float(overflow.left), pixelRect.y - float(overflow.top),
                     pixelRect.width + overflow.Horizontal(), pixelRect.height + overflow.Vertical());
    const ColorRGBAf tint = DisabledAlpha(state.m_OnGUIState.color * state.m_OnGUIState.backgroundColor, state);
    DrawClipped(rect, background, GUITextureBorders{border.left, border.right, border.top, border.bottom}, tint);
}

// Measures the text, lays it out together with the image, then draws the text before the image.
// Text is tinted by the state's text colour, the GUI colour and the content colour; the image
// leaves out the text colour.
void DrawContent(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int stateIndex)
{
    const ColorRGBAf textColor = DisabledAlpha(
        style.states[stateIndex].textColor * state.m_OnGUIState.color * state.m_OnGUIState.contentColor, state);
    TextMeshGenerator* mesh = GetGUIStyleTextMesh(style, rect, content, Bytes(textColor));
    const Vector2f textSize =
        mesh != nullptr ? Vector2f(mesh->GetRect().width, mesh->GetRect().height) : Vector2f(0.0f, 0.0f);
    const Vector2f imageSize = GetGUIContentImageSize(style, content);
    const Rectf contentRect = GetGUIStyleContentRect(style, rect);
    const GUIContentLayout layout =
        LayoutGUIContent(contentRect, imageSize, textSize, style.imagePosition, style.alignment, style.contentOffset);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    bool clipped = false;
    // Clipping to the padding box is needed just when the content is larger than that box. Content
    // that fits is cut by the visible rectangle alone.
    if (style.textClipping != 0 &&
        (layout.contentSize.x > contentRect.width || layout.contentSize.y > contentRect.height))
    {
        // The clip window moves with the content offset and the style's clip offset, then is
        // limited to the visible rectangle so that it cannot reach outside the surrounding clip.
        const Vector2f shift = style.contentOffset + style.clipOffset;
        const Rectf cut = Intersect(
            Rectf(contentRect.x + shift.x, contentRect.y + shift.y, contentRect.width, contentRect.height), visible);
        // Nothing would show, neither text nor image. The narrowed clip has not been set yet, so
        // there is nothing to restore.
        if (cut.width <= 0.0f || cut.height <= 0.0f)
            return;
        SetGUIClipTextureRect(cut);
        clipped = true;
    }
    else
        SetGUIClipTextureRect(visible);
    // LayoutGUIContent leaves a rectangle at zero size when its part is absent, so a height of 0
    // means there is nothing to draw.
    if (layout.textRect.height != 0.0f && mesh != nullptr)
        DrawText(*mesh, layout.textRect);
    if (layout.imageRect.height != 0.0f)
    {
        const ColorRGBAf tint = DisabledAlpha(state.m_OnGUIState.color * state.m_OnGUIState.contentColor, state);
        DrawClipped(layout.imageRect, GetGUIContentImage(content), GUITextureBorders(), tint);
    }
    if (clipped)
        SetGUIClipTextureRect(visible);
}

// Reduces the eight states to whether each has a background, then applies the selection rules.
// Since the active state also requires hover there, turning hoverAllowed off suppresses both the
// hover and the active look.
int PickState(GUIState& state, const GUIStyle& style, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    bool usable[GUIStyle::kStateCount];
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        usable[i] = StateBackground(style.states[i]) != nullptr;
    return PickGUIStyleState(usable, state.m_OnGUIState.enabled, isHover && state.m_Eternal->hoverAllowed, isActive, on,
                             hasKeyboardFocus);
}

// The composition underline and the cursor or selection of a focused text field.
void DrawSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int first,
                   int last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    SetGUIClipTextureRect(visible);
    Rectf area = GetGUIStyleContentRect(style, rect);
    // Here the area is narrowed whenever the style clips, even if the text fits, unlike in
    // DrawContent. The narrowed area also supplies the left and right edges of a selection over
    // several lines.
    if (style.textClipping != 0)
    {
        const Vector2f shift = style.contentOffset + style.clipOffset;
        area = Intersect(Rectf(area.x + shift.x, area.y + shift.y, area.width, area.height), visible);
        SetGUIClipTextureRect(area);
    }
    const float lineHeight = GetGUIStyleLineHeight(style);
    Texture* white = WhiteTexture();
    // GetGUIStyleCursorPixelPosition adds the clip offset; it is taken out again so that the
    // position carries the content offset alone.
    const Vector2f a = GetGUIStyleCursorPixelPosition(state, style, rect, content, first) - style.clipOffset;
    const Vector2f b = GetGUIStyleCursorPixelPosition(state, style, rect, content, last) - style.clipOffset;
    const ColorRGBAf cursor = cursorColor * state.m_OnGUIState.color;
    const ColorRGBAf selection = selectionColor * state.m_OnGUIState.color;
    if (first == last)
    {
        float x = a.x;
        // A cursor after the last character can land on the right edge and fall outside the
        // control. With x = 10 and width 100, a cursor at 110 moves to 109 and its one-pixel bar
        // stays inside.
        if (last == int(content.text.size()) && x >= rect.x + rect.width)
            x -= 1.0f;
        DrawClipped(Rectf(x, a.y, 1.0f, lineHeight), white, GUITextureBorders(), cursor);
    }
    else
    {
        // Puts the two ends in reading order, upper line first and then left to right, because a
        // selection may have been made backwards.
        const Vector2f& p1 = a.y < b.y || (a.y == b.y && a.x <= b.x) ? a : b;
        const Vector2f& p2 = &p1 == &a ? b : a;
        if (p1.y == p2.y)
            DrawClipped(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, lineHeight), white, GUITextureBorders(), selection);
        else
        {
            // A selection over several lines is a strip from its start to the right edge, a
            // full-width block for the lines between, and a strip up to its end. With line height
            // 16, p1.y = 0 and p2.y = 48, the block starts at 16 and is 32 high, covering two
            // lines; for neighbouring lines its height is 0.
            const float right = area.x + area.width;
            DrawClipped(Rectf(p1.x, p1.y, right - p1.x, lineHeight), white, GUITextureBorders(), selection);
            DrawClipped(Rectf(area.x, p1.y + lineHeight, area.width, p2.y - p1.y - lineHeight), white,
                        GUITextureBorders(), selection);
            // An end at the very start of a line selects nothing on that line, so it gets no
            // strip.
            if (p2.x != area.x)
                DrawClipped(Rectf(area.x, p2.y, p2.x - area.x + 1.0f, lineHeight), white, GUITextureBorders(),
                            selection);
        }
    }
    SetGUIClipTextureRect(visible);
}
} // namespace

// Later rules override earlier ones: hover, then keyboard focus, then active. The result is an
// index from 0 to 7, and it falls back to 0 even when state 0 has no background, so callers can
// index the style's states without a check.
int PickGUIStyleState(const bool usable[GUIStyle::kStateCount], bool enabled, bool isHover, bool isActive, bool on,
                      bool hasKeyboardFocus)
{
    // The on states lie four places after their off counterparts, so the same + 1, + 2 and + 3
    // serve both halves.
    const int offset = on ? 4 : 0;
    int chosen = -1;
    if (isHover && usable[offset + 1])
        chosen = offset + 1;
    // Focus without a focused background borrows the hover background, even when the mouse is
    // elsewhere.
    if (hasKeyboardFocus)
    {
        if (usable[offset + 3])
            chosen = offset + 3;
        else if (usable[offset + 1])
            chosen = offset + 1;
    }
    if (isActive && isHover && usable[offset + 2])
        chosen = offset + 2;
    if (!on)
    {
        if (!enabled)
            chosen = 0;
        return chosen >= 0 && usable[chosen] ? chosen : 0;
    }
    // A disabled or otherwise unmatched on control shows state 4. If that has no background
    // either, it shows state 0, so a style with just a normal background still draws when on.
    if (!(chosen >= 0 && usable[chosen] && enabled))
        chosen = 4;
    return usable[chosen] ? chosen : 0;
}

// Scales the image down to fit, works out the size of image and text together, aligns that block
// in the rectangle c, then places the parts inside it. Parts with no width keep a zero rectangle.
GUIContentLayout LayoutGUIContent(const Rectf& c, Vector2f image, Vector2f text, int imagePosition, int alignment,
                                  const Vector2f& offset)
{
    GUIContentLayout layout;
    if (image.x > 0.0f)
    {
        // The image may shrink but never grows, and beside or above text it gets just the room the
        // text leaves. For c of 100x20, an image of 40x40 and text 50 wide placed side by side,
        // the scale is min(20/40, 50/40) = 0.5 and the image becomes 20x20.
        float scale = 1.0f;
        switch (imagePosition)
        {
            case 0: scale = std::clamp(std::min(c.height / image.y, (c.width - text.x) / image.x), 0.0f, 1.0f); break;
            case 1: scale = std::clamp(std::min(c.width / image.x, (c.height - text.y) / image.y), 0.0f, 1.0f); break;
            case 2: scale = std::min({c.height / image.y, c.width / image.x, 1.0f}); break;
            default: break;
        }
        image = Vector2f(NearestStylePixel(scale * image.x), NearestStylePixel(scale * image.y));
    }
    Vector2f size(0.0f, 0.0f);
    switch (imagePosition)
    {
        case 0: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
        case 1: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
        case 2: size = image; break;
        case 3: size = text; break;
        default: break;
    }
    layout.contentSize = size;
    // Shares of the free space put before the block, row by row from upper left to lower right. An
    // alignment outside 0 to 8 counts as upper left.
    static const float kFactors[9][2] = {{0, 0},    {0.5f, 0}, {1, 0},    {0, 0.5f}, {0.5f, 0.5f},
                                         {1, 0.5f}, {0, 1},    {0.5f, 1}, {1, 1}};
    const float fx = alignment >= 0 && alignment < 9 ? kFactors[alignment][0] : 0.0f;
    const float fy = alignment >= 0 && alignment < 9 ? kFactors[alignment][1] : 0.0f;
    // Content larger than c makes the free space negative: a centred block then sticks out on both
    // sides, a right-aligned one on the left. With c.x = 10, width 100, a block 70 wide and factor
    // 0.5, ox is 25.
    const float ox = NearestStylePixel((c.width - size.x) * fx + c.x + offset.x);
    const float oy = NearestStylePixel((c.height - size.y) * fy + c.y + offset.y);
    switch (imagePosition)
    {
        case 0:
            if (image.x > 0.0f)
                layout.imageRect = Rectf(ox, (size.y - image.y) * 0.5f + oy, image.x, image.y);
            // Text beside an image starts one pixel after it; that pixel is not part of
            // contentSize. An image 20 wide at 25 puts the text at 46.
            if (text.x > 0.0f)
                layout.textRect =
                    Rectf(image.x > 0.0f ? ox + image.x + 1.0f : ox, (size.y - text.y) * 0.5f + oy, text.x, text.y);
            break;
        case 1:
            if (image.x > 0.0f)
                layout.imageRect = Rectf(NearestStylePixel((size.x - image.x) * 0.5f + ox), oy, image.x, image.y);
            if (text.x > 0.0f)
                layout.textRect = Rectf(NearestStylePixel((size.x - text.x) * 0.5f + ox), oy + image.y, text.x, text.y);
            break;
        case 2:
            if (image.x > 0.0f)
                layout.imageRect = Rectf(NearestStylePixel((size.x - image.x) * 0.5f + ox), oy, image.x, image.y);
            break;
        case 3:
            if (text.x > 0.0f)
                layout.textRect = Rectf(ox, oy, text.x, text.y);
            break;
        default: break;
    }
    return layout;
}

// Reads the anchor as a 3x3 grid, column = anchor % 3 and row = anchor / 3. The text width plays
// no part in x, so the mesh must already be laid out around its left, centre or right origin. For
// y, a middle row with r.y = 10, height 30 and text height 20 gives 15.
Vector2f GUIRectOffsetByKind(const Rectf& r, int anchor, float textHeight, bool pixelCorrect)
{
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const int column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.x + r.width;
    float y = row == 0 ? r.y : row == 1 ? (r.y + r.height + r.y - textHeight) * 0.5f : r.y + r.height - textHeight;
    if (pixelCorrect)
    {
        x = NearestStylePixel(x);
        y = NearestStylePixel(y);
    }
    return Vector2f(x, y);
}

// Rounds the edges rather than the size, so controls that share an edge still meet without a gap.
// With x = 10.4 and width 20.3 the edges go to 10 and 31, giving a width of 21. A fixed size of 0
// means the style does not fix it.
Rectf GetGUIStylePixelRect(const GUIStyle& style, const Rectf& rect)
{
    const float width = style.fixedWidth != 0.0f ? style.fixedWidth : rect.width;
    const float height = style.fixedHeight != 0.0f ? style.fixedHeight : rect.height;
    const float x = NearestStylePixel(rect.x), y = NearestStylePixel(rect.y);
    return Rectf(x, y, NearestStylePixel(rect.x + width) - x, NearestStylePixel(rect.y + height) - y);
}

void DrawGUIStyle(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool isHover,
                  bool isActive, bool on, bool hasKeyboardFocus)
{
    const Rectf pixelRect = GetGUIStylePixelRect(style, rect);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Skips controls wholly above or below the visible rectangle before any text is generated,
    // which matters in long scrolled lists. Horizontal position is not tested.
    if (pixelRect.y + pixelRect.height < visible.y || pixelRect.y > visible.y + visible.height)
        return;
    const int stateIndex = PickState(state, style, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, style, pixelRect, stateIndex);
    DrawContent(state, style, pixelRect, content, stateIndex);
}

// Derives the flags for DrawGUIStyle from the mouse, the hot control and the keyboard control,
// then reports the tooltips. The mouse is tested against the rectangle as given, before rounding.
void DrawGUIStyleWithControlID(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                               int controlID, bool on)
{
    const int hot = state.m_Eternal->hotControl;
    const Vector2f& mouse = state.GetEvent().m_MousePosition;
    const bool inRect = rect.Contains(mouse.x, mouse.y);
    const bool mouseOver = inRect && state.m_ClipState.GetEnabled();
    bool isHover = false;
    if (mouseOver)
    {
        state.m_MouseUsed = true;
        // While another control is hot, for example during a drag, this one shows no hover
        // although the mouse is over it.
        isHover = hot == controlID || hot == 0;
    }
    const bool enabled = state.m_OnGUIState.enabled;
    const bool isActive = hot == controlID && enabled && inRect;
    const bool focus = state.m_KeyboardControl == controlID && enabled && state.m_OnGUIState.showKeyboardFocus;
    DrawGUIStyle(state, style, rect, content, isHover, isActive, on, focus);
    if (!content.tooltip.empty())
    {
        // A hot control keeps its tooltip even after the mouse has left its rectangle.
        if (mouseOver || isActive || hot == controlID)
            state.SetMouseTooltip(std::u16string(content.tooltip));
        if (focus)
            state.SetKeyboardTooltip(std::u16string(content.tooltip));
    }
}

// Draws just the one-pixel cursor at a character index. It uses rect as given, without rounding,
// and the clip rectangle that is already in force.
void DrawGUIStyleCursor(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content, int index,
                        const ColorRGBAf& cursorColor)
{
    if (!state.m_OnGUIState.enabled)
        return;
    const Vector2f position = GetGUIStyleCursorPixelPosition(state, style, rect, content, index) - style.clipOffset;
    DrawClipped(Rectf(position.x, position.y, 1.0f, GetGUIStyleLineHeight(style)), WhiteTexture(), GUITextureBorders(),
                cursorColor * state.m_OnGUIState.color);
}

// Draws the background, then the selection or cursor, then the content, so the glyphs stay
// readable on top of the selection colour. Without focus, or while the GUI is disabled, the middle
// step is left out.
void DrawGUIStyleWithTextSelection(GUIState& state, const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                   bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                   bool drawSelectionAsComposition, int firstSelected, int lastSelected,
                                   const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    const Rectf pixelRect = GetGUIStylePixelRect(style, rect);
    const int stateIndex = PickState(state, style, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, style, pixelRect, stateIndex);
    if (hasKeyboardFocus && state.m_OnGUIState.enabled)
    {
        if (drawSelectionAsComposition)
        {
            // The composition underline under the text being composed, line by line.
            const float lineHeight = GetGUIStyleLineHeight(style);
            // The underline is 3% of the line height but at least one pixel, and ends at 95% of
            // the line. A 20-pixel line gives a thickness of 1 and an offset of 18.
            const float thickness = std::max(lineHeight * 0.03f, 1.0f);
            const float inLine = lineHeight * 0.95f - thickness;
            const ColorRGBAf color = DisabledAlpha(
                style.states[stateIndex].textColor * state.m_OnGUIState.color * state.m_OnGUIState.contentColor, state);
            const Rectf area = GetGUIStyleContentRect(style, pixelRect);
            Vector2f start = GetGUIStyleCursorPixelPosition(state, style, pixelRect, content, firstSelected);
            const Vector2f end = GetGUIStyleCursorPixelPosition(state, style, pixelRect, content, lastSelected);
            // Runs while the start is on a line above the end; the 0.01 absorbs rounding
            // differences in y. A line height of 0 would never advance the start, so the guard
            // ends the loop.
            for (int guard = 0; end.y - 0.01f > start.y && guard < 10000; ++guard)
            {
                DrawClipped(Rectf(start.x, start.y + inLine, area.x + area.width - start.x + 1.0f, thickness),
                            WhiteTexture(), GUITextureBorders(), color);
                start = Vector2f(area.x, start.y + std::ceil(lineHeight));
            }
            DrawClipped(Rectf(start.x, start.y + inLine, end.x - start.x + 1.0f, thickness), WhiteTexture(),
                        GUITextureBorders(), color);
            // Collapses the range so that DrawSelection shows a cursor at the end of the
            // composition instead of a selection.
            firstSelected = lastSelected;
        }
        DrawSelection(state, style, pixelRect, content, firstSelected, lastSelected, cursorColor, selectionColor);
    }
    DrawContent(state, style, pixelRect, content, stateIndex);
}
