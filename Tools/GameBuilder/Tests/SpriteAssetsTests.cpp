// Sprites of a game description: built from a texture of the description (a rectangle, a pivot,
// the pixels per unit, a tight outline mesh or a quad) and written into "resources.assets" in the
// engine's own layout, pointing at their texture; wrong descriptions refused naming the file, the
// sprite and the field.
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// 64 x 64, opaque in the 40 x 40 square from (8, 8), clear elsewhere.
std::string SpriteSheetPicture()
{
    // Four bytes are appended per pixel, red, green, blue, alpha, with x running fastest. The
    // clear pixels keep the same colour as the opaque ones, so alpha alone tells the square from
    // its surroundings.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool opaque = x >= 8 && x < 48 && y >= 8 && y < 48;
            pixels.insert(pixels.end(), {200, 100, 50, uint8_t(opaque ? 255 : 0)});
        }
    // A row takes 64 x 4 = 256 bytes, which matches how the loops packed the pixels, without
    // padding.
    const ImageReference image(64, 64, 256, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(EncodeImageToPNG(image, bytes));
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The argument is spliced in as raw JSON, so a case can pass something other than an array. The
// one texture, 'Art/Sheet', is what the sprites must name.
std::string DescriptionWithSprites(const std::string& sprites)
{
    return R"({"companyName": "Studio", "productName": "Game",
        "textures": [{"file": "sheet.png", "path": "Art/Sheet"}], "sprites": )" +
           sprites + R"(, "scenes": [{"name": "Main", "objects": []}]})";
}
} // namespace

// The description and its picture live in m_Source, while the built game goes to the inherited
// m_Folder, so inputs and outputs never mix.
class SpriteAssetsTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        TemporaryFolder::WriteFile(m_Source / "sheet.png", SpriteSheetPicture());
    }

    // Each call overwrites game.json, so one test can read many descriptions in turn. The file
    // sits beside sheet.png, which the description names without a folder.
    bool Read(const std::string& sprites, GameDescription& game, std::string& error)
    {
        TemporaryFolder::WriteFile(m_Source / "game.json", DescriptionWithSprites(sprites));
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // Finds an object the way a game does, by its resource path, through the ResourceManager
    // stored in "mainData". The game must have been written first. The result is null when there
    // is no ResourceManager, or when the path has no entry or more than one.
    template<class T> T* LoadResource(const char* path)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        // The two arrays run in parallel: pathIDs[i] and classIDs[i] describe the same object, so
        // the class can be checked before anything is loaded.
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (classIDs[i] != ClassID(ResourceManager))
                continue;
            auto* resources = dynamic_pptr_cast<ResourceManager>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
            const ResourceManager::range entries = resources->GetPathRange(path);
            // A path must lead to exactly one object. Both a missing and a doubled entry give
            // null, which the callers' assertions then report.
            if (std::distance(entries.first, entries.second) != 1)
                return nullptr;
            return dynamic_pptr_cast<T>(PPtrToObject(entries.first->second.GetInstanceID()));
        }
        return nullptr;
    }

    TemporaryFolder m_Source;
};

