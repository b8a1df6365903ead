// Fonts written by the game builder: the font read back by the player's own class from
// "resources.assets" (dynamic, its size, style, names, line spacing and the file's bytes) and
// drawing glyphs from the file, the layout the engine's class describes, and the faults of a
// description, each naming the file, the font and the field.
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// The tests read this installed font by its absolute path and compare against its own
// measurements, so they need the file to exist here, and a different font would change the
// expected numbers.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Puts a list of fonts and a list of scene objects, both with their brackets, into a game of one
// scene. Font cases that need no objects leave the second list out.
std::string FontGame(const std::string& fonts, const std::string& objects = "[]")
{
    return R"({"companyName": "Studio", "productName": "Letters", "fonts": )" + fonts +
           R"(, "scenes": [{"name": "Main", "objects": )" + objects + "}]}";
}

// The text mesh sets its fields by name where they have names: "middleCenter" is read back as 4
// and "right" as 2. The renderer beside it names no materials.
const char* const kSignObjects = R"([{"name": "Sign", "components": [
    {"type": "TextMesh", "text": "Hi", "font": "Fonts/Sans", "characterSize": 0.5, "anchor": "middleCenter",
     "alignment": "right", "offsetZ": 2, "fontSize": 30, "fontStyle": "italic", "richText": false,
     "color": [1, 0, 0, 1]},
    {"type": "MeshRenderer"}]}])";

size_t FileSize(const char* path) { return size_t(std::filesystem::file_size(path)); }

// Writes a game with two fonts and a text mesh before each test; LoadFont then finds a font by the
// path it was given.
class FontAssetsTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        StartFreeType();
        // The same file is used twice. The first entry sets size, style and a fallback name; the
        // second sets only the line spacing, so its size and style show the defaults.
        const std::string fonts = std::string(R"([{"file": ")") + kDejaVuSans +
                                  R"(", "path": "Fonts/Sans", "size": 24, "style": "bold",
              "fallbackNames": ["DejaVu Serif"]},
             {"file": ")" + kDejaVuSans +
                                  R"(", "path": "Fonts/Spaced", "lineSpacing": 40}])";
        const std::filesystem::path description = std::filesystem::path(m_Folder.Path()) / "game.json";
        // The stream is a temporary, destroyed at the end of the statement, so the text is flushed
        // and the file closed before it is read below.
        std::ofstream(description) << FontGame(fonts, kSignObjects);
        GameDescription game;
        std::string error;
        ASSERT_TRUE(ReadGameDescriptionFile(description.string(), game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
    // Looks a path up in the resource manager's table and returns the font it leads to. The result
    // is null when there is no manager, when the path has no entry or more than one, or when the
    // entry is not a font. The tests ask in lower case for paths described with capitals.
    Font* LoadFont(const char* path)
    {
        auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
        if (resources == nullptr)
            return nullptr;
        const ResourceManager::range entries = resources->GetPathRange(path);
        // A path leads to a range of entries; exactly one is wanted, so this turns away both a
        // missing font and a font written twice.
        if (std::distance(entries.first, entries.second) != 1)
            return nullptr;
        return dynamic_pptr_cast<Font>(PPtrToObject(entries.first->second.GetInstanceID()));
    }
};
} // namespace

TEST_F(FontAssetsTest, TheFontsComeBackDynamicWithTheirSettingsAndDrawGlyphsFromTheFile)
{
    Font* sans = LoadFont("fonts/sans");
    ASSERT_NE(nullptr, sans);
    EXPECT_STREQ("Sans", sans->GetName());
    EXPECT_TRUE(sans->IsDynamic());
    EXPECT_EQ(24, sans->m_FontSize);
    EXPECT_EQ(unsigned(kFontStyleBold), sans->m_DefaultStyle);
    ASSERT_EQ(2u, sans->m_FontNames.size());
    // The description does not give this name, only the fallback, which must come after it.
    EXPECT_EQ("DejaVu Sans", sans->m_FontNames[0]);
    EXPECT_EQ("DejaVu Serif", sans->m_FontNames[1]);
    // The font's data has the length of the source file: the file is carried whole in the written
    // game.
    EXPECT_EQ(FileSize(kDejaVuSans), sans->m_FontData.size());
    // DejaVu Sans: 2384 font units of line height and 1901 of ascent in 2048 to the em.
    EXPECT_NEAR(24.0 * 2384 / 2048, sans->m_LineSpacing, 0.01);
    // Font units are scaled by size over units per em: 24 * 1901 / 2048 is about 22.28 pixels, and
    // the line height above is 27.94.
    EXPECT_NEAR(24.0 * 1901 / 2048, sans->m_Ascent, 0.01);
    // The advance below is asked for only once the text has been cached.
    ASSERT_TRUE(sans->CacheFontForText(u"Ab", 2, 0, 0, {}));
    EXPECT_GT(sans->GetCharacterAdvance('A', 0, 0), 0.0f);

    Font* spaced = LoadFont("fonts/spaced");
    ASSERT_NE(nullptr, spaced);
    // This entry gives neither size nor style, so 16 and, below, a style of 0 are the defaults.
    EXPECT_EQ(16, spaced->m_FontSize);
    // A line spacing that is given is kept as it stands; worked out from the font at size 16 it
    // would be 18.625.
    EXPECT_EQ(40.0f, spaced->m_LineSpacing);
    EXPECT_EQ(0u, spaced->m_DefaultStyle);
}

