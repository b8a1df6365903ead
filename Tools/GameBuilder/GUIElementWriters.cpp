/*
 * Turns the GUILayer, GUIText and GUITexture entries of a scene into checked records, and those
 * records into stored objects. Each kind has one field table, which drives both the reader and the
 * key table published in KeyTables. The text and texture readers resolve resource paths to indices
 * in the game, so the fonts and textures must already be in the GameDescription when a component
 * is read. The writers turn those indices into object references and emit the fields in the stored
 * order, so the sequence of their calls is the layout itself.
 */
#include "Tools/GameBuilder/GUIElementWriters.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/EnabledOnlyFields.h"
#include "Tools/GameBuilder/FontAssets.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/TextLayoutFields.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kGUIOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Clamps to 0..1, scales and rounds to the nearest byte: 0.5 gives 127.5, which lround takes away
// from zero to 128. The clamp comes first so that the cast to uint8_t cannot wrap.
uint8_t ColorByte(float value) { return uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); }

// The start shared by all three component kinds; each writer calls it before its own fields. The
// enabled flag takes a single byte, so the padding after it belongs to the layout.
void WriteGUIBehaviourStart(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kGUIOwnerLinkFlags);
    out.UInt8("m_Enabled", enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
}

// The sizes are compared first because std::equal with three iterators reads as many characters
// from b as a has. The casts to unsigned char are needed because tolower is undefined for negative
// char values.
bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Without a "color" key the array keeps the record's defaults, which differ between text (opaque
// white) and texture (half grey at half alpha). Both ends of the range are accepted.
void ReadUnitColor(const json& component, const Place& place, float* color)
{
    if (const json* given = Find(component, "color"))
    {
        ReadNumbers(*given, "color", place, color, 4);
        for (int i = 0; i < 4; ++i)
            if (color[i] < 0.0f || color[i] > 1.0f)
                place.FailField("color", "must hold four numbers from 0 to 1 (red, green, blue, alpha)");
    }
}
} // namespace

namespace
{
constexpr EnabledOnlyFieldTable kGUILayerFields =
    EnabledOnlyFields("GUILayer component", "\"type\": \"GUILayer\"", "\"GUILayer\"");
} // namespace

const KeyTable KeyTables::kGUILayer = kGUILayerFields.Keys();

bool ReadGUILayerComponent(const json& component, const Place& place)
{
    return ReadEnabledOnlyComponent(component, place, kGUILayerFields);
}

// A layer stores nothing beyond the shared start.
void WriteGUILayerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteGUIBehaviourStart(enabled, gameObjectPathID, out);
}

namespace
{
using GUIText = GUITextDescription;
// MemberField and ChoiceField rows are tied to a record member, some with the range accepted.
// OwnField rows have no member here, so a new one also needs a branch in the callback of
// ReadGUITextComponent, or its value is never stored.
constexpr FieldTable kGUITextFields(
    "GUIText component", "\"type\": \"GUIText\"",
    {
        OwnField<GUIText>("type", "string", "\"GUIText\""),
        MemberField("enabled", "boolean", "starts enabled", &GUIText::enabled),
        MemberField("text", "string", "the text", &GUIText::text),
        OwnField<GUIText>("font", "string", "the font's resource path"),
        ChoiceField("anchor", kTextAnchorType, "the point the text is placed by", &GUIText::anchor, kTextAnchors),
        ChoiceField("alignment", kTextAlignmentType, "text alignment", &GUIText::alignment, kTextAlignments),
        OwnField<GUIText>("pixelOffset", "[x, y]", "offset in pixels"),
        MemberField("lineSpacing", "number", "line spacing", &GUIText::lineSpacing, 0, 1000),
        MemberField("tabSize", "number", "tab width", &GUIText::tabSize, 0, 1000),
        MemberField("fontSize", "integer", "font size (0: the font's)", &GUIText::fontSize, 0, 4096),
        ChoiceField("fontStyle", kFontStyleType, "font style", &GUIText::fontStyle, kFontStyles),
        MemberField("richText", "boolean", "read markup in the text", &GUIText::richText),
        MemberField("pixelCorrect", "boolean", "snap to whole pixels", &GUIText::pixelCorrect),
        OwnField<GUIText>("color", "[r, g, b, a]", "text colour"),
    });

using GUITexture = GUITextureDescription;
// Apart from "enabled", the values here are OwnField rows, handled by the callback in
// ReadGUITextureComponent.
constexpr FieldTable kGUITextureFields(
    "GUITexture component", "\"type\": \"GUITexture\"",
    {
        OwnField<GUITexture>("type", "string", "\"GUITexture\""),
        MemberField("enabled", "boolean", "starts enabled", &GUITexture::enabled),
        OwnField<GUITexture>("texture", "string", "the texture's resource path"),
        OwnField<GUITexture>("color", "[r, g, b, a]", "tint"),
        OwnField<GUITexture>("pixelInset", "[x, y, w, h]", "rectangle in pixels around the position"),
        OwnField<GUITexture>("border", "[left, right, top, bottom]", "border not stretched"),
    });
} // namespace

