/*
 * Checks dynamic fonts from the file on disk to the laid-out text: listing font files, choosing a
 * face by name and style, reading line metrics, rendering glyph bitmaps and building a mesh. The
 * expected widths and ink box come from a FreeType library the test opens itself, so the layout is
 * compared with an independent measure. Damaged font data must lead to a report and a fallback
 * face. The tests need the DejaVu fonts installed, since the expected names and numbers are
 * theirs.
 */
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cmath>
#include <cstring>
#include <fstream>
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/Tests/TextTestFonts.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
struct FaceLookupCase
{
    const char* what;
    const char* name;
    int style;
    const char* family; // the family of the face found
    int faceStyle;      // its FontStyle
};

const FaceLookupCase kFaceLookupCases[] = {
    {"a family by its name", "DejaVu Serif", kFontStyleNormal, "DejaVu Serif", kFontStyleNormal},
    {"the style's own face", "DejaVu Serif", kFontStyleBold, "DejaVu Serif", kFontStyleBold},
    {"a style named after the family", "DejaVu Sans Bold", kFontStyleNormal, "DejaVu Sans", kFontStyleBold},
    {"bold and italic named after the family", "DejaVu Serif Bold Italic", kFontStyleNormal, "DejaVu Serif",
     kFontStyleBoldAndItalic},
    {"a name nobody has falls back to the default family", "No Such Family", kFontStyleNormal, "DejaVu Sans",
     kFontStyleNormal},
    {"the regular face, not a light cut of the family", "DejaVu Sans", kFontStyleNormal, "DejaVu Sans",
     kFontStyleNormal},
};

TEST(DynamicFont, FindsTheFaceByNameStyleAndFallbackFamilies)
{
    for (const FaceLookupCase& c : kFaceLookupCases)
    {
        // A new cache for each case keeps a face opened by an earlier case from answering this
        // one.
        FontFaceCache cache;
        FT_Face face = FindFaceForCharacter(cache, {c.name}, {}, c.style, 'A');
        ASSERT_NE(face, nullptr) << c.what;
        EXPECT_STREQ(face->family_name, c.family) << c.what;
        EXPECT_EQ(GetFaceStyle(face), c.faceStyle) << c.what;
        // A light cut can share the family name and FontStyle of the regular face, so only the
        // style name tells them apart.
        if (c.faceStyle == kFontStyleNormal)
            EXPECT_STRNE(face->style_name, "ExtraLight") << c.what;
        CloseFontFaces(cache);
    }
}

TEST(DynamicFont, TheRegularFaceWinsOverOtherCutsWhateverTheFileOrder)
{
    const std::string regular = TextTestFonts::InstalledFontPath("DejaVu Sans");
    // The light cut is expected in the same folder as the regular file.
    const std::string light = regular.substr(0, regular.rfind('/')) + "/DejaVuSans-ExtraLight.ttf";
    // Both files compete for the single entry with this family name and style 0. Trying both
    // orders shows that neither the first nor the last file wins merely by its place.
    for (const auto& files : {std::vector<std::string>{light, regular}, std::vector<std::string>{regular, light}})
    {
        InstalledFontTable table;
        AddFontFilesToInstalledFontTable(files, table);
        ASSERT_EQ(table.count(FontRef{"DejaVu Sans", 0}), 1u);
        EXPECT_EQ(table.at(FontRef{"DejaVu Sans", 0}).path, regular);
    }
}

TEST(DynamicFont, ListsFontFilesByExtensionInByteOrder)
{
    TemporaryFolder folder;
    const std::string root = folder.Path();
    // The names are created out of order and mix upper and lower case. "plain" has no dot, and
    // "e.ttfx" only begins like a font extension.
    for (const char* name : {"b.TTC", "a.ttf", "c.OtF", "d.dfont", "notes.txt", "plain", "e.ttfx"})
        std::ofstream(folder / name) << "x";
    const std::vector<std::string> files = ListFontFilesInFolders({root});
    // Lowering is for the comparison only: the paths keep "TTC" and "OtF" as they are on disk.
    const std::vector<std::string> expected = {root + "/a.ttf", root + "/b.TTC", root + "/c.OtF", root + "/d.dfont"};
    EXPECT_EQ(files, expected);
}

