// One input is either a font file or a text. The first byte chooses: an even byte makes the rest
// an embedded font file of a dynamic font, whose glyphs are then requested, rendered and laid
// out (a file FreeType cannot read must be reported and drawn with the fallback font); an odd
// byte makes the rest a UTF-16 text (byte pairs, low byte first) that is parsed for rich-text
// tags and laid out, with the byte's other bits choosing rich text, alignment and wrapping.
// Whatever the input, the records stay inside the text and the layout inside its vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
Font* FuzzTextFont()
{
    static std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 16);
    return font.get();
}

void CheckFuzzRecords(const std::vector<TextFormatChange>& changes, int length)
{
    for (const TextFormatChange& change : changes)
        if (change.position < 0 || change.length < 0 || change.position + change.length > length)
            std::abort();
}

void FuzzFontFile(const uint8_t* data, size_t size)
{
    std::unique_ptr<Font> font = CreateDynamicFontFromData(std::vector<uint8_t>(data, data + size), {"Fuzzed"}, 16);
    const std::u16string text = u"Ag\u00e9\u4e00 <b>x</b>";
    font->CacheFontForText(text.data(), static_cast<int>(text.size()), 0, 0, {});
    font->CacheFontForText(text.data(), static_cast<int>(text.size()), 40, kFontStyleBoldAndItalic, {});
    GlyphBitmap glyph;
    font->GetCharacterBitmap('W', 24, 0, glyph);
    TextMeshGenerator::Get(text, font.get(), 4, 1, 50.0f, 4.0f, 1.0f, true, true, ColorRGBA32(255, 255, 255, 255), 0,
                           0);
    TextMeshGenerator::DestroyAll();
}

void FuzzText(uint8_t mode, const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (size_t k = 0; k < text.size(); ++k)
        text[k] = static_cast<char16_t>(data[2 * k] | (data[2 * k + 1] << 8));
    const int length = static_cast<int>(text.size());
    CheckFuzzRecords(ParseRichText(text.data(), length, (mode & 2) ? 0.5f : 1.0f), length);

    TextLayoutSettings settings;
    settings.text = text.data();
    settings.length = length;
    settings.font = FuzzTextFont();
    settings.richText = (mode & 2) != 0;
    settings.alignment = (mode >> 2) & 3;
    settings.extents = Vector2f((mode & 16) ? 60.0f : 0.0f, (mode & 32) ? 40.0f : 1e6f);
    settings.pixelCorrect = (mode & 64) != 0;
    settings.generateOutOfBounds = (mode & 128) != 0;
    std::vector<UIVertex> vertices;
    TextLayout layout(settings, vertices);
    if (layout.Prepare())
        layout.Run();
    if (layout.m_VertexCount > static_cast<int>(vertices.size()))
        std::abort();
    for (int material = 0; material < kTextLayoutMaxMaterials; ++material)
        for (uint16_t index : layout.m_Indices[material])
            if (index >= vertices.size())
                std::abort();
}
}

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    StartFreeType();
    FuzzTextFont();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        FuzzFontFile(data + 1, size - 1);
    else
        FuzzText(data[0], data + 1, size - 1);
    return 0;
}

KAVRI_FUZZ_TARGET(FontAndRichTextFuzzer, InitializeTarget, TestOneInput);
