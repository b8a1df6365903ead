/*
 * Draws the small textures of the player's fallback GUI skin in memory, describes the skin's
 * styles, and writes both into a resources file together with the script object that gives the
 * skin its class. The texture list is built once and shared: the writer stores its entries under
 * their identifiers, and the styles look up the same identifiers by name, so a background always
 * refers to an object from that list. Styles start from common defaults, then receive backgrounds,
 * offsets and a few single settings. The script object's identifier is registered as a script type
 * before the skin is added, because the skin is stored with the resulting index.
 */
#include "Tools/GameBuilder/BuiltinGUISkin.h"
#include <algorithm>
#include <initializer_list>
#include <utility>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/ScriptValueWriter.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr uint32_t kSkinInnerField = kMetaInnerField;
constexpr uint32_t kSkinScriptFieldFlags = 0x10;

// Straight 8-bit colour; the members stand in the byte order of an RGBA32 texel, and the drawing
// loops copy them in that order.
struct SkinRgba
{
    uint8_t r, g, b, a;
};

// A framed panel: a two-texel frame around a fill; styles nine-slice it with a border of 2, so
// the frame keeps its width and colour at any size.
BuiltinSkinTexture SkinPanel(const char* name, int64_t id, int width, int height, SkinRgba frame, SkinRgba fill)
{
    BuiltinSkinTexture texture;
    texture.name = name;
    texture.localIdentifier = id;
    texture.width = width;
    texture.height = height;
    // Four bytes a texel, so an 8 x 8 panel takes 256 bytes.
    texture.pixels.resize(size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // In an 8 x 8 panel columns and rows 0, 1, 6 and 7 are frame, which leaves a 4 x 4
            // fill in the middle. A side of 4 texels or fewer would leave no fill at all.
            const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const SkinRgba c = edge ? frame : fill;
            uint8_t* p = &texture.pixels[size_t((y * width + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return texture;
}

// A check box: a 14-texel framed square at the top left of a 15 x 15 texture whose last column
// and bottom row are clear, so that a style with border (14, 0, 14, 0) draws the box once at its
// rectangle's top left and nothing under the label. `mark`: the on states' inner square.
BuiltinSkinTexture SkinCheckBox(const char* name, int64_t id, SkinRgba frame, SkinRgba fill, bool mark)
{
    constexpr int kSize = 15, kBox = 14;
    BuiltinSkinTexture texture;
    texture.name = name;
    texture.localIdentifier = id;
    texture.width = texture.height = kSize;
    // Zeroing everything first is what makes the last column and the bottom row clear, since the
    // loops below visit only the 14 x 14 box.
    texture.pixels.assign(size_t(kSize * kSize * 4), 0);
    for (int top = 0; top < kBox; ++top)
        for (int x = 0; x < kBox; ++x)
        {
            const bool edge = x < 2 || top < 2 || x >= kBox - 2 || top >= kBox - 2;
            // The mark covers 4 to 9 both ways, a 6 x 6 square, so a ring of fill two texels wide
            // stays between it and the frame.
            const bool inner = mark && x >= 4 && x < kBox - 4 && top >= 4 && top < kBox - 4;
            const SkinRgba c = edge ? frame : inner ? SkinRgba{230, 230, 230, 255} : fill;
            // For example, top 0 goes to row 14 and top 13 to row 1; row 0, the bottom one, is
            // never written.
            const int row = kSize - 1 - top; // rows are stored bottom first
            uint8_t* p = &texture.pixels[size_t((row * kSize + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return texture;
}

// Names must carry the "GameSkin/" prefix, which the lookup by short name adds before comparing,
// and identifiers must differ, since each becomes an object of the same file. The list's order is
// the order of writing, not that of the identifiers.
std::vector<BuiltinSkinTexture> MakeSkinTextures()
{
    const SkinRgba frame{150, 150, 150, 255}, bright{210, 210, 210, 255}, accent{120, 170, 230, 255};
    return {
        SkinPanel("GameSkin/box.png", 11001, 8, 8, SkinRgba{100, 100, 100, 230}, SkinRgba{40, 40, 40, 200}),
        SkinPanel("GameSkin/button active.png", 11002, 8, 8, bright, SkinRgba{45, 45, 45, 255}),
        SkinPanel("GameSkin/button hover.png", 11003, 8, 8, bright, SkinRgba{90, 90, 90, 255}),
        SkinPanel("GameSkin/button on hover.png", 11004, 8, 8, accent, SkinRgba{90, 90, 90, 255}),
        SkinPanel("GameSkin/button on.png", 11005, 8, 8, accent, SkinRgba{70, 70, 70, 255}),
        SkinPanel("GameSkin/button.png", 11006, 8, 8, frame, SkinRgba{70, 70, 70, 255}),
        SkinCheckBox("GameSkin/toggle active.png", 11013, bright, SkinRgba{45, 45, 45, 255}, false),
        SkinCheckBox("GameSkin/toggle hover.png", 11014, bright, SkinRgba{70, 70, 70, 255}, false),
        SkinCheckBox("GameSkin/toggle on hover.png", 11015, bright, SkinRgba{70, 70, 70, 255}, true),
        SkinCheckBox("GameSkin/toggle on.png", 11016, frame, SkinRgba{50, 50, 50, 255}, true),
        SkinCheckBox("GameSkin/toggle on active.png", 11017, bright, SkinRgba{45, 45, 45, 255}, true),
        SkinCheckBox("GameSkin/toggle.png", 11018, frame, SkinRgba{50, 50, 50, 255}, false),
        SkinPanel("GameSkin/window on.png", 11022, 8, 8, accent, SkinRgba{35, 35, 35, 245}),
        SkinPanel("GameSkin/window.png", 11023, 8, 8, frame, SkinRgba{35, 35, 35, 245}),
        SkinPanel("GameSkin/textfield.png", 11024, 8, 8, SkinRgba{110, 110, 110, 255}, SkinRgba{20, 20, 20, 255}),
        SkinPanel("GameSkin/textfield hover.png", 11026, 8, 8, SkinRgba{150, 150, 150, 255}, SkinRgba{20, 20, 20, 255}),
        SkinPanel("GameSkin/textfield on.png", 11025, 8, 8, accent, SkinRgba{20, 20, 20, 255}),
        SkinPanel("GameSkin/horizontal scrollbar.png", 11008, 8, 8, SkinRgba{60, 60, 60, 255},
                  SkinRgba{30, 30, 30, 230}),
        SkinPanel("GameSkin/horizontal scrollbar thumb.png", 11007, 8, 8, frame, SkinRgba{90, 90, 90, 255}),
        SkinPanel("GameSkin/vertical scrollbar.png", 11020, 8, 8, SkinRgba{60, 60, 60, 255}, SkinRgba{30, 30, 30, 230}),
        SkinPanel("GameSkin/vertical scrollbar thumb.png", 11019, 8, 8, frame, SkinRgba{90, 90, 90, 255}),
    };
}

// Finds a texture by its name without the "GameSkin/" prefix, comparing exactly, case included. A
// name that is not in the list gives 0 and no error, so a renamed texture has to be renamed in the
// styles too.
int64_t SkinTextureID(const char* name)
{
    for (const BuiltinSkinTexture& texture : BuiltinSkinTextures())
        if (texture.name == std::string("GameSkin/") + name)
            return texture.localIdentifier;
    return 0;
}

// The values index a style's backgrounds and text colours, so their order is part of the stored
// layout. Each "on" state lies four after its plain counterpart: kSkinHover is 1, kSkinOnHover 5.
enum SkinState
{
    kSkinNormal,
    kSkinHover,
    kSkinActive,
    kSkinFocused,
    kSkinOnNormal,
    kSkinOnHover,
    kSkinOnActive,
    kSkinOnFocused
};

// A style's own values and the identifiers of the assets it refers to, held side by side because
// WriteGUIStyle takes them as separate arguments.
struct SkinStyle
{
    ScriptStyleValue style;
    StyleAssetIDs assets;
};

// Sets red, green and blue of the text colour to one grey for all states; the fourth component and
// every other setting keep the defaults of ScriptStyleValue.
SkinStyle MakeSkinStyle(const char* name, float grey)
{
    SkinStyle out;
    out.style.name = name;
    for (auto& colour : out.style.textColors)
        std::fill(colour, colour + 3, grey);
    return out;
}

// `which` is a SkinOffset. The edges run left, right, top, bottom rather than clockwise: 14, 0,
// 14, 0 means 14 at the left and 14 at the top.
void SetSkinOffsets(SkinStyle& style, int which, int left, int right, int top, int bottom)
{
    int32_t* edges = style.style.offsets[which];
    edges[0] = left, edges[1] = right, edges[2] = top, edges[3] = bottom;
}

// States left out of the list keep whatever background they had, which for a new style is the
// default of StyleAssetIDs.
void SetSkinBackground(SkinStyle& style, std::initializer_list<SkinState> states, const char* texture)
{
    for (SkinState state : states)
        style.assets.backgrounds[state] = SkinTextureID(texture);
}

// Rows of a style's offsets array; as with the states, the order is part of the layout.
enum SkinOffset
{
    kSkinBorder,
    kSkinMargin,
    kSkinPadding,
    kSkinOverflow
};

// The styles in the order of the skin's fields.
std::vector<std::pair<const char*, SkinStyle>> MakeSkinStyles()
{
    SkinStyle box = MakeSkinStyle("box", 0.9f);
    SetSkinBackground(box, {kSkinNormal, kSkinOnNormal}, "box.png");
    SetSkinOffsets(box, kSkinBorder, 2, 2, 2, 2);
    SetSkinOffsets(box, kSkinMargin, 4, 4, 4, 4);
    SetSkinOffsets(box, kSkinPadding, 4, 4, 4, 4);
    box.style.alignment = 1; // upper centre

    SkinStyle button = MakeSkinStyle("button", 0.9f);
    // The calls down to "button on hover.png" cover all eight states between them. A pressed
    // button looks the same whether it is on or off.
    SetSkinBackground(button, {kSkinNormal}, "button.png");
    SetSkinBackground(button, {kSkinHover, kSkinFocused}, "button hover.png");
    SetSkinBackground(button, {kSkinActive, kSkinOnActive}, "button active.png");
    SetSkinBackground(button, {kSkinOnNormal, kSkinOnFocused}, "button on.png");
    SetSkinBackground(button, {kSkinOnHover}, "button on hover.png");
    // Only the plain hover state brightens its text from 0.9 to 1; an "on" button under the
    // pointer keeps 0.9.
    button.style.textColors[kSkinHover][0] = button.style.textColors[kSkinHover][1] =
        button.style.textColors[kSkinHover][2] = 1;
    SetSkinOffsets(button, kSkinBorder, 2, 2, 2, 2);
    SetSkinOffsets(button, kSkinMargin, 4, 4, 4, 4);
    SetSkinOffsets(button, kSkinPadding, 6, 6, 3, 3);
    button.style.alignment = 4; // middle centre

    SkinStyle toggle = MakeSkinStyle("toggle", 0.9f);
    SetSkinBackground(toggle, {kSkinNormal, kSkinFocused}, "toggle.png");
    SetSkinBackground(toggle, {kSkinHover}, "toggle hover.png");
    SetSkinBackground(toggle, {kSkinActive}, "toggle active.png");
    SetSkinBackground(toggle, {kSkinOnNormal, kSkinOnFocused}, "toggle on.png");
    SetSkinBackground(toggle, {kSkinOnHover}, "toggle on hover.png");
    SetSkinBackground(toggle, {kSkinOnActive}, "toggle on active.png");
    SetSkinOffsets(toggle, kSkinBorder, 14, 0, 14, 0);
    SetSkinOffsets(toggle, kSkinMargin, 4, 4, 4, 4);
    // The label starts 18 from the left edge, 4 past the 14-wide box.
    SetSkinOffsets(toggle, kSkinPadding, 18, 0, 0, 0);

    SkinStyle label = MakeSkinStyle("label", 0.9f);
    SetSkinOffsets(label, kSkinPadding, 2, 2, 3, 3);
    label.style.wordWrap = true;

    SkinStyle textField = MakeSkinStyle("textfield", 0.85f);
    SetSkinBackground(textField, {kSkinNormal}, "textfield.png");
    SetSkinBackground(textField, {kSkinHover}, "textfield hover.png");
    SetSkinBackground(textField, {kSkinActive, kSkinFocused, kSkinOnNormal, kSkinOnFocused}, "textfield on.png");
    SetSkinOffsets(textField, kSkinBorder, 2, 2, 2, 2);
    SetSkinOffsets(textField, kSkinMargin, 4, 4, 4, 4);
    SetSkinOffsets(textField, kSkinPadding, 3, 3, 3, 3);
    textField.style.clipping = 1; // clip

    // A copy taken once the text field is complete, so the two share backgrounds, offsets and
    // clipping. A setting added to textField below this point would not reach the text area.
    SkinStyle textArea = textField;
    textArea.style.name = "textarea";
    textArea.style.wordWrap = true;

    SkinStyle window = MakeSkinStyle("window", 0.9f);
    SetSkinBackground(window, {kSkinNormal}, "window.png");
    SetSkinBackground(window, {kSkinOnNormal}, "window on.png");
    SetSkinOffsets(window, kSkinBorder, 2, 2, 2, 2);
    SetSkinOffsets(window, kSkinPadding, 8, 8, 3, 8);
    window.style.alignment = 1;

    // Scroll bars: a 15-pixel track with a thumb along it; scroll views draw no background.
    auto scrollbar = [](const char* name, const char* texture, bool horizontal) {
        // Only the thickness is fixed: the height of a horizontal bar, the width of a vertical
        // one. The length stays free, and the border of 2 keeps the frame intact when the texture
        // is stretched along it.
        SkinStyle bar = MakeSkinStyle(name, 0.9f);
        SetSkinBackground(bar, {kSkinNormal}, texture);
        SetSkinOffsets(bar, kSkinBorder, 2, 2, 2, 2);
        (horizontal ? bar.style.fixedHeight : bar.style.fixedWidth) = 15;
        return bar;
    };
    SkinStyle scrollView = MakeSkinStyle("scrollview", 0.9f);

    // The first string is the serialized field's name, distinct from the style's own name inside
    // the value. The rows are written one after another as they stand, so moving one changes the
    // skin's stored layout.
    return {
        {"m_box", box},
        {"m_button", button},
        {"m_toggle", toggle},
        {"m_label", label},
        {"m_textField", textField},
        {"m_window", window},
        {"m_textArea", textArea},
        {"m_horizontalScrollbar", scrollbar("horizontalscrollbar", "horizontal scrollbar.png", true)},
        {"m_horizontalScrollbarThumb", scrollbar("horizontalscrollbarthumb", "horizontal scrollbar thumb.png", true)},
        {"m_verticalScrollbar", scrollbar("verticalscrollbar", "vertical scrollbar.png", false)},
        {"m_verticalScrollbarThumb", scrollbar("verticalscrollbarthumb", "vertical scrollbar thumb.png", false)},
        {"m_scrollView", scrollView}};
}
} // namespace

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid and the lookups made for each background don't draw the pixels again.
const std::vector<BuiltinSkinTexture>& BuiltinSkinTextures()
{
    static const std::vector<BuiltinSkinTexture> s_Textures = MakeSkinTextures();
    return s_Textures;
}

// All identifiers are fixed: 11000 for the skin, 12001 for its script and numbers from 11001 to
// 11026 for the textures. Other objects added to the same file must keep clear of them.
void AddBuiltinGUISkin(SerializedFileWriter& file)
{
    for (const BuiltinSkinTexture& skinTexture : BuiltinSkinTextures())
    {
        TextureAssetDescription texture;
        texture.format = 4; // RGBA32
        texture.wrapMode = 1;
        texture.filterMode = 0; // point: flat panels keep their fill and frame exact at any size
        texture.width = skinTexture.width;
        texture.height = skinTexture.height;
        texture.pixels = skinTexture.pixels;
        WriteTexture2DObject(texture, skinTexture.name, skinTexture.localIdentifier, file);
    }

    // The skin's class, in the engine's own assembly.
    {
        ObjectDataBuilder out("MonoScript", 4);
        WriteTextAssetFields("GUISkin", std::string(), std::string(), out);
        out.Int("m_ExecutionOrder", 0, kSkinScriptFieldFlags);
        out.Begin("Hash128", "m_PropertiesHash", kSkinScriptFieldFlags);
        // The hash is stored as sixteen one-byte fields named "bytes[0]" to "bytes[15]", between
        // the Begin and End calls that enclose them.
        for (int i = 0; i < 16; ++i)
            out.UInt8(("bytes[" + std::to_string(i) + "]").c_str(), 0);
        out.End();
        out.String("m_ClassName", "GUISkin", kSkinScriptFieldFlags);
        out.String("m_Namespace", "KavriEngine", kSkinScriptFieldFlags);
        out.String("m_AssemblyName", "KavriEngine.dll", kSkinScriptFieldFlags);
        out.Bool("m_IsEditorScript", false, kSkinInnerField);
        AddBuiltObject(file, kBuiltinGUISkinScriptID, ClassID(MonoScript), out, ClassID(MonoScript));
    }

    // File index 0 means this same file. The index returned here goes to AddBuiltObject with the
    // skin below and ties its data to the GUISkin class.
    const int16_t scriptType = file.AddScriptType(LocalSerializedObjectIdentifier{0, kBuiltinGUISkinScriptID});
    ObjectDataBuilder out("MonoBehaviour");
    // The skin is an asset and sits on no game object, so this reference is null; the field is
    // still written because it opens the layout of every MonoBehaviour.
    out.PPtr("GameObject", "m_GameObject", 0, 0, kMetaOwnerLink | kMetaDependencyPPtr | kSkinInnerField);
    out.UInt8("m_Enabled", 1, kMetaBooleanByte | kSkinInnerField);
    // m_Enabled takes a single byte; the padding brings the script reference after it back to an
    // aligned offset.
    out.Align();
    out.PPtr("MonoScript", "m_Script", 0, kBuiltinGUISkinScriptID);
    out.String("m_Name", "GameSkin", kSkinInnerField);
    // The skin class's own fields begin here, after those common to script objects: first the
    // font, for which the skin names none, then the styles.
    out.PPtr("$Font", "m_Font", 0, 0);
    for (const auto& [field, style] : MakeSkinStyles())
        WriteGUIStyle(style.style, field, style.assets, out);
    AddBuiltObject(file, kBuiltinGUISkinID, ClassID(MonoBehaviour), out, -1, scriptType);
}