TEST(DynamicFont, NamesTheInstalledFacesWithTheirStyles)
{
    const std::vector<std::string> names = GetOSInstalledFontNames();
    for (const char* name : {"DejaVu Sans", "DejaVu Sans Bold", "DejaVu Serif Bold Italic"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(GetFallbackFontFamilies().size(), 7u);
    // Comparing addresses shows that repeated calls return one shared list, so a reference to it
    // stays valid.
    EXPECT_EQ(&GetFallbackFontFamilies(), &GetFallbackFontFamilies());
}

TEST(DynamicFont, AnEmbeddedFileNamesTheFontAndGivesItsLineMetrics)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeDejaVuFont(32);
    // This has to stop the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(font->m_FontNames.empty());
    EXPECT_EQ(font->m_FontNames.front(), "DejaVu Sans");
    // DejaVu Sans: 2048 units per em, ascender 1901, line height 2384.
    EXPECT_NEAR(font->m_Ascent, 32.0 * 1901 / 2048, 1e-4);
    // At 32 pixels this is exactly 37.25, and the ascent above is about 29.703. Neither is whole,
    // so metrics rounded to pixels would fail here.
    EXPECT_NEAR(font->m_LineSpacing, 32.0 * 2384 / 2048, 1e-4);
}

// A case holds a function instead of the bytes, so the installed font is read when the case runs
// and not during static initialisation.
struct HostileFontCase
{
    const char* what;
    std::vector<uint8_t> (*make)();
};

std::vector<uint8_t> DejaVuBytes()
{
    return TextTestFonts::ReadFileBytes(TextTestFonts::InstalledFontPath("DejaVu Sans"));
}

std::vector<uint8_t> TruncatedFont()
{
    std::vector<uint8_t> bytes = DejaVuBytes();
    // Records of 16 bytes start at byte 12, so a directory of up to 124 tables still fits (12 + 16
    // * 124 = 1996). Table data past byte 2000 is gone while the directory still points to it.
    bytes.resize(2000);
    return bytes;
}

// Every table of the directory claims 2 GB at an offset past the end of the file.
std::vector<uint8_t> HugeTablesFont()
{
    std::vector<uint8_t> bytes = DejaVuBytes();
    // Font files are big-endian: the table count is the 16-bit number at byte 4.
    const int tables = (bytes[4] << 8) | bytes[5];
    for (int t = 0; t < tables; ++t)
    {
        // A directory record holds a tag, a checksum, an offset and a length of four bytes each.
        // Table 2 therefore starts at byte 44, with its offset at 52 and its length at 56.
        uint8_t* record = &bytes[12 + 16 * t];
        // Read as big-endian this is 2147483632, just below 2^31. It stays positive in a signed
        // 32-bit number, but offset plus length does not fit in one.
        const uint8_t huge[4] = {0x7f, 0xff, 0xff, 0xf0};
        std::memcpy(record + 8, huge, 4);
        std::memcpy(record + 12, huge, 4);
    }
    return bytes;
}

std::vector<uint8_t> NotAFont()
{
    const char text[] = "This is a text file, not a font.";
    // sizeof counts the terminating zero too, which gives 33 bytes.
    return std::vector<uint8_t>(text, text + sizeof(text));
}

const HostileFontCase kHostileFontCases[] = {
    {"a truncated font file", &TruncatedFont},
    {"a font whose tables claim 2 GB each", &HugeTablesFont},
    {"a file that is not a font", &NotAFont},
};

TEST(DynamicFont, HostileFontFilesReportAndDrawWithTheFallbackFont)
{
    for (const HostileFontCase& c : kHostileFontCases)
    {
        // The capture has to exist before the font is created, since the damage is reported during
        // creation.
        KavriTestSupport::LogCapture log;
        std::unique_ptr<Font> font = CreateDynamicFontFromData(c.make(), {"Broken"}, 16);
        EXPECT_TRUE(log.Contains("Failed to load font from memory: the font data of font 'Broken' is damaged"))
            << c.what << ": " << log.Text();
        const std::u16string text = u"Hi";
        // The load failure still leaves a usable Font object. No face comes from its data, so the
        // letters have to be found through the fallback families.
        ASSERT_TRUE(font->CacheFontForText(text.data(), 2, 0, 0, {})) << c.what;
        EXPECT_GT(font->GetCharacterAdvance('H', 0, 0), 0.0f) << c.what << ": drawn with a fallback face";
    }
}

// FreeType's own measure of a string: unhinted advances, rounded, and the ink box of the glyphs
// in layout space (y down from the top of the line).
struct FreeTypeMeasure
{
    float advance = 0.0f;
    float inkLeft = 1e9f, inkRight = -1e9f, inkTop = 1e9f, inkBottom = -1e9f;
    float ascent = 0.0f, lineHeight = 0.0f;
};

// Walks the string with a pen position, widening the ink box by each glyph's bitmap before moving
// on. Kerning is not applied, and the text must be ASCII because each char is taken as one
// character code.
FreeTypeMeasure MeasureWithFreeType(const std::string& text, int size)
{
    FreeTypeMeasure measure;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, TextTestFonts::InstalledFontPath("DejaVu Sans").c_str(), 0, &face);
    // The size is in 1/64 points, and at 72 dpi one point is one pixel: 32 becomes 2048, which is
    // 32 pixels per em.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    // Scaled from font units because FreeType's own scaled ascender is rounded to whole pixels: 32
    // * 1901 / 2048 gives 29.703.
    measure.ascent = static_cast<float>(face->size->metrics.y_ppem * double(face->ascender) / face->units_per_EM);
    measure.lineHeight = static_cast<float>(face->size->metrics.y_ppem * double(face->height) / face->units_per_EM);
    for (char c : text)
    {
        // The bitmap box read below exists only after rendering, and hinting would change the
        // advance.
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        // A space has no bitmap. It moves the pen but must not stretch the ink box.
        if (slot->bitmap.width > 0)
        {
            measure.inkLeft = std::min(measure.inkLeft, measure.advance + slot->bitmap_left);
            measure.inkRight = std::max(measure.inkRight, measure.advance + slot->bitmap_left + slot->bitmap.width);
            // bitmap_top counts upwards from the baseline while layout y runs down from the line's
            // top. With an ascent of 29.703, a glyph reaching 24 pixels above the baseline starts
            // at 5.703.
            measure.inkTop = std::min(measure.inkTop, measure.ascent - slot->bitmap_top);
            measure.inkBottom =
                std::max(measure.inkBottom, measure.ascent - slot->bitmap_top + static_cast<float>(slot->bitmap.rows));
        }
        // Advances are in 1/64 pixels and rounded half up for each glyph, not once for the line:
        // 1234 / 64 is 19.28 and adds 19.
        measure.advance += std::floor(slot->metrics.horiAdvance / 64.0f + 0.5f);
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return measure;
}

TEST(DynamicFont, TheGeneratedTextMatchesFreeTypesOwnMetrics)
{
    std::unique_ptr<Font> font = TextTestFonts::MakeDejaVuFont(32);
    const std::string line = "Hello, Wavy Text!";
    const FreeTypeMeasure measure = MeasureWithFreeType(line, 32);
    TextMeshGenerator* generator = TextMeshGenerator::Get(TextTestFonts::ToUTF16(line), font.get(), 0, 0, 0.0f, 4.0f,
                                                          1.0f, false, false, ColorRGBA32(255, 255, 255, 255), 0, 0);
    // Exact comparison works because the width is a sum of whole numbers, which a float holds
    // without error at this size.
    EXPECT_EQ(generator->GetRect().width, measure.advance);
    EXPECT_NEAR(generator->GetRect().height, measure.lineHeight, 1e-3);
    EXPECT_EQ(generator->GetLineCount(), 1);
    const TextMeshData& mesh = generator->GetMesh();
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // Going through the index list means that only vertices the triangles use count towards the
    // box.
    for (size_t k = 0; k < mesh.subMeshes[0].size(); ++k)
    {
        const Vector3f& p = mesh.positions[mesh.subMeshes[0][k]];
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_NEAR(left, measure.inkLeft, 1e-3);
    EXPECT_NEAR(right, measure.inkRight, 1e-3);
    EXPECT_NEAR(top, measure.inkTop, 1e-3);
    EXPECT_NEAR(bottom, measure.inkBottom, 1e-3);

    TextMeshGenerator* three = TextMeshGenerator::Get(u"Hello\nWavy\nText", font.get(), 0, 0, 0.0f, 4.0f, 1.0f, false,
                                                      false, ColorRGBA32(255, 255, 255, 255), 0, 0);
    EXPECT_EQ(three->GetLineCount(), 3);
    // Three lines are 3 * 37.25 = 111.75 high, so no extra gap is added between or after lines.
    EXPECT_NEAR(three->GetRect().height, 3 * measure.lineHeight, 1e-3);
    // The generators stay in a shared cache and are dropped here while the font they were made
    // with still exists.
    TextMeshGenerator::DestroyAll();
}

TEST(DynamicFont, SyntheticBoldWidensAndItalicSlantsAFaceThatLacksThem)
{
    // The math family has one upright regular face: bold and italic are made by a transform.
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Math TeX Gyre"}, 32);
    GlyphBitmap glyph;
    ASSERT_TRUE(font->GetCharacterBitmap('l', 0, kFontStyleNormal, glyph));
    // Copied out because the same glyph structure is filled again by the next calls.
    const int upright = glyph.width;
    ASSERT_TRUE(font->GetCharacterBitmap('l', 0, kFontStyleBold, glyph));
    EXPECT_GT(glyph.width, upright);
    ASSERT_TRUE(font->GetCharacterBitmap('l', 0, kFontStyleItalic, glyph));
    EXPECT_GT(glyph.width, upright);
    // A family with a bold face draws the bold shapes without widening them further.
    std::unique_ptr<Font> serif = CreateDynamicFont({"DejaVu Serif"}, 32);
    GlyphBitmap own, widened;
    ASSERT_TRUE(serif->GetCharacterBitmap('l', 0, kFontStyleBold, own));
    // The bold face is now reached by name with the normal style, so no bold is asked for and none
    // can be synthesised. Equal widths prove that the first bitmap was not widened either.
    serif->m_FontNames = {"DejaVu Serif Bold"};
    ASSERT_TRUE(serif->GetCharacterBitmap('l', 0, kFontStyleNormal, widened));
    EXPECT_EQ(own.width, widened.width);
}

TEST(DynamicFont, HintedRasterGlyphsBecomeFullBytes)
{
    std::unique_ptr<Font> font = CreateDynamicFont({"DejaVu Sans"}, 24);
    // The mode is set before the first glyph is requested, so no bitmap made in the default mode
    // is involved.
    font->m_FontRenderingMode = kFontRenderingHintedRaster;
    GlyphBitmap glyph;
    ASSERT_TRUE(font->GetCharacterBitmap('A', 0, 0, glyph));
    ASSERT_NE(glyph.pixels, nullptr);
    for (int row = 0; row < glyph.height; ++row)
        for (int column = 0; column < glyph.width; ++column)
        {
            // Rows are pitch bytes apart, which need not equal the width. FreeType packs eight
            // pixels into a byte for one-bit bitmaps, so this also shows that they were expanded
            // to a byte each.
            const uint8_t value = glyph.pixels[row * glyph.pitch + column];
            ASSERT_TRUE(value == 0 || value == 255) << int(value);
        }
}

TEST(DynamicFont, AnUnknownRenderingModeIsReportedAndRendersSmooth)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(GetLoadFlags(7), FT_LOAD_NO_HINTING);
    EXPECT_TRUE(log.Contains("Unknown font rendering mode."));
}

TEST(DynamicFont, FreeTypeAllocatesThroughTheEngineAndStopsCleanly)
{
    FreeTypeInstance instance;
    ASSERT_EQ(InitFreeTypeWithEngineMemory(instance), 0);
    ASSERT_NE(instance.library, nullptr);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(instance.library, TextTestFonts::InstalledFontPath("DejaVu Sans").c_str(), 0, &face), 0);
    // The face was allocated by this library and has to be closed before the library is shut down.
    FT_Done_Face(face);
    DoneFreeTypeWithEngineMemory(instance);
    EXPECT_EQ(instance.library, nullptr);
}
}
