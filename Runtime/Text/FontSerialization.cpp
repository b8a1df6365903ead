// The stored form of a font (version 4) and of its glyph records (version 2), with the
// conversions of older data read through a type tree: version 1 line spacing, and the grid fonts
// of version 3 and before, whose glyphs were cells of a regular grid over the texture.
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Text/Font.h"

namespace
{
// Fields of the file that the object keeps in another form, or not at all.
const TransferMetaFlags kHidden = kMetaInnerField;

// The grid cells of a legacy font become glyph records; their sizes are converted to pixels
// when the font awakens (a negative pixel scale carries the grid width there).
template<class TransferFunction> void TransferLegacyGrid(Font& font, TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int countX = 0, countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    std::vector<std::pair<int, float>> perCharacterKerning;
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    // A grid of no cells, or one whose cell count would not fit in memory, gives no records.
    if (countX <= 0 || countY <= 0 || static_cast<int64_t>(countX) * countY > 65536)
        return;
    font.m_PixelScale = -static_cast<float>(countX);
    const int cells = countX * countY;
    for (int i = 0; i < cells; ++i)
    {
        const int16_t column = static_cast<int16_t>(i % countX);
        const int16_t row = static_cast<int16_t>(i / countX);
        CharacterInfo info;
        info.index = static_cast<uint32_t>(i);
        const float x = static_cast<float>(column) / countX;
        const float top = 1.0f - static_cast<float>(row) / countY;
        const float y = top - 1.0f / countY;
        info.uv = Rectf(x, y, (x + 1.0f / countX) - x, top - y);
        info.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        info.width = 1.0f;
        for (const std::pair<int, float>& kerning : perCharacterKerning)
            if (kerning.first - font.m_AsciiStartOffset == i)
                info.width = kerning.second;
        font.m_CharacterRects.push_back(info);
    }
}
}

template<class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if (transfer.IsOldVersion(1))
        width = vert.width;
}
INSTANTIATE_TEMPLATE_TRANSFER(CharacterInfo)

template<class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", "PPtr<Material>");

    // The glyphs of a dynamic font exist only while the player runs: none are written, and
    // stored ones are read and dropped.
    if (IsDynamic() && !transfer.IsRemapPPtrTransfer())
    {
        std::vector<CharacterInfo> stored;
        transfer.Transfer(stored, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");

    transfer.TransferWithTypeString(m_Texture, "m_Texture", "PPtr<Texture>", kHidden);
    transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map", kHidden);
    if (transfer.IsOldVersion(1))
        m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHidden);
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(3))
        TransferLegacyGrid(*this, transfer);

    transfer.Transfer(m_FontData, "m_FontData", kHidden);
    transfer.Align();
    // An integer in memory, a float in the file.
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHidden);
    if (transfer.IsReading())
        m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 1.0e6f ? static_cast<int>(fontSize) : 0;
    transfer.Transfer(m_Ascent, "m_Ascent", kHidden);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHidden);
    transfer.Transfer(m_FontNames, "m_FontNames", kHidden);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHidden);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_REGISTER_CLASS(Font)
IMPLEMENT_OBJECT_SERIALIZE(Font)
