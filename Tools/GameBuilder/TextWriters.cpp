#include "Tools/GameBuilder/TextWriters.h"
#include <cmath>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FontAssets.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kTextMeshOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

uint8_t ColorByte(float value) { return uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); }
} // namespace

void ReadTextMeshComponent(const json& component, const Place& place, const GameDescription& game,
                           TextMeshDescription& textMesh)
{
    CheckKeys(component, place, KeyTables::kTextMesh);
    textMesh.text = ReadString(component, "text", place, false);
    textMesh.font = ReadString(component, "font", place, false);
    if (!textMesh.font.empty())
    {
        textMesh.fontIndex = FontAssetIndex(game, textMesh.font);
        if (textMesh.fontIndex < 0)
            place.FailField("font", "names '" + textMesh.font + "', which no entry of 'fonts' has");
    }
    textMesh.characterSize = ReadFloat(component, "characterSize", place, 1.0f, 0.0, 100000.0);
    textMesh.anchor = int16_t(ReadNamedChoice(component, "anchor", place, 0,
                                              {{"upperLeft", 0},
                                               {"upperCenter", 1},
                                               {"upperRight", 2},
                                               {"middleLeft", 3},
                                               {"middleCenter", 4},
                                               {"middleRight", 5},
                                               {"lowerLeft", 6},
                                               {"lowerCenter", 7},
                                               {"lowerRight", 8}}));
    textMesh.alignment =
        int16_t(ReadNamedChoice(component, "alignment", place, 0, {{"left", 0}, {"center", 1}, {"right", 2}}));
    textMesh.offsetZ = ReadFloat(component, "offsetZ", place, 0.0f, -1.0e6, 1.0e6);
    textMesh.lineSpacing = ReadFloat(component, "lineSpacing", place, 1.0f, 0.0, 1000.0);
    textMesh.tabSize = ReadFloat(component, "tabSize", place, 4.0f, 0.0, 1000.0);
    textMesh.fontSize = int32_t(ReadInteger(component, "fontSize", place, 0, 0, 4096));
    textMesh.fontStyle = ReadNamedChoice(component, "fontStyle", place, 0,
                                         {{"normal", 0}, {"bold", 1}, {"italic", 2}, {"boldAndItalic", 3}});
    textMesh.richText = ReadBool(component, "richText", place, true);
    if (const json* color = Find(component, "color"))
    {
        ReadNumbers(*color, "color", place, textMesh.color, 4);
        for (float c : textMesh.color)
            if (c < 0.0f || c > 1.0f)
                place.FailField("color", "must hold four numbers from 0 to 1 (red, green, blue, alpha)");
    }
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
    out.Leaf("SInt16", "m_Anchor", &textMesh.anchor, sizeof(int16_t));
    out.Leaf("SInt16", "m_Alignment", &textMesh.alignment, sizeof(int16_t));
    out.Float("m_TabSize", textMesh.tabSize);
    out.Int("m_FontSize", textMesh.fontSize);
    out.Int("m_FontStyle", textMesh.fontStyle);
    out.Bool("m_RichText", textMesh.richText);
    out.Align();
    if (textMesh.fontIndex >= 0)
        out.PPtr("Font", "m_Font", resourcesFileIndex, FontAssetPathID(game, size_t(textMesh.fontIndex)));
    else
        out.PPtr("Font", "m_Font", 0, 0);
    const uint32_t rgba = uint32_t(ColorByte(textMesh.color[0])) | uint32_t(ColorByte(textMesh.color[1])) << 8 |
                          uint32_t(ColorByte(textMesh.color[2])) << 16 | uint32_t(ColorByte(textMesh.color[3])) << 24;
    out.Begin("ColorRGBA", "m_Color");
    out.Version(2);
    out.UInt("rgba", rgba, kMetaInnerField);
    out.End();
}
