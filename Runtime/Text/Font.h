#pragma once
// Font: the asset every text drawer takes its glyphs from. A static font has a fixed glyph list
// (CharacterInfo records) over a texture made beforehand; a dynamic font (m_ConvertCase -2)
// renders glyphs on demand through FreeType from its embedded font file, its family names,
// its fallback fonts and the installed fonts, and packs them into its Alpha8 atlas
// (FontAtlas.cpp). Glyphs with index 0 to 255 at the default size and style sit in a direct
// table; every other glyph in one array sorted by (index, size, style). Main thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextPixelSize.h"
#include "Runtime/Text/RichText.h"

enum FontStyle
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleBoldAndItalic = 3
};

enum FontRenderingMode
{
    kFontRenderingSmooth = 0,       // unhinted, anti-aliased
    kFontRenderingHintedSmooth = 1, // hinted, anti-aliased
    kFontRenderingHintedRaster = 2, // hinted, 1-bit
    kFontRenderingSystemDefault = 3 // the desktop's smoothing
};

const int kDynamicFontConvertCase = -2;

struct CharacterInfo
{
    uint32_t index = 0xffffffffu; // character code minus the font's m_AsciiStartOffset
    Rectf uv;                     // normalised; run-time glyphs have a negative height
    Rectf vert;                   // relative to the pen, y up: top-left corner, negative height
    float width = 0.0f;           // advance before the font's m_Kerning
    int size = 0;                 // pixels; 0 for the font's default size
    int style = 0;                // FontStyle
    int lastUsedFrame = 0;
    bool flipped = false; // stored rotated by 90 degrees in the atlas

    // Stored: index, uv, vert, width, flipped (version 2; version 1 had no advance of its own).
    DECLARE_SERIALIZE_NO_PPTR(CharacterInfo)
};

// The glyph atlas of a dynamic font: one byte of coverage per texel, row by row from y 0.
// revision grows with every change; the texels changed since the last upload lie in the dirty
// rectangle (all of them after a reset), so the uploader sends only those (FontAtlasTexture.h).
struct FontAtlasImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    unsigned revision = 0;
    int dirtyMinX = 0, dirtyMinY = 0, dirtyMaxX = 0, dirtyMaxY = 0; // empty when min = max
    bool resized = true; // reset since the last upload: the whole texture goes again
    // The same for the font's stored texture (FontTextureObjects.h), which follows the atlas on
    // its own: the texels changed since its last copy, and whether the atlas was reset since.
    int storedDirtyMinX = 0, storedDirtyMinY = 0, storedDirtyMaxX = 0, storedDirtyMaxY = 0;
    bool storedResized = true;
};

// The stored object (class 128). A font made outside the object registry (instance ID 0, as the
// tests and the benchmark make them) works the same; only pointers to it cannot be stored.
class Font : public NamedObject
{
    REGISTER_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Font)

