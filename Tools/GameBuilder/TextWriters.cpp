/*
 * Reads TextMesh components from the description's JSON and writes them in the engine's stored
 * layout. One field table drives the reading and the key reference: ReadFields fills the plain
 * members from it and leaves the font and the colour to a callback. Reading has to come first,
 * because the font index it finds decides which font link the writer stores. The writer's calls
 * give names, types, order and padding at once, so moving one changes the layout.
 */
#include "Tools/GameBuilder/TextWriters.h"
#include <cmath>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FontAssets.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/TextLayoutFields.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kTextMeshOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Clamping before scaling keeps the result within a byte: -0.2 gives 0 and 1.5 gives 255. Halves
// round up, so 0.5 becomes 127.5 and then 128.
uint8_t ColorByte(float value) { return uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); }
} // namespace

namespace
{
using TextMesh = TextMeshDescription;
// A row with a member pointer is stored straight into the record, within its limits where it has
// them; a choice stores the number behind its name, so "middleCenter" sets anchor to 4. OwnField
// rows have no member to fill.
constexpr FieldTable kTextMeshFields(
    "TextMesh component", "\"type\": \"TextMesh\"",
    {
        OwnField<TextMesh>("type", "string", "\"TextMesh\""),
        MemberField("text", "string", "the text", &TextMesh::text),
        OwnField<TextMesh>("font", "string", "the font's resource path"),
        MemberField("characterSize", "number", "size of a character", &TextMesh::characterSize, 0, 100000),
        ChoiceField("anchor", kTextAnchorType, "the point the text is placed by", &TextMesh::anchor, kTextAnchors),
        ChoiceField("alignment", kTextAlignmentType, "text alignment", &TextMesh::alignment, kTextAlignments),
        MemberField("offsetZ", "number", "depth offset", &TextMesh::offsetZ, -1.0e6, 1.0e6),
        MemberField("lineSpacing", "number", "line spacing", &TextMesh::lineSpacing, 0, 1000),
        MemberField("tabSize", "number", "tab width", &TextMesh::tabSize, 0, 1000),
        MemberField("fontSize", "integer", "font size (0: the font's)", &TextMesh::fontSize, 0, 4096),
        ChoiceField("fontStyle", kFontStyleType, "font style", &TextMesh::fontStyle, kFontStyles),
        MemberField("richText", "boolean", "read markup in the text", &TextMesh::richText),
        OwnField<TextMesh>("color", "[r, g, b, a]", "text colour"),
    });
} // namespace

// Taken from the field table, so a new row there reaches the key reference without a second list.
const KeyTable KeyTables::kTextMesh = kTextMeshFields.Keys();

void ReadTextMeshComponent(const json& component, const Place& place, const GameDescription& game,
                           TextMeshDescription& textMesh)
{
    // The callback looks "color" up itself, so a component without one keeps the record's opaque
    // white.
    ReadFields(component, place, kTextMeshFields, textMesh, [&](const std::string& key) {
        if (key == "font")
            ReadFontReference(component, place, game, textMesh.font, textMesh.fontIndex);
        else if (const json* color = Find(component, "color"))
        {
            ReadNumbers(*color, "color", place, textMesh.color, 4);
            for (float c : textMesh.color)
                if (c < 0.0f || c > 1.0f)
                    place.FailField("color", "must hold four numbers from 0 to 1 (red, green, blue, alpha)");
        }
    });
}

void WriteTextMeshComponent(const GameDescription& game, const TextMeshDescription& textMesh, int64_t gameObjectPathID,
                            int32_t resourcesFileIndex, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kTextMeshOwnerLinkFlags);
    out.String("m_Text", textMesh.text);
    out.Align();
    out.Float("m_OffsetZ", textMesh.offsetZ);
    out.Float("m_CharacterSize", textMesh.characterSize);
    out.Float("m_LineSpacing", textMesh.lineSpacing);
    // The two 16-bit values fill four bytes together, so the float after them needs no Align.
    out.Leaf("SInt16", "m_Anchor", &textMesh.anchor, sizeof(int16_t));
    out.Leaf("SInt16", "m_Alignment", &textMesh.alignment, sizeof(int16_t));
    out.Float("m_TabSize", textMesh.tabSize);
    out.Int("m_FontSize", textMesh.fontSize);
    out.Int("m_FontStyle", textMesh.fontStyle);
    out.Bool("m_RichText", textMesh.richText);
    out.Align();
    // An index of -1 means no font was named; the null link leaves the text to the player's
    // default font.
    if (textMesh.fontIndex >= 0)
        out.PPtr("Font", "m_Font", resourcesFileIndex, FontAssetPathID(game, size_t(textMesh.fontIndex)));
    else
        out.PPtr("Font", "m_Font", 0, 0);
    // Red goes into the lowest byte and alpha into the highest: {1, 0.5, 0, 1} packs to
    // 0xFF0080FF.
    const uint32_t rgba = uint32_t(ColorByte(textMesh.color[0])) | uint32_t(ColorByte(textMesh.color[1])) << 8 |
                          uint32_t(ColorByte(textMesh.color[2])) << 16 | uint32_t(ColorByte(textMesh.color[3])) << 24;
    out.Begin("ColorRGBA", "m_Color");
    out.Version(2);
    out.UInt("rgba", rgba, kMetaInnerField);
    out.End();
}
