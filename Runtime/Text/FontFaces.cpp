/*
 * Finds an open FreeType face that has a character and renders its glyph to 8-bit coverage. The
 * search walks the font's names and then the fallback families; each lookup goes through the
 * font's own cache, the caches of its fallback fonts and the installed table, and a face opened
 * from that table stays in the font's own cache. The table is built on first use and shared by all
 * fonts, as is one conversion bitmap. Rendered pixels point into FreeType's glyph slot or that
 * bitmap, so a caller copies them before rendering again.
 */
#include "Runtime/Text/FontFaces.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include <cmath>
#include <memory>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/SystemFonts.h"

namespace
{
std::unique_ptr<InstalledFontTable> s_InstalledFontTable;
FT_Bitmap s_GlyphConversionBitmap;
bool s_GlyphConversionBitmapUsed = false;

// The names a family gives the face that stands for the style: "Regular" and its common
// synonyms (many installed families call their regular face "Book"), "Oblique" for italic.
bool IsCanonicalStyleName(int style, const char* name)
{
    if (name == nullptr)
        return false;
    // Indexed by the style bits. Shorter rows repeat their names to fill four columns, so no null
    // pointer reaches the string comparison.
    static const char* const names[4][4] = {{"Regular", "Book", "Normal", "Roman"},
                                            {"Bold", "Bold", "Bold", "Bold"},
                                            {"Italic", "Oblique", "Italic", "Oblique"},
                                            {"Bold Italic", "Bold Oblique", "Bold Italic", "Bold Oblique"}};
    for (const char* canonical : names[style & 3])
        if (std::string(name) == canonical)
            return true;
    return false;
}

void EraseFirst(std::string& name, const char* part, int& style, int bit)
{
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return;
    name.erase(at, std::string(part).size());
    style |= bit;
}

// 8-bit coverage of a glyph slot bitmap in another pixel mode, scaled to 0..255.
const FT_Bitmap* ConvertGlyphBitmap(const FT_Bitmap& source)
{
    if (!s_GlyphConversionBitmapUsed)
    {
        FT_Bitmap_New(&s_GlyphConversionBitmap);
        s_GlyphConversionBitmapUsed = true;
    }
    if (FT_Bitmap_Convert(GetFreeTypeLibrary(), &source, &s_GlyphConversionBitmap, 4) != 0)
        return nullptr;
    FT_Bitmap& converted = s_GlyphConversionBitmap;
    if (converted.num_grays != 256 && converted.num_grays > 1)
    {
        // Converted pixels hold levels from 0 to num_grays - 1; a monochrome glyph has 2 levels,
        // so the scale is 255 and a set pixel becomes 255.
        const float scale = (1.0f / static_cast<float>(converted.num_grays - 1)) * 255.0f;
        const size_t bytes = static_cast<size_t>(converted.rows) * static_cast<size_t>(std::abs(converted.pitch));
        for (size_t k = 0; k < bytes; ++k)
            converted.buffer[k] = static_cast<uint8_t>(static_cast<float>(converted.buffer[k]) * scale);
    }
    return &converted;
}
}

void CloseFontFaces(FontFaceCache& cache)
{
    // Another font may have borrowed one of these faces through GetFace; its pointer is dead after
    // this.
    for (auto& entry : cache)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    cache.clear();
}

int GetFaceStyle(FT_Face face)
{
    int style = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        style |= kFontStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        style |= kFontStyleItalic;
    return style;
}

int GetLoadFlags(int renderingMode)
{
    switch (renderingMode)
    {
        case kFontRenderingSmooth: return FT_LOAD_NO_HINTING;
        case kFontRenderingHintedSmooth: return FT_LOAD_DEFAULT;
        case kFontRenderingHintedRaster: return FT_LOAD_TARGET_MONO;
        case kFontRenderingSystemDefault:
            // The desktop's setting: fontconfig's default configuration smooths.
            return FT_LOAD_DEFAULT;
        default: ErrorString("Unknown font rendering mode."); return FT_LOAD_NO_HINTING;
    }
}

