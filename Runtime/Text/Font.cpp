#include "Runtime/Text/Font.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/TextFrameCount.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
bool CharacterKeyLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    return a.style < b.style;
}

bool IsDirectCharacter(uint32_t index, int size, int style) { return index < 256 && size == 0 && style == 0; }

// Ascent and line spacing from the first of the names that gives a face, at the font's size.
bool ComputeFontLineMetrics(Font& font, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        FT_Face face = GetFace(font.m_FaceCache, FontRef{name, 0}, font.m_FallbackFonts);
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(font.m_FontSize, 0)), 0);
        const double ppem = face->size->metrics.y_ppem;
        const double unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 1.0;
        font.m_Ascent = static_cast<float>(ppem * face->ascender / unitsPerEm);
        font.m_LineSpacing = static_cast<float>(ppem * face->height / unitsPerEm);
        return true;
    }
    return false;
}

// The default font. Made through the font class's factory where the class is registered, so
// that any destruction path frees it alike; with plain new otherwise (programs without the
// object model). The font's destructor forgets it, whoever destroys it.
Font* s_DefaultFont = nullptr;
bool s_DefaultFontProduced = false;
// Hidden, never saved and never unloaded with the unused assets: the font belongs to the module.
const int kDefaultFontHideFlags = 61;

// A test program ends without the module's clean-up: the default font and its objects go with
// the runtime's clean-ups, before the object model's (a lower order is cleaned up later).
RegisterRuntimeInitializeAndCleanup s_DefaultFontCleanup(nullptr, &DestroyDefaultFont,
                                                         kRuntimeInitializeOrderPoolUsers);
}

Font::Font(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_DirectCharacterTable(256)
{
    ResetPacker();
}

Font::~Font()
{
    // A cached layout of this font would keep a dangling font and, at the same address, could
    // answer for another font's text.
    TextMeshGenerator::DestroyGeneratorsOfFont(this);
    // A font deleted without being detached first (made outside the registry) still frees what
    // it made.
    DestroyOwnedFontObjects(*this);
    CloseFontFaces(m_FaceCache);
    if (s_DefaultFont == this)
    {
        s_DefaultFont = nullptr;
        s_DefaultFontProduced = false;
    }
}

void Font::MainThreadCleanup()
{
    Super::MainThreadCleanup();
    DestroyOwnedFontObjects(*this);
}

void Font::Reset()
{
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

uint32_t Font::CharacterIndex(unsigned character) const
{
    int code = static_cast<int>(character);
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        code = static_cast<int8_t>(character & 0xff);
        if (m_ConvertCase == 1 && code >= 'a' && code <= 'z')
            code -= 32;
        else if (m_ConvertCase == 2 && code >= 'A' && code <= 'Z')
            code += 32;
    }
    return static_cast<uint32_t>(code - m_AsciiStartOffset);
}

void Font::NormalizeSizeAndStyle(int& size, int& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

const CharacterInfo* Font::FindCharacter(unsigned character, int size, int style) const
{
    return const_cast<Font*>(this)->FindCharacter(character, size, style);
}

CharacterInfo* Font::FindCharacter(unsigned character, int size, int style)
{
    const uint32_t index = CharacterIndex(character);
    if (IsDirectCharacter(index, size, style))
        return &m_DirectCharacterTable[index];
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    auto found = std::lower_bound(m_CharacterTable.begin(), m_CharacterTable.end(), key, &CharacterKeyLess);
    if (found == m_CharacterTable.end() || CharacterKeyLess(key, *found))
        return nullptr;
    return &*found;
}

void Font::GetCharacterRenderInfo(unsigned character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(character, size, style);
    vert = info != nullptr ? info->vert : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    uv = info != nullptr ? info->uv : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    flipped = info != nullptr && info->flipped;
}

bool Font::IsCharacterCached(unsigned character, int size, int style)
{
    NormalizeSizeAndStyle(size, style);
    CharacterInfo* info = FindCharacter(character, size, style);
    // A direct-table entry without advance is a character never recorded (or one no face had,
    // which is tried again).
    if (info == nullptr || (IsDirectCharacter(CharacterIndex(character), size, style) && info->width == 0.0f))
        return false;
    info->lastUsedFrame = GetTextFrameCount();
    return true;
}

bool Font::HasCharacter(unsigned character, int size, int style)
{
    if (IsDynamic())
        return character >= 32;
    return IsCharacterCached(character, size, style);
}

float Font::GetCharacterAdvance(unsigned character, int size, int style) const
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(character, size, style);
    return info != nullptr ? info->width * m_Kerning : 0.0f;
}

int Font::GetCharacterCountThatFits(const char16_t* text, int length, float width, int size, int style)
{
    CacheFontForText(text, length, size, style, {});
    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const float advance = GetCharacterAdvance(text[i], size, style);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return length;
}

void Font::InsertCharacter(const CharacterInfo& info)
{
    if (!IsDirectCharacter(info.index, info.size, info.style))
    {
        auto at = std::lower_bound(m_CharacterTable.begin(), m_CharacterTable.end(), info, &CharacterKeyLess);
        if (at == m_CharacterTable.end() || CharacterKeyLess(info, *at))
            m_CharacterTable.insert(at, info);
    }
    else
        m_DirectCharacterTable[info.index] = info;
}

void Font::CacheRects()
{
    m_DirectCharacterTable.assign(256, CharacterInfo());
    m_CharacterTable.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == 0xffffffffu)
            info.index = static_cast<uint32_t>(i);
        InsertCharacter(info);
    }
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetCachedTexture();
}

