// Lens flares, halos, flare layers and flare assets written by the game builder: read back by the
// persistent manager into the engine's own classes, the layouts the engine's classes describe,
// and the faults of a description, each naming file, scene, object, component and field.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/Halo.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
// One game with every kind of flare object: a flare with its texture, a light source that uses it,
// a halo and a flare layer. The flare spells the texture path in lower case, unlike the texture's
// own entry, and the second element sets only its zoom, which leaves its other fields to their
// defaults.
const char* const kFlareGame = R"({"companyName": "Studio", "productName": "Glow",
    "textures": [{"file": "glints.png", "path": "Art/Glints"}], "scenes": [{"name": "Main",
    "flares": [{"name": "Sparkle", "texture": "art/glints", "textureLayout": 3, "useFog": false,
                "elements": [{"image": 2, "position": 0.5, "size": 2, "color": [1, 0.5, 0.25, 1], "rotate": true},
                             {"zoom": false}]}],
    "objects": [{"name": "Lamp", "layer": 4, "components": [
                    {"type": "LensFlare", "flare": "Sparkle", "brightness": 2, "fadeSpeed": 5, "ignoreLayers": 9,
                     "directional": true, "color": [0.5, 0.5, 1, 1]},
                    {"type": "Halo", "color": [10, 20, 30, 40], "size": 7}]},
                {"name": "Eye", "components": [{"type": "Camera"}, {"type": "FlareLayer", "enabled": false}]}]}]})";

// A 2 x 2 PNG picture of one colour, the flare's images.
std::string GlintsPng()
{
    // Four pixels of four bytes make the 16 bytes; with each at 255 the picture is opaque white.
    std::vector<uint8_t> pixels(16, 255);
    // The 8 is the length of a row in bytes: two pixels of four bytes.
    const ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(EncodeImageToPNG(image, bytes));
    // A PNG holds zero bytes, so the string is built from pointer and length, not as a C string.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes the flare game's files before each test, so the tests have only to load objects and
// compare them.
class FlareWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        // The picture lies beside the description, which names it by its bare file name, and both
        // must exist before the description is read.
        TemporaryFolder::WriteFile(m_Source / "glints.png", GlintsPng());
        TemporaryFolder::WriteFile(m_Source / "game.json", kFlareGame);
        GameDescription game;
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs against
        // a game that was not read or written.
        ASSERT_TRUE(ReadGameDescriptionFile(m_Source / "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }

    // Holds the inputs, apart from the base class's folder, which receives the written files.
    TemporaryFolder m_Source;
};
} // namespace

TEST_F(FlareWritersTest, FlaresAndHalosComeBackWithTheirValues)
{
    auto* lensFlare = dynamic_pptr_cast<LensFlare>(LoadFirst(ClassID(LensFlare)));
    ASSERT_NE(nullptr, lensFlare);
    EXPECT_STREQ("Lamp", lensFlare->GetGameObject().GetName());
    EXPECT_EQ(2.0f, lensFlare->GetBrightness());
    EXPECT_EQ(5.0f, lensFlare->GetFadeSpeed());
    EXPECT_EQ(9u, lensFlare->GetIgnoreLayers());
    EXPECT_TRUE(lensFlare->GetDirectional());
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 1, 1), lensFlare->GetColor());

    // The flare is reached through the lens flare's reference, so this also checks that the name
    // "Sparkle" was turned into a link to the right object.
    Flare* flare = lensFlare->GetFlare();
    ASSERT_NE(nullptr, flare);
    EXPECT_STREQ("Sparkle", flare->GetName());
    EXPECT_EQ(3, flare->GetTextureLayout());
    EXPECT_FALSE(flare->GetUseFog());
    // Fatal because the lines below index both elements.
    ASSERT_EQ(2u, flare->GetElements().size());
    EXPECT_EQ(2u, flare->GetElements()[0].m_ImageIndex);
    EXPECT_EQ(0.5f, flare->GetElements()[0].m_Position);
    EXPECT_TRUE(flare->GetElements()[0].m_Rotate);
    EXPECT_FALSE(flare->GetElements()[1].m_Zoom);
    // The second element gives no size, so 0.5 is the default the builder wrote for it.
    EXPECT_EQ(0.5f, flare->GetElements()[1].m_Size);
    // The texture named (letter case aside) is the game's, stored among its resources.
    Texture* texture = flare->GetTexture();
    ASSERT_NE(nullptr, texture);
    // The name is the last part of the path in the texture's own entry, "Art/Glints", with its
    // capital kept, and not the spelling the flare used.
    EXPECT_STREQ("Glints", texture->GetName());
    EXPECT_EQ(2, texture->GetDataWidth());

    auto* halo = dynamic_pptr_cast<Halo>(LoadFirst(ClassID(Halo)));
    ASSERT_NE(nullptr, halo);
    // A halo's colour is given and kept as whole numbers from 0 to 255, whereas the lens flare's
    // above is given in fractions.
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), halo->GetColor());
    EXPECT_EQ(7.0f, halo->GetSize());

    auto* layer = dynamic_pptr_cast<FlareLayer>(LoadFirst(ClassID(FlareLayer)));
    ASSERT_NE(nullptr, layer);
    // The description turns this layer off, so the flag must survive both the writing and the
    // reading.
    EXPECT_FALSE(layer->GetEnabled());
    EXPECT_STREQ("Eye", layer->GetGameObject().GetName());
}