public:
    explicit Font(MemLabelId label = kMemFont, ObjectCreationMode mode = kCreationDefault);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Kerning 1, line spacing 0.1, no start offset, no case conversion.
    void Reset() override;
    // Converts legacy grid fonts, rebuilds the character tables and, for a dynamic font, opens
    // its faces and resets its atlas (every text user is told when the font changed in place).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Destroys the texture and material the font made for itself (FontTextureObjects.h).
    void MainThreadCleanup() override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }

    // Character queries; size 0 (or m_FontSize) is the default size.
    void GetCharacterRenderInfo(unsigned character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const;
    bool IsCharacterCached(unsigned character, int size, int style); // stamps the glyph's frame
    bool HasCharacter(unsigned character, int size, int style);
    float GetCharacterAdvance(unsigned character, int size, int style) const;
    // Leading characters whose advances sum to at most width; -1 at a missing character.
    int GetCharacterCountThatFits(const char16_t* text, int length, float width, int size, int style);
    float LineSpacingToFontSize(float value) const { return value * m_FontSize / m_LineSpacing; }
    // Rebuilds the direct and sorted tables from m_CharacterRects.
    void CacheRects();
    // Dynamic fonts only ("Font.names can only be set for dynamic fonts."); a change resets the
    // atlas.
    void SetFontNames(const std::vector<std::string>& names);

    // Opens the embedded face and computes m_Ascent and m_LineSpacing when they are not stored.
    void SetupDynamicFont();
    // The embedded font data could not be opened (the font draws with its fallback faces).
    bool IsFontDataDamaged() const { return m_FontDataDamaged; }
    // The glyph at the size (0: m_FontSize) and style, from the first face that has it.
    bool GetCharacterBitmap(unsigned character, int size, int style, GlyphBitmap& glyph);

    // The atlas (FontAtlas.cpp).
    bool CacheFontForText(const char16_t* text, int length, int size, int style,
                          const std::vector<TextFormatChange>& changes);
    bool ResetCachedTexture();
    bool AddCharacterToTexture(unsigned character, int size, int style);
    void GrowTexture(int largestSize);
    bool IsRectFree(int x, int y, int width, int height) const;
    void ResetPacker();

    float m_LineSpacing = 0.1f;
    int m_FontSize = 0;
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> m_KerningValues; // stored order
    float m_Kerning = 1.0f;
    int m_CharacterSpacing = 1;
    int m_CharacterPadding = 0;
    int m_AsciiStartOffset = 0;
    int m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<uint8_t> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    unsigned m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int m_FontRenderingMode = kFontRenderingSmooth;
    bool m_FontDataDamaged = false;

    // The stored material and glyph texture (the shader and texture layers above own their
    // classes); text drawers use the atlas image below for dynamic fonts. A dynamic font that
    // lacks them makes its own when its atlas is reset (FontTextureObjects.h).
    PPtr<Object> m_DefaultMaterial;
    PPtr<Object> m_Texture;
    // The instance IDs of the objects the font made for itself: destroyed with the font (those
    // already destroyed are skipped). Objects read with the font from a file are not in it.
    std::vector<int> m_OwnedObjectIDs;

    // The atlas: a dynamic font made by CreateDynamicFont or loaded has one; a font without one
    // draws nothing.
    std::unique_ptr<FontAtlasImage> m_Atlas;
    int m_TexWidth = 256;
    // The atlas revision last copied into the stored texture (FontTextureObjects.h).
    unsigned m_TextureRevision = ~0u;
    int m_TexHeight = 256;

    FontFaceCache m_FaceCache;

private:
    struct PackerPositionOrder
    {
        bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const
        {
            const int sumA = a.first + a.second, sumB = b.first + b.second;
            return sumA != sumB ? sumA < sumB : a.first < b.first;
        }
    };
    typedef std::set<std::pair<int, int>, PackerPositionOrder> PackerCandidates;
    struct PackedRect
    {
        int x, y, width, height;
    };

    // The record of a query, or null; size and style already normalised.
    const CharacterInfo* FindCharacter(unsigned character, int size, int style) const;
    CharacterInfo* FindCharacter(unsigned character, int size, int style);
    uint32_t CharacterIndex(unsigned character) const;
    void NormalizeSizeAndStyle(int& size, int& style) const;
    void InsertCharacter(const CharacterInfo& info);
    bool PlaceGlyphRect(int width, int height, int& x, int& y);
    void FillTexture(int x, int y, int width, int height, const uint8_t* pixels);
    void CollectUsedCharacters(std::vector<char16_t>& characters, std::vector<int>& sizes, std::vector<int>& styles,
                               const char16_t* text, int length);
    bool CachePass(const char16_t* text, int length, int size, int style, const std::vector<TextFormatChange>& changes,
                   const std::vector<int>* sizes, const std::vector<int>* styles, int& largestSize);

    std::vector<CharacterInfo> m_CharacterTable; // sorted by (index, size, style)
    std::vector<CharacterInfo> m_DirectCharacterTable;
    std::vector<PackedRect> m_PlacedRects;
    PackerCandidates m_Candidates;
    PackerCandidates::iterator m_SearchStart;
    int m_TileSize = 1;
    int m_TileIndex = 0;
    std::vector<uint8_t> m_GlyphScratch;
};

// A dynamic font with an atlas, named after its first family name, at the pixel size.
std::unique_ptr<Font> CreateDynamicFont(const std::vector<std::string>& names, int size);
// A dynamic font over font file bytes (TrueType, OpenType or anything FreeType reads), with the
// family names to look for when the file lacks a character.
std::unique_ptr<Font> CreateDynamicFontFromData(std::vector<uint8_t> fontData, const std::vector<std::string>& names,
                                                int size);

// Makes a font (a produced one: scripts' new fonts) dynamic over the bytes and family names, as
// CreateDynamicFontFromData makes its own; a font without a name takes the first family name.
// The font's texture and material are made here (named after the font).
void MakeFontDynamic(Font& font, std::vector<uint8_t> fontData, const std::vector<std::string>& names, int size);

// The player's default font "Arial.ttf": a dynamic font whose name has no installed face, so
// its glyphs come from the fallback families. Made on first use with its texture and material,
// all three hidden and never unloaded with unused assets; where the font class is registered it
// is a registered object from the start (the player's exit pass may destroy it like any other).
Font* GetDefaultFont();
// The default font with an instance ID, for scripts that are handed it.
Font* GetRegisteredDefaultFont();
// Destroys the default font with its texture and material. Runs at the text module's clean-up
// and at the runtime's clean-up (a test program's exit), before the object model goes.
void DestroyDefaultFont();
