// Laying out a 2,000-character paragraph and building its mesh (quads, colours, texture
// coordinates, per-material triangles and cursor positions) with a dynamic font whose glyphs are
// already in its atlas, against the floor of any text drawing: FreeType's own FT_Load_Char and
// advance loop over the same string at the same size. And the cached repeat of the same text, as
// the GUI asks for it every frame.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <string>
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
const int kParagraphSize = 16;

std::u16string Paragraph()
{
    const std::u16string words[] = {u"layout ",   u"glyph ", u"atlas, ", u"quad ", u"wrap ",
                                    u"Kerning; ", u"line. ", u"Text ",   u"mesh ", u"cursor "};
    std::u16string text;
    for (size_t k = 0; text.size() < 2000; ++k)
        text += words[(k * 7) % 10];
    text.resize(2000);
    return text;
}

std::string InstalledSansPath()
{
    const InstalledFontTable& table = GetInstalledFontTable();
    auto found = table.find(FontRef{"DejaVu Sans", 0});
    return found == table.end() ? std::string() : found->second.path;
}

TextMeshGenerator* GenerateParagraph(Font& font, const std::u16string& text)
{
    return TextMeshGenerator::Get(text, &font, 0, 0, 600.0f, 4.0f, 1.0f, false, true, ColorRGBA32(255, 255, 255, 255),
                                  0, 0);
}

void BM_TextGeneratorParagraph(benchmark::State& state)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, kParagraphSize);
    const std::u16string text = Paragraph();
    GenerateParagraph(*font, text);
    for (auto _ : state)
    {
        TextMeshGenerator::DestroyAll();
        benchmark::DoNotOptimize(GenerateParagraph(*font, text));
    }
    TextMeshGenerator::DestroyAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextGeneratorParagraph)->Unit(benchmark::kMicrosecond);

void BM_TextGeneratorCachedRepeat(benchmark::State& state)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, kParagraphSize);
    const std::u16string text = Paragraph();
    GenerateParagraph(*font, text);
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateParagraph(*font, text));
    TextMeshGenerator::DestroyAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextGeneratorCachedRepeat)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeLoadCharAdvances(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, InstalledSansPath().c_str(), 0, &face) != 0)
    {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    FT_Set_Char_Size(face, 0, kParagraphSize * 64, 72, 72);
    const std::u16string text = Paragraph();
    for (auto _ : state)
    {
        long advance = 0;
        for (char16_t c : text)
        {
            FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
            advance += face->glyph->metrics.horiAdvance;
        }
        benchmark::DoNotOptimize(advance);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FreeTypeLoadCharAdvances)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