TEST_F(SpriteAssetsTest, SpritesAreWrittenInTheEngineLayoutAndPointAtTheirTexture)
{
    GameDescription game;
    std::string error;
    // 'Whole' leaves out the rectangle, pivot and mesh type to exercise their defaults, and names
    // its texture in another letter case than the description does. 'Corner' sets them explicitly
    // but leaves out pixelsPerUnit.
    ASSERT_TRUE(Read(R"([
        {"path": "Sprites/Whole", "texture": "art/sheet", "pixelsPerUnit": 32, "extrude": 0},
        {"path": "Sprites/Corner", "texture": "Art/Sheet", "rect": [0, 0, 16, 8], "pivot": [0, 0],
         "meshType": "fullRect", "border": [1, 2, 3, 4]}])",
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    Texture2D* sheet = LoadResource<Texture2D>("art/sheet");
    ASSERT_NE(nullptr, sheet);
    Sprite* whole = LoadResource<Sprite>("sprites/whole");
    ASSERT_NE(nullptr, whole);
    // The object's name is the last part of its path, with the letter case of the description,
    // although the lookup used lower case.
    EXPECT_STREQ("Whole", whole->GetName());
    EXPECT_EQ(Rectf(0, 0, 64, 64), whole->GetRect());
    EXPECT_EQ(32.0f, whole->GetPixelsToUnits());
    EXPECT_EQ(kSpriteMeshTypeTight, whole->GetMeshType());
    // Comparing pointers shows that the sprite refers to the very texture stored under
    // 'art/sheet', not to a second copy of it.
    EXPECT_EQ(sheet, static_cast<Texture2D*>(whole->GetRenderData().texture));
    // The tight mesh covers the opaque square (8 to 48), grown by the one-pixel extrusion the
    // generator applies at least and the one-pixel outward offset of the traced outline, in units
    // around the centre.
    ASSERT_FALSE(whole->GetRenderData().vertices.empty());
    // The bounds are (6 - 32) / 32 = -0.8125 and (50 - 32) / 32 = 0.5625. A plain quad over the
    // whole picture would reach from -1 to 1 and fail here. Without the check for emptiness above,
    // a sprite with no vertices would pass this loop.
    for (const SpriteVertex& v : whole->GetRenderData().vertices)
    {
        EXPECT_GE(v.pos.x, (6.0f - 32) / 32);
        EXPECT_LE(v.pos.x, (50.0f - 32) / 32);
    }
    EXPECT_FALSE(whole->GetRenderData().uvDirty) << "awakening computed the texture coordinates";

    Sprite* corner = LoadResource<Sprite>("sprites/corner");
    ASSERT_NE(nullptr, corner);
    EXPECT_EQ(kSpriteMeshTypeFullRect, corner->GetMeshType());
    // The offset is the pivot measured from the centre of the rectangle, in pixels: (0 - 0.5) x 16
    // = -8 and (0 - 0.5) x 8 = -4.
    EXPECT_EQ(Vector2f(-8, -4), corner->GetOffset());
    EXPECT_EQ(Vector4f(1, 2, 3, 4), corner->GetBorder());
    ASSERT_EQ(4u, corner->GetRenderData().vertices.size());
    // Vertex 1 is the corner opposite the pivot. With no pixelsPerUnit given, 16 and 8 pixels
    // become 0.16 and 0.08 units, so the default is 100 pixels per unit.
    EXPECT_EQ(Vector3f(0.16f, 0.08f, 0), corner->GetRenderData().vertices[1].pos);
    // The rectangle's right edge lies at pixel 16 of the 64-pixel texture, and 16 / 64 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, corner->GetRenderData().vertices[1].uv.x);

    // The layout is the engine's own, so the player reads it without converting.
    ExpectEngineLayouts("resources.assets", {ClassID(Sprite)});
}

TEST_F(SpriteAssetsTest, WrongSpritesAreRefusedNamingTheSpriteAndTheField)
{
    struct Case
    {
        const char* name;
        const char* sprites;
        const char* message;
    };
    // Each entry has one fault. The rectangle from x = 60 with width 8 ends at 68, past the 64
    // pixels, and the path 'art/sheet' collides with the texture's although the letter case
    // differs. Messages that stop after the field name leave the rest of the wording free.
    const Case cases[] = {
        {"not an array", R"({"path": "A"})", "field 'sprites' must be an array of sprites"},
        {"unknown texture", R"([{"path": "A", "texture": "Art/Shet"}])",
         "sprite #1: field 'texture' names 'Art/Shet', which is not the path of a texture in 'textures' (did you "
         "mean 'Art/Sheet'?)"},
        {"no texture", R"([{"path": "A"}])", "sprite #1: field 'texture'"},
        {"rect outside", R"([{"path": "A", "texture": "Art/Sheet", "rect": [60, 0, 8, 8]}])",
         "game.json: sprite #1 ('A'): field 'rect' reaches outside the 64 x 64 pixels of texture 'Art/Sheet'"},
        {"empty rect", R"([{"path": "A", "texture": "Art/Sheet", "rect": [0, 0, 0, 8]}])", "sprite #1: field 'rect'"},
        {"mesh type", R"([{"path": "A", "texture": "Art/Sheet", "meshType": "tigt"}])",
         "sprite #1: field 'meshType' must be \"fullRect\" or \"tight\" (did you mean 'tight'?)"},
        {"extrude", R"([{"path": "A", "texture": "Art/Sheet", "extrude": 40}])", "sprite #1: field 'extrude'"},
        {"pixels per unit", R"([{"path": "A", "texture": "Art/Sheet", "pixelsPerUnit": 0}])",
         "sprite #1: field 'pixelsPerUnit'"},
        {"negative border", R"([{"path": "A", "texture": "Art/Sheet", "border": [0, -1, 0, 0]}])",
         "sprite #1: field 'border'"},
        {"path of the texture", R"([{"path": "art/sheet", "texture": "Art/Sheet"}])",
         "sprite #1: field 'path' names 'art/sheet', which a texture has already"},
        {"unknown field", R"([{"path": "A", "texture": "Art/Sheet", "pivots": [0, 0]}])", "sprite #1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh game and error for each case keep a refused reading from affecting the next one.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(c.sprites, game, error));
        // The message is searched for anywhere in the error, because the text may begin with the
        // path of the temporary folder.
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}
