/*
 * Reads font entries, measures their files with FreeType and writes them as Font objects.
 * ReadFontAssets comes first and takes only what the description says. ReadFontFiles then loads
 * the bytes and fills in family, ascent, line spacing and kerning, which WriteFontAssets needs.
 * Components name a font by path, which ReadFontReference turns into an index in game.fonts. That
 * list's order must not change afterwards, because both the stored path IDs and these indices
 * depend on it.
 */
#include "Tools/GameBuilder/FontAssets.h"
#include <iterator>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <filesystem>
#include <fstream>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
// The largest glyph size the player's atlas holds.
const int kLargestFontSize = 4096;
// Written for each font, since "dynamic" is the one choice "characters" accepts.
const int kDynamicFontConvertCase = -2;
// Fields the font keeps in another form are hidden in its stored tree.
const uint32_t kHidden = kMetaInnerField;

// The characters whose pairs are kerned: printable ASCII. The player's kerning search compares
// the low bytes of the characters, so wider characters would be told apart wrongly.
const uint16_t kFirstKernedCharacter = 32;
// This also sizes the glyph array in ReadKerning, which is indexed directly by character code.
const uint16_t kLastKernedCharacter = 126;

// The face's kerning table (FreeType's, in font units) for every pair of kerned characters,
// scaled to the font's size; pairs without kerning are left out. The order is the player's
// search order.
void ReadKerning(FT_Face face, double unitsPerEm, FontAssetDescription& font)
{
    font.kerning.clear();
    // The list has been emptied already, so a face without kerning data leaves no pairs.
    if (!FT_HAS_KERNING(face))
        return;
    FT_UInt glyphs[kLastKernedCharacter + 1] = {};
    // Looking the glyphs up once spares a lookup for each of the 95 x 95 pairs. FreeType gives 0
    // for a character the face lacks.
    for (uint16_t c = kFirstKernedCharacter; c <= kLastKernedCharacter; ++c)
        glyphs[c] = FT_Get_Char_Index(face, c);
    for (uint16_t left = kFirstKernedCharacter; left <= kLastKernedCharacter; ++left)
        for (uint16_t right = kFirstKernedCharacter; right <= kLastKernedCharacter; ++right)
        {
            FT_Vector offset{0, 0};
            // A pair is left out when either glyph is missing, when FreeType reports an error or
            // when the horizontal offset is zero.
            if (glyphs[left] == 0 || glyphs[right] == 0 ||
                FT_Get_Kerning(face, glyphs[left], glyphs[right], FT_KERNING_UNSCALED, &offset) != 0 || offset.x == 0)
                continue;
            // At size 16 with 2048 units per em, an offset of -128 becomes 16 * -128 / 2048 = -1.
            // The loops add pairs by left character and then by right, so the list is sorted.
            font.kerning.push_back({{left, right}, float(font.size * double(offset.x) / unitsPerEm)});
        }
}

// Reads the face's family name, ascent, line height and kerning at the size.
bool MeasureFace(FT_Library library, FontAssetDescription& font, std::string& problem)
{
    // FreeType reads straight from font.bytes without copying, so the vector must not change until
    // FT_Done_Face. Index 0 picks the first face in the file.
    FT_Face face = nullptr;
    const FT_Error opened = FT_New_Memory_Face(library, font.bytes.data(), FT_Long(font.bytes.size()), 0, &face);
    if (opened != 0)
    {
        problem = "is not a font the player can read (FreeType error " + std::to_string(opened) + ")";
        return false;
    }
    font.family = face->family_name != nullptr ? face->family_name : "";
    // FreeType reports 0 units for faces that are not scalable; 1 avoids a division by zero.
    const double unitsPerEm = face->units_per_EM != 0 ? face->units_per_EM : 1.0;
    font.ascent = float(font.size * face->ascender / unitsPerEm);
    // Zero stands for "not given", so a description that says 0 also gets the face's own line
    // height. At size 16, a height of 2304 in a 2048-unit em gives 18.
    if (font.lineSpacing == 0.0f)
        font.lineSpacing = float(font.size * face->height / unitsPerEm);
    ReadKerning(face, unitsPerEm, font);
    FT_Done_Face(face);
    return true;
}