void Font::SetupDynamicFont()
{
    FT_Library library = GetFreeTypeLibrary();
    if (!m_FontData.empty() && m_FaceCache.empty() && library != nullptr)
    {
        FT_Face face = nullptr;
        const FT_Long size = static_cast<FT_Long>(m_FontData.size());
        m_FontDataDamaged = FT_New_Memory_Face(library, m_FontData.data(), size, 0, &face) != 0;
        if (m_FontDataDamaged)
        {
            // Named, since a game's data keeps every font of a scene in one file.
            const char* name =
                GetName()[0] != '\0' ? GetName() : (m_FontNames.empty() ? "" : m_FontNames.front().c_str());
            ErrorStringObject(Format("Failed to load font from memory: the font data of font '%s' is damaged", name),
                              GetInstanceID());
        }
        else
        {
            const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int style = GetFaceStyle(face);
            m_FaceCache[FontRef{family, style}] = face;
            FT_Face regular = nullptr;
            if (style != 0 && FT_New_Memory_Face(library, m_FontData.data(), size, 0, &regular) == 0)
                m_FaceCache[FontRef{family, 0}] = regular;
        }
    }
    if (m_Ascent == 0.0f && !ComputeFontLineMetrics(*this, m_FontNames))
        ComputeFontLineMetrics(*this, GetFallbackFontFamilies());
}

bool Font::GetCharacterBitmap(unsigned character, int size, int style, GlyphBitmap& glyph)
{
    glyph = GlyphBitmap();
    if (size == 0)
        size = m_FontSize;
    // A glyph larger than the largest atlas could never be placed; rendering it would only cost
    // (a rich-text size tag of a million pixels asks for a bitmap of terabytes).
    if (size <= 0 || size > kFontTextureSizeLimit)
        return false;
    FT_Face face = FindFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, style, character);
    if (face != nullptr && RenderGlyphBitmap(face, character, size, style, m_FontRenderingMode, m_Ascent, glyph))
        return true;
    // No face has the character, or the one that claims it cannot render it (a damaged font
    // file): the default font's faces are tried.
    Font* fallback = GetDefaultFont();
    if (fallback == this)
        return false;
    FT_Face other =
        FindFaceForCharacter(fallback->m_FaceCache, fallback->m_FontNames, fallback->m_FallbackFonts, style, character);
    return other != nullptr && other != face &&
           RenderGlyphBitmap(other, character, size, style, m_FontRenderingMode, m_Ascent, glyph);
}

void MakeFontDynamic(Font& font, std::vector<uint8_t> fontData, const std::vector<std::string>& names, int size)
{
    if (!names.empty() && *font.GetName() == '\0')
        font.SetName(names.front().c_str());
    font.m_ConvertCase = kDynamicFontConvertCase;
    font.m_FontNames = names;
    font.m_FontData = std::move(fontData);
    font.m_Atlas = std::make_unique<FontAtlasImage>();
    font.m_FontSize = size;
    font.SetupDynamicFont();
    font.ResetCachedTexture();
}

std::unique_ptr<Font> CreateDynamicFontFromData(std::vector<uint8_t> fontData, const std::vector<std::string>& names,
                                                int size)
{
    std::unique_ptr<Font> font(new Font());
    font->Reset();
    MakeFontDynamic(*font, std::move(fontData), names, size);
    return font;
}

std::unique_ptr<Font> CreateDynamicFont(const std::vector<std::string>& names, int size)
{
    return CreateDynamicFontFromData({}, names, size);
}

Font* GetDefaultFont()
{
    if (s_DefaultFont == nullptr)
    {
        Font* font = static_cast<Font*>(Object::Produce(ClassID(Font), 0, kMemFont));
        s_DefaultFontProduced = font != nullptr;
        if (font == nullptr)
            font = new Font();
        s_DefaultFont = font;
        // Set before the font makes its texture and material, which take them over.
        font->SetHideFlags(kDefaultFontHideFlags);
        font->SetName("Arial.ttf");
        font->Reset();
        MakeFontDynamic(*font, {}, {"Arial"}, 16);
    }
    return s_DefaultFont;
}

Font* GetRegisteredDefaultFont()
{
    Font* font = GetDefaultFont();
    if (font->GetInstanceID() == 0)
        Object::AllocateAndAssignInstanceID(font);
    return font;
}

void DestroyDefaultFont()
{
    Font* font = s_DefaultFont;
    if (font == nullptr)
        return;
    if (s_DefaultFontProduced)
        DestroySingleObject(font); // detached, then freed as its factory allocated it
    else
    {
        if (font->GetInstanceID() != 0)
            DetachObjectBeforeDelete(font);
        delete font;
    }
    s_DefaultFont = nullptr;
    s_DefaultFontProduced = false;
}
