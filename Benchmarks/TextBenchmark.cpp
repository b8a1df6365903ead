// Laying out a 2,000-character paragraph and building its mesh (quads, colours, texture
// coordinates, per-material triangles and cursor positions) with a dynamic font whose glyphs are
// already in its atlas, against the floor of any text drawing: FreeType's own FT_Load_Char and
// advance loop over the same string at the same size. And the cached repeat of the same text, as
// the GUI asks for it every frame.
//
// The anchor of the layout, PlainCachedAdvanceLayout: a plain program's layout of the same text
// with every glyph's advance, box and atlas rectangle looked up in a flat table made beforehand
// (from FreeType, at the same size): words wrapped at the same width, and a quad (positions,
// texture coordinates, colour) and its six indices written per visible character.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cstdint>
#include <string>
#include <vector>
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

// One character's cached metrics for the plain layout.
struct PlainGlyph
{
    float advance = 0, left = 0, top = 0, width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct PlainVertex
{
    float x, y, u, v;
    uint32_t colour;
};

void BM_PlainCachedAdvanceLayout(benchmark::State& state)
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
    std::vector<PlainGlyph> glyphs(128);
    for (char16_t c = 32; c < 128; ++c)
    {
        FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        PlainGlyph& g = glyphs[c];
        g.advance = float(m.horiAdvance) / 64.0f;
        g.left = float(m.horiBearingX) / 64.0f;
        g.top = float(m.horiBearingY) / 64.0f;
        g.width = float(m.width) / 64.0f;
        g.height = float(m.height) / 64.0f;
        g.u0 = float(c % 16) / 16.0f;
        g.v0 = float(c / 16) / 8.0f;
        g.u1 = g.u0 + 1.0f / 16.0f;
        g.v1 = g.v0 + 1.0f / 8.0f;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const std::u16string text = Paragraph();
    const float wrapWidth = 600.0f, lineHeight = float(kParagraphSize) * 1.2f;
    std::vector<PlainVertex> vertices(text.size() * 4);
    std::vector<uint16_t> indices(text.size() * 6);
    for (auto _ : state)
    {
        float x = 0, y = 0;
        size_t quads = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char16_t c = text[i] < 128 ? text[i] : u'?';
            if (c == u' ')
            {
                // Wrap before a word that would pass the width.
                float word = 0;
                for (size_t j = i + 1; j < text.size() && text[j] != u' '; ++j)
                    word += glyphs[text[j] < 128 ? text[j] : u'?'].advance;
                x += glyphs[c].advance;
                if (x + word > wrapWidth)
                {
                    x = 0;
                    y -= lineHeight;
                }
                continue;
            }
            const PlainGlyph& g = glyphs[c];
            PlainVertex* quad = &vertices[quads * 4];
            const float x0 = x + g.left, y0 = y + g.top, x1 = x0 + g.width, y1 = y0 - g.height;
            quad[0] = {x0, y0, g.u0, g.v0, 0xffffffffu};
            quad[1] = {x1, y0, g.u1, g.v0, 0xffffffffu};
            quad[2] = {x1, y1, g.u1, g.v1, 0xffffffffu};
            quad[3] = {x0, y1, g.u0, g.v1, 0xffffffffu};
            uint16_t* index = &indices[quads * 6];
            const uint16_t first = uint16_t(quads * 4);
            index[0] = first;
            index[1] = uint16_t(first + 1);
            index[2] = uint16_t(first + 2);
            index[3] = uint16_t(first + 2);
            index[4] = uint16_t(first + 3);
            index[5] = first;
            ++quads;
            x += g.advance;
        }
        benchmark::DoNotOptimize(quads);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainCachedAdvanceLayout)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