// Describes one character record with zero values. The fonts are written with no character
// records, so this serves only to give the builder the element's layout.
void WriteCharacterInfo(ObjectDataBuilder& out)
{
    static const char* const kRect[] = {"x", "y", "width", "height"};
    const float zero[4] = {0, 0, 0, 0};
    out.Begin("CharacterInfo", "data");
    out.Version(2);
    out.UInt("index", 0);
    for (const char* name : {"uv", "vert"})
    {
        out.Begin("Rectf", name);
        out.Version(2);
        for (int i = 0; i < 4; ++i)
            out.Float(kRect[i], zero[i]);
        out.End();
    }
    out.Float("width", 0);
    out.Bool("flipped", false);
    out.Align();
    out.End();
}
} // namespace

// Appends one record to game.fonts for each entry, without opening the font files.
void ReadFontAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("fonts", "must be an array of fonts");
    for (const json& entry : given)
    {
        const std::string number = "font #" + std::to_string(game.fonts.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'fonts'");
        CheckKeys(entry, numbered, KeyTables::kFont);
        FontAssetDescription font;
        font.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, font.path, "font", numbered);
        // From here on faults give the path as well as the number, as in "font #1
        // ('Fonts/Title')".
        const Place place(number + " ('" + font.path + "')");
        font.file = ReadString(entry, "file", place, true);
        if (font.file.empty())
            place.FailField("file", "must name the font file");
        font.size = int32_t(ReadInteger(entry, "size", place, 16, 1, kLargestFontSize));
        font.style = uint32_t(ReadNamedChoice(entry, "style", place, 0,
                                              {{"normal", 0}, {"bold", 1}, {"italic", 2}, {"boldAndItalic", 3}}));
        // The default of 0 is a signal to MeasureFace to take the line height from the face.
        font.lineSpacing = ReadFloat(entry, "lineSpacing", place, 0.0f, 0.0, 100000.0);
        if (const json* names = Find(entry, "fallbackNames"))
        {
            if (!names->is_array())
                place.FailField("fallbackNames", "must be an array of font family names");
            for (const json& name : *names)
            {
                // Testing the type first matters, because get<std::string> throws on a value that
                // is not a string.
                if (!name.is_string() || name.get<std::string>().empty())
                    place.FailField("fallbackNames", "must be an array of font family names");
                font.fallbackNames.push_back(name.get<std::string>());
            }
        }
        // Glyphs are rendered by the player as texts need them, whatever the characters.
        ReadNamedChoice(entry, "characters", place, 0, {{"dynamic", 0}});
        game.fonts.push_back(font);
    }
}

// Loads and measures the files of the fonts already in game. It stops at the first font that
// fails, leaving its message in error and returning false.
bool ReadFontFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    if (game.fonts.empty())
        return true;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = descriptionPath + ": FreeType could not start, so no font can be checked";
        return false;
    }
    // Files are found relative to the description's folder, not the working directory; an absolute
    // path in "file" replaces the folder when the two are joined.
    const std::filesystem::path folder = std::filesystem::path(descriptionPath).parent_path();
    bool good = true;
    for (FontAssetDescription& font : game.fonts)
    {
        const std::string place = descriptionPath + ": font '" + font.path + "': file '" + font.file + "' ";
        std::ifstream stream(folder / font.file, std::ios::binary);
        font.bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        std::string problem;
        // A file that does not open yields no bytes, and an empty file is treated the same way.
        // MeasureFace runs only once there is something to read.
        if (!stream.is_open() || stream.bad() || font.bytes.empty())
            problem = "cannot be read";
        else if (!MeasureFace(library, font, problem))
            font.bytes.clear();
        if (!problem.empty())
        {
            error = place + problem;
            good = false;
            // Leaving by break rather than return lets the library be released below on failure
            // too.
            break;
        }
    }
    FT_Done_FreeType(library);
    return good;
}

// Finds a font by its exact path, letter case included, and returns -1 when there is none.
int FontAssetIndex(const GameDescription& game, const std::string& path)
{
    for (size_t i = 0; i < game.fonts.size(); ++i)
        if (game.fonts[i].path == path)
            return int(i);
    return -1;
}

