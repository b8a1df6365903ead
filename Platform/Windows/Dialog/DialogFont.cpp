/*
 * Finds a font file through fontconfig, opens it with FreeType and turns UTF-8 text into RGBA
 * images. Measuring and rendering walk the text with the same ForEachGlyph, so an image is as wide
 * as Measure says. When a step of loading fails, both handles stay null and the methods answer
 * zero or an empty image.
 */
#include "Platform/Windows/Dialog/DialogFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <string>

namespace
{
// The font file fontconfig picks for "DejaVu Sans"; empty when there is none.
std::string FindFontFile()
{
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    // Fontconfig expects both substitutions before matching. The match is the nearest font
    // installed, which need not be the one named.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result))
    {
        FcChar8* file = nullptr;
        // The string belongs to the matched pattern, so it is copied into path before the pattern
        // is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself.
uint32_t NextCodePoint(const unsigned char*& at)
{
    const uint32_t first = *at++;
    const int extra = first >= 0xF0 && first < 0xF8 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (first < 0x80 || extra == 0 || first >= 0xF8)
        return first;
    // Keeps the lead byte's payload bits. For C3 A9, extra is 1 and the mask 0x1F, giving 3; the
    // next byte adds 0x29, so the code is 0xE9.
    uint32_t code = first & (0x3F >> extra);
    for (int i = 0; i < extra; ++i)
    {
        // The terminating zero fails this test too, so a sequence cut short does not read past the
        // end of the text.
        if ((*at & 0xC0) != 0x80)
            return first;
        code = (code << 6) | (*at++ & 0x3F);
    }
    return code;
}

// Calls glyph with the pen position and FreeType's slot, which the next load overwrites, and
// answers the total advance. A character that fails to load is skipped and takes no width.
template<typename Glyph> int ForEachGlyph(FT_Face face, const char* utf8, Glyph glyph)
{
    int pen = 0;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(utf8); *at != 0;)
    {
        if (FT_Load_Char(face, NextCodePoint(at), FT_LOAD_RENDER) != 0)
            continue;
        glyph(pen, face->glyph);
        // Advances are in 64ths of a pixel: 640 moves the pen by 10.
        pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return pen;
}
} // namespace

DialogFont::DialogFont(int pixelSize)
{
    const std::string file = FindFontFile();
    FT_Library library = nullptr;
    if (file.empty() || FT_Init_FreeType(&library) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0)
    {
        // Covers the case where the face opened but the size was refused.
        if (face != nullptr)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return;
    }
    m_Library = library;
    m_Face = face;
    m_Ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    // The descender is negative below the baseline, so subtracting it adds its depth: 13 and -3
    // make 16.
    m_LineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
}

DialogFont::~DialogFont()
{
    // The face goes first, because closing the library also frees its faces.
    if (m_Face != nullptr)
        FT_Done_Face(static_cast<FT_Face>(m_Face));
    if (m_Library != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(m_Library));
}

int DialogFont::Measure(const char* utf8) const
{
    return m_Face == nullptr ? 0 : ForEachGlyph(static_cast<FT_Face>(m_Face), utf8, [](int, FT_GlyphSlot) {});
}

DialogTextImage DialogFont::Render(const char* utf8, uint32_t rgba) const
{
    DialogTextImage image;
    if (m_Face == nullptr || utf8[0] == 0)
        return image;
    image.width = Measure(utf8);
    image.height = m_LineHeight;
    if (image.width <= 0 || image.height <= 0)
        return image;
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    // Each pixel gets the text colour with alpha 0; the glyphs then raise only the alpha.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        image.rgba[i] = uint8_t(rgba >> 24);
        image.rgba[i + 1] = uint8_t(rgba >> 16);
        image.rgba[i + 2] = uint8_t(rgba >> 8);
    }
    ForEachGlyph(static_cast<FT_Face>(m_Face), utf8, [&](int pen, FT_GlyphSlot glyph) {
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            // With an ascent of 12 and a bitmap_top of 9, the glyph's first row lands at y 3.
            const int y = m_Ascent - glyph->bitmap_top + int(row);
            for (unsigned column = 0; column < bitmap.width; ++column)
            {
                const int x = pen + glyph->bitmap_left + int(column);
                // Glyphs can reach beyond their advance or the line, so pixels outside the image
                // are dropped.
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                uint8_t& alpha = image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3];
                const uint8_t coverage = bitmap.buffer[int(row) * bitmap.pitch + int(column)];
                // Taking the larger value keeps a glyph's empty pixels from erasing a neighbour it
                // overlaps.
                alpha = std::max(alpha, static_cast<uint8_t>(coverage * (rgba & 0xFF) / 255));
            }
        }
    });
    return image;
}