// FreeType's own layout of a line at a pixel size: rounded advances plus the face's kerning
// between neighbours, fitted to whole pixels; the right edge of the last inked glyph.
float KernedInkRightWithFreeType(const std::string& text, int size)
{
    // A library and face of its own keep this measurement apart from the engine's font code, which
    // it is used to check.
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kDejaVuSans, 0, &face);
    // FreeType takes the size in 64ths of a point. At 72 dots per inch a point is a pixel, so size
    // 32 is passed as 2048 and gives 32 pixels to the em.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    float pen = 0.0f, inkRight = 0.0f;
    FT_UInt previous = 0;
    for (char c : text)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c));
        // Rendering fills in the bitmap's left offset and width, which the ink's edge is worked
        // out from below.
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        // Index 0 stands for no glyph before this one, so the first letter gets no kerning.
        if (previous != 0)
        {
            FT_Vector kerning{0, 0};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            // The default kerning mode gives whole pixels, but in 64ths, so -128 moves the pen
            // back by 2.
            pen += float(kerning.x) / 64.0f;
        }
        const FT_GlyphSlot slot = face->glyph;
        // A space has no bitmap: it moves the pen on but leaves the ink's right edge where it was.
        if (slot->bitmap.width > 0)
            inkRight = pen + float(slot->bitmap_left) + float(slot->bitmap.width);
        // Rounds the advance to the nearest whole pixel, halves upwards: 672 / 64 is 10.5 and
        // becomes 11.
        pen += std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
        previous = glyph;
    }
    // The face goes first, because releasing the library also destroys the faces that still belong
    // to it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return inkRight;
}

// The written font kerns as FreeType does: its table holds the face's pairs scaled to the
// font's size, in the order the layout searches, and the glyphs of a line laid out at another
// size end where FreeType's own kerned line ends.
TEST_F(FontAssetsTest, TheFontKernsAsFreeTypeDoes)
{
    Font* spaced = LoadFont("fonts/spaced");
    ASSERT_NE(nullptr, spaced);
    const auto& kerning = spaced->m_KerningValues;
    ASSERT_FALSE(kerning.empty());
    bool ordered = true;
    bool foundWa = false;
    for (size_t i = 0; i < kerning.size(); ++i)
    {
        // Pairs are compared by left character, then right. The comparison is strict, so a pair
        // listed twice breaks the order as well.
        if (i > 0 && !(kerning[i - 1].first < kerning[i].first))
            ordered = false;
        if (kerning[i].first == std::make_pair(uint16_t('W'), uint16_t('a')))
        {
            foundWa = true;
            // DejaVu Sans kerns "Wa" by -131 of 2048 units to the em; the font is 16 pixels.
            EXPECT_NEAR(kerning[i].second, -131.0 * 16 / 2048, 1e-4);
        }
        // A pair that does not kern has no place in the table, so no entry may be zero.
        EXPECT_NE(0.0f, kerning[i].second);
    }
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(foundWa);

    const std::string line = "Hello, Wavy Text!";
    // Widening each char to a 16-bit unit is correct only because the line is plain ASCII.
    std::u16string text(line.begin(), line.end());
    // The text is laid out at 32 while the font was written at 16, so the table's values must be
    // scaled: "Wa" goes from about -1.02 pixels to about -2.05.
    TextMeshGenerator* generator = TextMeshGenerator::Get(text, spaced, 0, 0, 0.0f, 4.0f, 1.0f, false, true,
                                                          ColorRGBA32(255, 255, 255, 255), 32, 0);
    const TextMeshData& mesh = generator->GetMesh();
    float inkRight = -1e9f;
    // Going through the indices, not the positions, counts only vertices that a triangle uses.
    for (uint16_t index : mesh.subMeshes[0])
        inkRight = std::max(inkRight, mesh.positions[index].x);
    // Three pairs kern here ("Wa", "Te", "ex"): 8 pixels at 32.
    EXPECT_EQ(KernedInkRightWithFreeType(line, 32), inkRight);
    // Comes after the last use of the generator and its mesh, and keeps this test's generators
    // from reaching the next one.
    TextMeshGenerator::DestroyAll();
}