void AddFontFilesToInstalledFontTable(const std::vector<std::string>& files, InstalledFontTable& table)
{
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr)
        return;
    for (const std::string& path : files)
    {
        // The real count is known only once a face is open: a collection of 4 raises it to 4 at
        // index 0, while an unreadable file ends after one try.
        long faceCount = 1;
        for (long j = 0; j < faceCount; ++j)
        {
            FT_Face face = nullptr;
            if (FT_New_Face(library, path.c_str(), j, &face) != 0)
                continue;
            faceCount = face->num_faces;
            const bool usable = face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
            if (usable)
            {
                const int style = GetFaceStyle(face);
                const FontRef key{face->family_name, style};
                const bool canonical = IsCanonicalStyleName(style, face->style_name);
                // The first face takes the key whatever its style name, so a family with only a
                // light cut is still found. Among canonical faces the last one read wins.
                auto found = table.find(key);
                if (found == table.end())
                    table[key] = InstalledFontFace{path, static_cast<int>(j)};
                else if (canonical && !(found->second.path == path && found->second.faceIndex == j))
                    found->second = InstalledFontFace{path, static_cast<int>(j)};
            }
            FT_Done_Face(face);
        }
    }
}

const InstalledFontTable& GetInstalledFontTable()
{
    if (s_InstalledFontTable == nullptr)
    {
        // The table is kept even if no face was found, so the files are not scanned again until
        // DestroyInstalledFontTable, which also invalidates references returned from here.
        s_InstalledFontTable.reset(new InstalledFontTable());
        AddFontFilesToInstalledFontTable(GetSystemFontFiles(), *s_InstalledFontTable);
    }
    return *s_InstalledFontTable;
}

void DestroyInstalledFontTable() { s_InstalledFontTable.reset(); }

std::vector<std::string> GetOSInstalledFontNames()
{
    static const char* const suffixes[] = {"", " Bold", " Italic", " Bold Italic"};
    std::vector<std::string> names;
    for (const auto& entry : GetInstalledFontTable())
        names.push_back(entry.first.family + suffixes[entry.first.style & 3]);
    return names;
}

FT_Face GetFace(FontFaceCache& cache, const FontRef& key, const std::vector<PPtr<Font>>& fallbacks)
{
    auto cached = cache.find(key);
    if (cached != cache.end())
        return cached->second;
    for (const PPtr<Font>& fallbackRef : fallbacks)
    {
        Font* fallback = fallbackRef;
        if (fallback == nullptr)
            continue;
        // Only faces the fallback has already opened are found here. They are not copied into this
        // cache: each face stays in the cache that opened it, so CloseFontFaces closes it once.
        auto found = fallback->m_FaceCache.find(key);
        if (found != fallback->m_FaceCache.end())
            return found->second;
    }
    const InstalledFontTable& table = GetInstalledFontTable();
    auto installed = table.find(key);
    if (installed == table.end())
        return nullptr;
    // The entry is made before opening, so a failure leaves a null that later calls return at
    // once. A key missing from the table gets no entry.
    FT_Face& face = cache[key];
    face = nullptr;
    if (FT_New_Face(GetFreeTypeLibrary(), installed->second.path.c_str(), installed->second.faceIndex, &face) != 0)
        face = nullptr;
    return face;
}