const KeyTable KeyTables::kGUIText = kGUITextFields.Keys();
const KeyTable KeyTables::kGUITexture = kGUITextureFields.Keys();

void ReadGUITextComponent(const json& component, const Place& place, const GameDescription& game,
                          GUITextDescription& text)
{
    // The last branch does not test the key but looks up "pixelOffset" itself, so a call for
    // another key at most reads the same offset again.
    ReadFields(component, place, kGUITextFields, text, [&](const std::string& key) {
        if (key == "font")
            ReadFontReference(component, place, game, text.font, text.fontIndex);
        else if (key == "color")
            ReadUnitColor(component, place, text.color);
        else if (const json* offset = Find(component, "pixelOffset"))
        {
            ReadNumbers(*offset, "pixelOffset", place, text.pixelOffset, 2);
            for (float v : text.pixelOffset)
                if (std::fabs(v) > 1.0e6f)
                    place.FailField("pixelOffset", "must hold two numbers from -1000000 to 1000000");
        }
    });
}

void WriteGUITextComponent(const GameDescription& game, const GUITextDescription& text, int64_t gameObjectPathID,
                           int32_t resourcesFileIndex, ObjectDataBuilder& out)
{
    WriteGUIBehaviourStart(text.enabled, gameObjectPathID, out);
    out.Version(3);
    out.String("m_Text", text.text, kMetaStoredHint);
    // The text can have any length, so padding is needed before the 16-bit fields that follow.
    out.Align();
    // Leaf gets the member's address and a size of two bytes, so the record's type must stay
    // int16_t. Anchor and alignment together fill four bytes, which is why no padding stands
    // between them and the floats.
    out.Leaf("SInt16", "m_Anchor", &text.anchor, sizeof(int16_t), kMetaStoredHint);
    out.Leaf("SInt16", "m_Alignment", &text.alignment, sizeof(int16_t), kMetaStoredHint);
    out.Vector2("m_PixelOffset", text.pixelOffset);
    out.Float("m_LineSpacing", text.lineSpacing);
    out.Float("m_TabSize", text.tabSize);
    // An index of -1 means no font was named, and file 0 with path 0 is stored as the null
    // reference. Otherwise the reference points into the resources file.
    if (text.fontIndex >= 0)
        out.PPtr("Font", "m_Font", resourcesFileIndex, FontAssetPathID(game, size_t(text.fontIndex)));
    else
        out.PPtr("Font", "m_Font", 0, 0);
    out.PPtr("Material", "m_Material", 0, 0);
    out.Int("m_FontSize", text.fontSize);
    out.Int("m_FontStyle", text.fontStyle);
    // Red goes in the lowest byte and alpha in the highest: (1, 0.5, 0, 1) becomes bytes 255, 128,
    // 0, 255 and so 0xFF0080FF. The bytes are widened to uint32_t first, since a uint8_t would
    // promote to signed int and 255 shifted by 24 does not fit there.
    const uint32_t rgba = uint32_t(ColorByte(text.color[0])) | uint32_t(ColorByte(text.color[1])) << 8 |
                          uint32_t(ColorByte(text.color[2])) << 16 | uint32_t(ColorByte(text.color[3])) << 24;
    out.Begin("ColorRGBA", "m_Color");
    out.Version(2);
    out.UInt("rgba", rgba, kMetaInnerField);
    out.End();
    // The stored order is pixelCorrect, then richText, the reverse of the record's declaration.
    out.Bool("m_PixelCorrect", text.pixelCorrect);
    out.Bool("m_RichText", text.richText);
}