TEST_F(FontAssetsTest, ATextMeshComesBackWithItsSettingsAndItsFontAndFeedsItsRenderer)
{
    auto* text = dynamic_pptr_cast<TextMesh>(LoadFirst(ClassID(TextMesh)));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Hi", text->GetText());
    // Compares pointers: the reference stored in the scene must lead to the very object that the
    // resource path leads to.
    EXPECT_EQ(LoadFont("fonts/sans"), text->GetFont());
    EXPECT_EQ(0.5f, text->GetCharacterSize());
    EXPECT_EQ(4, text->GetAnchor());
    EXPECT_EQ(2, text->GetAlignment());
    EXPECT_EQ(2.0f, text->GetOffsetZ());
    EXPECT_EQ(30, text->GetFontSize());
    EXPECT_EQ(int(kFontStyleItalic), text->GetFontStyle());
    EXPECT_FALSE(text->GetRichText());
    // The description gives red as fractions, [1, 0, 0, 1]; the text mesh holds it in bytes, so 1
    // becomes 255.
    EXPECT_TRUE(text->GetColor() == ColorRGBA32(255, 0, 0, 255));
    // Objects read from a file outside a scene load stay inactive (the scene load wakes them):
    // the mesh is built here as a setter builds it.
    text->ApplyToMesh();
    MeshRenderer* renderer = text->GetGameObjectPtr()->QueryComponentExactType<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    // The renderer on the same object must draw the mesh that the text mesh built, not a copy of
    // it.
    EXPECT_EQ(text->GetMesh()->GetInstanceID(), renderer->GetSharedMesh().GetInstanceID());
    EXPECT_GT(text->GetMesh()->GetVertexCount(), 4u) << "two glyphs and the end";
}

// Given alone, or with a renderer of no materials, a text mesh gets a renderer with one empty slot,
// which waking fills with the font's material; a material the game names stays.
struct TextMeshRendererCase
{
    // Starts with a comma when it is not empty, so that the component list stays valid JSON either
    // way.
    const char* renderer; // what follows the text mesh in the object's components
    // Whether the single slot is still without a material when the objects are read back.
    bool emptySlot;
};

// Derives from the plain resources test and not from FontAssetsTest, because each case writes a
// game of its own.
class TextMeshRenderer : public WrittenResourcesTest, public testing::WithParamInterface<TextMeshRendererCase>
{
};

TEST_P(TextMeshRenderer, TheBuilderGivesATextMeshARendererWithASlot)
{
    const std::string fonts = std::string(R"([{"file": ")") + kDejaVuSans + R"(", "path": "Fonts/Sans"}])";
    const std::string objects =
        std::string(R"([{"name": "Sign", "components": [{"type": "TextMesh", "text": "Hi", "font": "Fonts/Sans"})") +
        GetParam().renderer + "]}]";
    WriteGame(FontGame(fonts, objects).c_str());
    auto* text = dynamic_pptr_cast<TextMesh>(LoadFirst(ClassID(TextMesh)));
    ASSERT_NE(nullptr, text);
    MeshRenderer* renderer = text->GetGameObjectPtr()->QueryComponentExactType<MeshRenderer>();
    ASSERT_NE(nullptr, renderer);
    // Exactly one slot in every case, and fatal, since the next line reads slot 0.
    ASSERT_EQ(1, renderer->GetMaterialCount());
    // Nothing has woken these objects, so a slot the builder left empty is still null here.
    EXPECT_EQ(GetParam().emptySlot, renderer->GetMaterial(0).IsNull());
}

// The first three cases are the ways to give no material: no renderer, a renderer without the
// field, and an empty list. The last names one, which must be kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMeshRenderer,
    testing::Values(TextMeshRendererCase{"", true}, TextMeshRendererCase{R"(, {"type": "MeshRenderer"})", true},
                    TextMeshRendererCase{R"(, {"type": "MeshRenderer", "materials": []})", true},
                    TextMeshRendererCase{R"(, {"type": "MeshRenderer", "materials": ["Default-Diffuse"]})", false}));