TEST_F(FlareWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Called for its effect, not its result: the layout check looks up "mainData" in the
    // persistent manager, so something must have been loaded from the file first.
    LoadFirst(ClassID(LensFlare));
    ExpectEngineLayouts("mainData", {ClassID(LensFlare), ClassID(Flare), ClassID(Halo), ClassID(FlareLayer)});
}

TEST(FlareDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // Each case breaks one thing in an otherwise valid scene. The texture case uses a well-formed
    // path, but the game around these scenes has no textures, so the name cannot be found. The
    // element case shows that elements are counted from one: the only element is called #1.
    const struct
    {
        const char* what;
        std::string scene;
        // May be just a part of the error. The halo size case ends at "from 0 to", so the upper
        // limit is not fixed by this test.
        const char* message;
    } cases[] = {
        {"unknown flare",
         R"("flares": [{"name": "Sparkle"}], "objects": [{"name": "Lamp", "components": [{"type": "LensFlare",
            "flare": "Sparkel"}]}])",
         "game.json: scene 'Main', object 'Lamp', component LensFlare: field 'flare' names 'Sparkel', which is not a "
         "flare of the scene (did you mean 'Sparkle'?)"},
        {"halo colour", R"("objects": [{"name": "Lamp", "components": [{"type": "Halo", "color": [1, 2, 3, 256]}]}])",
         "object 'Lamp', component Halo: field 'color' must be four whole numbers from 0 to 255"},
        {"halo size", R"("objects": [{"name": "Lamp", "components": [{"type": "Halo", "size": -1}]}])",
         "component Halo: field 'size' must be a number from 0 to"},
        {"layout", R"("flares": [{"name": "Sparkle", "textureLayout": 17}], "objects": [])",
         "scene 'Main', flare 'Sparkle': field 'textureLayout' must be an integer from 0 to 16"},
        {"element field", R"("flares": [{"name": "Sparkle", "elements": [{"szie": 1}]}], "objects": [])",
         "flare 'Sparkle', element #1: unknown field 'szie' (did you mean 'size'?)"},
        {"unknown texture", R"("flares": [{"name": "Sparkle", "texture": "Art/Glints"}], "objects": [])",
         "scene 'Main', flare 'Sparkle': field 'texture' names 'Art/Glints', which is not a texture of the game"},
        {"two flares alike", R"("flares": [{"name": "A"}, {"name": "A"}], "objects": [])",
         "scene 'Main', flare 'A': another flare of the scene has the same name"},
        {"two flare layers",
         R"("objects": [{"name": "Eye", "components": [{"type": "FlareLayer"}, {"type": "FlareLayer"}]}])",
         "component FlareLayer: a game object has at most one FlareLayer"},
        {"misspelt component", R"("objects": [{"name": "Lamp", "components": [{"type": "Hallo"}]}])",
         "(did you mean 'Halo'?)"},
    };
    for (const auto& c : cases)
    {
        // A case supplies the scene's remaining members, its flares and objects, without the outer
        // braces, which are closed here.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Glow", "scenes": [{"name": "Main", )" + c.scene + "}]}";
        GameDescription game;
        std::string error;
        // The text is read from memory; "game.json" is only the name that the messages are to
        // carry.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // The whole error is printed when the expected part is not found, since the search alone
        // would not show what the reader said.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