void ReadGUITextureComponent(const json& component, const Place& place, const GameDescription& game,
                             GUITextureDescription& texture)
{
    ReadFields(component, place, kGUITextureFields, texture, [&](const std::string& key) {
        if (key == "texture")
        {
            texture.texture = ReadString(component, "texture", place, false);
            // An empty path counts as no texture: the index stays as it was, -1 in a new record,
            // and the writer stores a null reference.
            if (texture.texture.empty())
                return;
            // The first texture whose path matches wins, and "textures/badge" finds
            // "Textures/Badge". The search runs only while the index is negative, so it relies on
            // the record arriving with its default of -1.
            for (size_t i = 0; i < game.textures.size() && texture.textureIndex < 0; ++i)
                if (SamePathIgnoringCase(game.textures[i].path, texture.texture))
                    texture.textureIndex = int(i);
            if (texture.textureIndex < 0)
                place.FailField("texture", "names '" + texture.texture + "', which is not a texture of the game");
        }
        else if (key == "color")
            ReadUnitColor(component, place, texture.color);
        else if (key == "pixelInset")
        {
            if (const json* inset = Find(component, "pixelInset"))
            {
                ReadNumbers(*inset, "pixelInset", place, texture.pixelInset, 4);
                // The same limit applies to position and size, so a negative width or height is
                // accepted.
                for (float v : texture.pixelInset)
                    if (std::fabs(v) > 1.0e6f)
                        place.FailField("pixelInset",
                                        "must hold four numbers (x, y, width, height) from -1000000 to 1000000");
            }
        }
        else if (const json* border = Find(component, "border"))
        {
            // The shape is checked before the loop indexes the four elements.
            if (!border->is_array() || border->size() != 4)
                place.FailField("border", "must be four whole numbers from 0 to 4096 (left, right, top, bottom)");
            for (size_t i = 0; i < 4; ++i)
            {
                const json& value = (*border)[i];
                // The integer test comes first, so get is not reached for a string or a fraction.
                // The range is tested on 64 bits because narrowing first would turn 4294967297
                // into 1 and let it pass.
                if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 4096)
                    place.FailField("border", "must be four whole numbers from 0 to 4096 (left, right, top, bottom)");
                texture.border[i] = int32_t(value.get<int64_t>());
            }
        }
    });
}

void WriteGUITextureComponent(const GameDescription& game, const GUITextureDescription& texture,
                              int64_t gameObjectPathID, int32_t resourcesFileIndex, ObjectDataBuilder& out)
{
    WriteGUIBehaviourStart(texture.enabled, gameObjectPathID, out);
    if (texture.textureIndex >= 0)
        out.PPtr("Texture", "m_Texture", resourcesFileIndex, TextureAssetPathID(game, size_t(texture.textureIndex)));
    else
        out.PPtr("Texture", "m_Texture", 0, 0);
    // The tint is handed over as four floats, unlike the text's colour, which is packed into
    // bytes.
    out.Color("m_Color", texture.color);
    out.Begin("Rectf", "m_PixelInset");
    out.Version(2);
    // The names follow the order of pixelInset: x, y, width, height.
    static const char* const kRect[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i)
        out.Float(kRect[i], texture.pixelInset[i]);
    out.End();
    // The border indices follow the order of the JSON array: left, right, top, bottom.
    out.Int("m_LeftBorder", texture.border[0]);
    out.Int("m_RightBorder", texture.border[1]);
    out.Int("m_TopBorder", texture.border[2]);
    out.Int("m_BottomBorder", texture.border[3]);
}