void ReadFontReference(const json& component, const Place& place, const GameDescription& game, std::string& font,
                       int& fontIndex)
{
    font = ReadString(component, "font", place, false);
    // Without a font name, fontIndex keeps the value the caller gave it.
    if (font.empty())
        return;
    fontIndex = FontAssetIndex(game, font);
    if (fontIndex < 0)
        place.FailField("font", "names '" + font + "', which no entry of 'fonts' has");
}

// Builds one Font object per entry and adds it to file. ReadFontFiles must have succeeded first,
// otherwise the bytes and measurements would be missing.
void WriteFontAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.fonts.size(); ++i)
    {
        const FontAssetDescription& font = game.fonts[i];
        ObjectDataBuilder out("Font", 4);
        out.String("m_Name", ResourceAssetName(font.path), kMetaInnerField);
        out.Int("m_AsciiStartOffset", 0);
        out.Float("m_Kerning", 1.0f);
        out.Float("m_LineSpacing", font.lineSpacing);
        out.Int("m_CharacterSpacing", 1);
        out.Int("m_CharacterPadding", 0);
        out.Int("m_ConvertCase", kDynamicFontConvertCase);
        // File index 0 with path ID 0 refers to nothing: the font is stored without a material,
        // and further down without a texture.
        out.PPtr("Material", "m_DefaultMaterial", 0, 0);
        out.Array("vector", "m_CharacterRects", 0, [&](size_t) { WriteCharacterInfo(out); });
        out.PPtr("Texture", "m_Texture", 0, 0, kHidden);
        out.Array(
            "map", "m_KerningValues", font.kerning.size(),
            [&](size_t n) {
                // When the builder asks only for the layout, n is no valid index, so zeros are
                // written instead of reading font.kerning. This keeps a font without kerning from
                // touching an empty list.
                const bool describe = n == ObjectDataBuilder::kDescribeElement;
                out.Begin("pair", "data");
                out.Begin("pair", "first");
                out.UInt16("first", describe ? 0 : font.kerning[n].first.first);
                out.UInt16("second", describe ? 0 : font.kerning[n].first.second);
                out.End();
                out.Float("second", describe ? 0.0f : font.kerning[n].second);
                out.End();
            },
            kHidden);
        out.Float("m_PixelScale", 0.1f, kHidden);
        out.Align();
        out.ByteVector("m_FontData", font.bytes, kHidden);
        out.Align();
        out.Float("m_FontSize", float(font.size), kHidden);
        out.Float("m_Ascent", font.ascent, kHidden);
        out.UInt("m_DefaultStyle", font.style, kHidden);
        // The font's own family comes first, ahead of the fallbacks in the order the description
        // gives them. A face without a family name adds no empty entry.
        std::vector<std::string> names;
        if (!font.family.empty())
            names.push_back(font.family);
        names.insert(names.end(), font.fallbackNames.begin(), font.fallbackNames.end());
        out.Array(
            "vector", "m_FontNames", names.size(),
            [&](size_t n) { out.String("data", n == ObjectDataBuilder::kDescribeElement ? std::string() : names[n]); },
            kHidden);
        out.Array(
            "vector", "m_FallbackFonts", 0, [&](size_t) { out.PPtr("Font", "data", 0, 0); }, kHidden);
        out.Align();
        out.Int("m_FontRenderingMode", 0);
        // The path ID is derived from the font's index, the same index FontAssetIndex returns for
        // its path.
        AddBuiltObject(file, FontAssetPathID(game, i), kClassIDFont, out, kClassIDFont);
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadFontAssets checks entries against this list, so a key read there has to be listed here.
constexpr KeyInfo kFontList[] = {
    {"file", "file", "TrueType file, relative to the description"},
    {"path", "resource path", "the name scripts and components use"},
    {"size", "integer", "size in points"},
    {"style", "one of \"normal\", \"bold\", \"italic\", \"boldAndItalic\"", "font style"},
    {"lineSpacing", "number", "line spacing"},
    {"fallbackNames", "array of strings", "fonts used for missing characters"},
    {"characters", "one of \"dynamic\"", "which characters are rendered"},
};
} // namespace
const KeyTable KeyTables::kFont = {"font", "an entry of \"fonts\"", kFontList, std::size(kFontList)};
