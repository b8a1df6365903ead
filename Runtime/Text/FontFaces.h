#pragma once
// FreeType faces of dynamic fonts: each font's cache of open faces by (family, style), the
// process-wide table of installed font faces, the search for a face that has a character
// (the font's names, its fallback fonts, the installed fonts, the fallback families), and the
// rendering of one glyph into 8-bit coverage with synthetic bold and italic. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/ObjectModel/PPtr.h"

class Font;
typedef struct FT_FaceRec_* FT_Face;

// A family and a FontStyle; ordered by name (bytes), then style.
struct FontRef
{
    std::string family;
    int style = 0;
    bool operator<(const FontRef& other) const
    {
        return family != other.family ? family < other.family : style < other.style;
    }
};

// A font's open faces; an entry may hold null: a face that failed to open is not retried.
typedef std::map<FontRef, FT_Face> FontFaceCache;
void CloseFontFaces(FontFaceCache& cache);

struct InstalledFontFace
{
    std::string path;
    int faceIndex = 0;
};
typedef std::map<FontRef, InstalledFontFace> InstalledFontTable;

// Fills the table from font files: every scalable face with a family name, keyed by (family,
// style of the face). A later face of the same key replaces the entry only when its style name
// is the canonical one ("Regular" or "Book", "Bold", "Italic" or "Oblique", "Bold Italic"), so a
// family's light or condensed cuts do not stand in for its regular face.
void AddFontFilesToInstalledFontTable(const std::vector<std::string>& files, InstalledFontTable& table);
// The table of the system's font files, built on first use.
const InstalledFontTable& GetInstalledFontTable();
void DestroyInstalledFontTable();
// One name per installed face in key order: the family, with " Bold", " Italic" or
// " Bold Italic" for the styled faces.
std::vector<std::string> GetOSInstalledFontNames();

// Bold when the face's style flags say bold, italic likewise.
int GetFaceStyle(FT_Face face);
// FreeType load flags of a FontRenderingMode; an unknown mode logs "Unknown font rendering
// mode." and renders smooth and unhinted.
int GetLoadFlags(int renderingMode);

FT_Face GetFace(FontFaceCache& cache, const FontRef& key, const std::vector<PPtr<Font>>& fallbacks);
FT_Face GetFaceWithCharacter(FontFaceCache& cache, const FontRef& key, const std::vector<PPtr<Font>>& fallbacks,
                             unsigned character);
FT_Face FindFaceForCharacter(FontFaceCache& cache, const std::vector<std::string>& names,
                             const std::vector<PPtr<Font>>& fallbacks, int style, unsigned character);

// One rendered glyph. pixels is null when there is no glyph or it is empty; it stays valid until
// the next rendering.
struct GlyphBitmap
{
    int width = 0;
    int height = 0;
    int pitch = 0;
    Rectf vert;      // relative to the pen, y up: top-left corner and a negative height
    int advance = 0; // whole pixels
    const uint8_t* pixels = nullptr;
};

// Renders the character of the face at the pixel size; bold and italic the face lacks are
// synthesised. False when the face has no such glyph or FreeType fails.
bool RenderGlyphBitmap(FT_Face face, unsigned character, int pixelSize, int style, int renderingMode, float ascent,
                       GlyphBitmap& glyph);
void ReleaseGlyphConversionBitmap();
