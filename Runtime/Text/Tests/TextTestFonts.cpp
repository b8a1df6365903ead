/*
 * Supplies tests with fonts and text: a static font whose glyph table is filled in by hand, and a
 * dynamic one made by looking up an installed file, reading its bytes and building the font from
 * them.
 */
#include "Runtime/Text/Tests/TextTestFonts.h"
#include <fstream>
#include <iterator>

namespace TextTestFonts
{
std::unique_ptr<Font> MakeGridFont()
{
    std::unique_ptr<Font> font(new Font());
    font->Reset();
    font->m_FontSize = 10;
    font->m_LineSpacing = 12.0f;
    font->m_Ascent = 8.0f;
    for (int c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(c);
        const float width = c == 'i' ? 5.0f : (c == 'W' ? 30.0f : 10.0f);
        // The height is negative because glyph rectangles have y up: from 0 the quad reaches 10
        // below the pen.
        info.vert = Rectf(0.0f, 0.0f, width, -10.0f);
        info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
        info.width = width;
        font->m_CharacterRects.push_back(info);
    }
    font->CacheRects();
    return font;
}

std::string InstalledFontPath(const std::string& family, int style)
{
    const InstalledFontTable& table = GetInstalledFontTable();
    auto found = table.find(FontRef{family, style});
    return found == table.end() ? std::string() : found->second.path;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<Font> MakeDejaVuFont(int size)
{
    return CreateDynamicFontFromData(ReadFileBytes(InstalledFontPath("DejaVu Sans")), {}, size);
}

std::u16string ToUTF16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
}