FT_Face GetFaceWithCharacter(FontFaceCache& cache, const FontRef& key, const std::vector<PPtr<Font>>& fallbacks,
                             unsigned character)
{
    FT_Face face = GetFace(cache, key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    // The regular face stands in when the styled one is missing or lacks the character;
    // RenderGlyphBitmap can then synthesise the style. The second call has style 0, so this
    // recurses at most once.
    if (key.style != 0)
        return GetFaceWithCharacter(cache, FontRef{key.family, 0}, fallbacks, character);
    return nullptr;
}

FT_Face FindFaceForCharacter(FontFaceCache& cache, const std::vector<std::string>& names,
                             const std::vector<PPtr<Font>>& fallbacks, int style, unsigned character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFaceWithCharacter(cache, FontRef{name, style}, fallbacks, character))
            return face;
        // Undoes the suffixes of GetOSInstalledFontNames: "Sans Bold Italic" becomes family "Sans"
        // with both style bits added. The full name was tried first, for families whose own name
        // contains these words.
        std::string family = name;
        int namedStyle = style;
        EraseFirst(family, " Bold", namedStyle, kFontStyleBold);
        EraseFirst(family, " Italic", namedStyle, kFontStyleItalic);
        if (FT_Face face = GetFaceWithCharacter(cache, FontRef{family, namedStyle}, fallbacks, character))
            return face;
    }
    for (const std::string& family : GetFallbackFontFamilies())
        if (FT_Face face = GetFaceWithCharacter(cache, FontRef{family, style}, fallbacks, character))
            return face;
    return nullptr;
}

bool RenderGlyphBitmap(FT_Face face, unsigned character, int pixelSize, int style, int renderingMode, float ascent,
                       GlyphBitmap& glyph)
{
    glyph = GlyphBitmap();
    const int faceStyle = GetFaceStyle(face);
    FT_Matrix transform;
    // The matrix is 16.16 fixed point: 0x14000 widens the glyph by 1.25 for bold, and 0x4000
    // shears it by 0.25 for italic, moving a point 8 pixels up 2 pixels right.
    transform.xx = ((style & kFontStyleBold) && !(faceStyle & kFontStyleBold)) ? 0x14000 : 0x10000;
    transform.xy = ((style & kFontStyleItalic) && !(faceStyle & kFontStyleItalic)) ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    // The transform stays on the cached face, so it is set even when it is the identity; otherwise
    // an earlier synthetic style would carry over.
    FT_Set_Transform(face, &transform, nullptr);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 16 pixels are passed as 1024.
    // Width 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 72, 72) != 0)
        return false;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    if (glyphIndex == 0)
        return false;
    const int loadFlags = GetLoadFlags(renderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // Embedded bitmaps need no rendering. For outlines, bits 16 to 19 of the load flags hold the
    // render mode, so the raster mode's mono target also selects mono rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((loadFlags >> 16) & 15)) != 0)
        return false;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
        bitmap = ConvertGlyphBitmap(*bitmap);
    if (bitmap == nullptr)
        return false;
    glyph.width = static_cast<int>(bitmap->width);
    glyph.height = static_cast<int>(bitmap->rows);
    glyph.pitch = bitmap->pitch;
    // The ascent is subtracted to measure from the top of the line: with ascent 14, a glyph 12
    // rows high standing on the baseline has its top at -2 and its bottom at -14.
    glyph.vert = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - ascent,
                       static_cast<float>(bitmap->width), -static_cast<float>(bitmap->rows));
    // The advance is in 1/64 pixel and rounds to the nearest whole: 480 / 64 = 7.5 gives 8. A
    // synthetic bold does not widen it, as the transform leaves these metrics alone.
    glyph.advance = static_cast<int>(std::floor(slot->metrics.horiAdvance / 64.0 + 0.5));
    // An empty glyph such as a space still succeeds and keeps its advance, with null pixels. A
    // bitmap whose pitch is not positive is also left without pixels.
    if (glyph.width * glyph.height != 0 && glyph.pitch > 0)
        glyph.pixels = bitmap->buffer;
    return true;
}

void ReleaseGlyphConversionBitmap()
{
    if (!s_GlyphConversionBitmapUsed)
        return;
    // Needs the FreeType library still alive. Clearing the flag lets a later conversion set the
    // bitmap up again.
    FT_Bitmap_Done(GetFreeTypeLibrary(), &s_GlyphConversionBitmap);
    s_GlyphConversionBitmapUsed = false;
}