TEST_F(FontAssetsTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Each of these loads brings in the file checked below: the font lies in "resources.assets"
    // and the text mesh in "mainData".
    ASSERT_NE(nullptr, LoadFont("fonts/sans"));
    ASSERT_NE(nullptr, LoadFirst(ClassID(TextMesh)));
    ExpectEngineLayouts("resources.assets", {ClassID(Font)});
    ExpectEngineLayouts("mainData", {ClassID(TextMesh)});
}

TEST(FontDescriptions, FaultsNameTheFileTheFontAndTheField)
{
    // A real folder is needed, because some faults arise only when a font file named beside the
    // description is opened.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kavri-font-faults";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "notes.ttf") << "these are words, not glyphs";
    std::ofstream(folder / "cut.ttf", std::ios::binary) << std::ifstream(kDejaVuSans, std::ios::binary).rdbuf();
    // Keeps the first 100 bytes of a real font, so the file starts as a font should but ends too
    // early, unlike the notes, which are no font at all.
    std::filesystem::resize_file(folder / "cut.ttf", 100);
    // The file member without braces, so that a case can add its own fields after it.
    const std::string sans = std::string(R"("file": ")") + kDejaVuSans + "\"";
    const std::string place = (folder / "game.json").string();
    // Faults in a field's value call the font by number, as in "font #1 ('F')", while faults in
    // the font file call it by name alone.
    const struct
    {
        const char* what;
        std::string fonts;
        std::string message;
        // Only the two text mesh cases need a scene object; the others take this default.
        std::string objects = "[]";
    } cases[] = {
        {"not an array", R"({})", "game.json: field 'fonts' must be an array of fonts"},
        {"no path", "[{" + sans + "}]", "game.json: font #1: field 'path' is missing"},
        {"misspelt key", "[{" + sans + R"(, "path": "F", "sise": 3}])",
         "game.json: font #1: unknown field 'sise' (did you mean 'size'?)"},
        {"no size", "[{" + sans + R"(, "path": "F", "size": 0}])",
         "game.json: font #1 ('F'): field 'size' must be an integer from 1 to 4096"},
        {"unknown style", "[{" + sans + R"(, "path": "F", "style": "heavy"}])",
         "game.json: font #1 ('F'): field 'style' is 'heavy', which is not one of 'normal', 'bold', 'italic', "
         "'boldAndItalic'"},
        {"empty fallback name", "[{" + sans + R"(, "path": "F", "fallbackNames": [""]}])",
         "game.json: font #1 ('F'): field 'fallbackNames' must be an array of font family names"},
        {"baked characters", "[{" + sans + R"(, "path": "F", "characters": "ascii"}])",
         "game.json: font #1 ('F'): field 'characters' is 'ascii', which is not one of 'dynamic'"},
        {"missing file", R"([{"file": "gone.ttf", "path": "F"}])",
         place + ": font 'F': file 'gone.ttf' cannot be read"},
        {"not a font", R"([{"file": "notes.ttf", "path": "F"}])",
         place + ": font 'F': file 'notes.ttf' is not a font the player can read"},
        {"truncated font", R"([{"file": "cut.ttf", "path": "F"}])",
         place + ": font 'F': file 'cut.ttf' is not a font the player can read"},
        {"text mesh naming no font", "[{" + sans + R"(, "path": "F"}])",
         "game.json: scene 'Main', object 'Sign', component TextMesh: field 'font' names 'G', which no entry of "
         "'fonts' has",
         R"([{"name": "Sign", "components": [{"type": "TextMesh", "font": "G"}]}])"},
        {"text mesh colour", "[{" + sans + R"(, "path": "F"}])",
         "game.json: scene 'Main', object 'Sign', component TextMesh: field 'color' must hold four numbers from 0 "
         "to 1 (red, green, blue, alpha)",
         R"([{"name": "Sign", "components": [{"type": "TextMesh", "color": [2, 0, 0, 1]}]}])"},
    };
    for (const auto& c : cases)
    {
        // Opening the file for writing empties it, so the previous case's longer text cannot
        // remain. It is closed at the end of the statement, before the read.
        std::ofstream(folder / "game.json") << FontGame(c.fonts, c.objects);
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescriptionFile(place, game, error)) << c.what;
        // The error names the description by its full path. An expected message that starts with
        // "game.json", nine characters long, has that part replaced by the path; the others
        // contain the path already. The error must begin with the result.
        EXPECT_EQ(0u, error.find(c.message.substr(0, 9) == "game.json" ? place + c.message.substr(9) : c.message))
            << c.what << ": " << error;
    }
    // The checks in the loop are not fatal, so the folder is removed even when a case fails.
    std::filesystem::remove_all(folder);
}
