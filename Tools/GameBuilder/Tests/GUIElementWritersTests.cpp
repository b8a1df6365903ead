// The legacy GUI layer's components written by the game builder: a camera's GUI layer, a GUI text
// naming one of the game's fonts and a GUI texture naming one of its textures come back through
// the player's own classes with their settings, in the layouts the engine's classes describe; and
// the faults of a description, each naming the scene, the object, the component and the field.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/GUILayer/GUILayer.h"
#include "Runtime/Rendering/GUILayer/GUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// The tests read this system font at its absolute path, so they need a machine that has it there.
// The description gives it the game path "Fonts/Sans", and the last part of that path is the name
// checked on the loaded font.
const char* const kGUIFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Pastes both arguments into the JSON as they are. The file path is not escaped, so it must hold
// no quote or backslash, and the objects must be a complete JSON array, brackets included. The
// font and the texture are declared beside the scene so that components can name them by path.
std::string GUIGame(const std::string& textureFile, const std::string& objects)
{
    return std::string(R"({"companyName": "Studio", "productName": "Overlay", "fonts": [{"file": ")") + kGUIFontFile +
           R"(", "path": "Fonts/Sans"}], "textures": [{"file": ")" + textureFile +
           R"(", "path": "Art/Badge"}], "scenes": [{"name": "Main", "objects": )" + objects + "}]}";
}

// The settings are chosen so that a mix-up shows: the border holds four different numbers, the
// pixel offset has a positive and a negative part, and only the texture is disabled. The layer
// leaves out "enabled" and the text names no material, which lets the test check what the builder
// writes for absent fields.
const char* const kOverlayObjects = R"([
    {"name": "Eye", "components": [{"type": "Camera"}, {"type": "GUILayer"}]},
    {"name": "Score", "components": [
        {"type": "Transform", "position": [0.02, 0.95, 1]},
        {"type": "GUIText", "text": "Score: 0", "font": "Fonts/Sans", "anchor": "upperLeft", "alignment": "right",
         "pixelOffset": [3, -4], "lineSpacing": 1.5, "tabSize": 2, "fontSize": 20, "fontStyle": "bold",
         "richText": false, "pixelCorrect": false, "color": [1, 0.5, 0, 1]}]},
    {"name": "Badge", "components": [
        {"type": "Transform", "position": [0.5, 0.5, 0]},
        {"type": "GUITexture", "texture": "Art/Badge", "color": [0.25, 0.5, 0.75, 1],
         "pixelInset": [-32, -16, 64, 32], "border": [1, 2, 3, 4], "enabled": false}]}])";

// Encodes a 4 by 4 RGBA image with every channel at 200. The row length of 16 is 4 pixels of 4
// bytes, and the width of 4 is checked again on the loaded texture.
std::string TinyPNG()
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // This has to be EXPECT, because the ASSERT macros return without a value and so compile only
    // in functions returning void.
    EXPECT_TRUE(EncodeImageToPNG(ImageReference(4, 4, 16, kTexFormatRGBA32, pixels.data()), bytes));
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class GUIElementWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        // The inherited set-up runs before anything here uses the inherited folder.
        WrittenResourcesTest::SetUp();
        StartFreeType();
        const std::filesystem::path folder(m_Folder.Path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the reader opens it. Binary mode keeps line-end bytes in the image
        // from being translated.
        std::ofstream(folder / "badge.png", std::ios::binary) << TinyPNG();
        std::ofstream(folder / "game.json") << GUIGame((folder / "badge.png").string(), kOverlayObjects);
        GameDescription game;
        std::string error;
        // A failed ASSERT in SetUp makes the framework skip the test body, so the tests can rely
        // on a written game.
        ASSERT_TRUE(ReadGameDescriptionFile((folder / "game.json").string(), game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
};
} // namespace

TEST_F(GUIElementWritersTest, TheLayerTheTextAndTheTextureComeBackWithTheirSettings)
{
    auto* layer = dynamic_pptr_cast<GUILayer>(LoadFirst(ClassID(GUILayer)));
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(layer->GetEnabled());
    // The layer must come back attached to the same object as the camera, as "Eye" lists both.
    EXPECT_NE(nullptr, layer->GetGameObject().QueryComponent<Camera>());

    auto* text = dynamic_pptr_cast<GUIText>(LoadFirst(ClassID(GUIText)));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Score: 0", text->GetText());
    ASSERT_NE(nullptr, text->GetFont());
    EXPECT_STREQ("Sans", text->GetFont()->GetName());
    // Named settings come back as numbers: "upperLeft" is 0, the alignment "right" is 2, and
    // "bold" below is 1.
    EXPECT_EQ(0, text->GetAnchor());
    EXPECT_EQ(2, text->GetAlignment());
    EXPECT_EQ(3.0f, text->GetPixelOffset().x);
    EXPECT_EQ(-4.0f, text->GetPixelOffset().y);
    EXPECT_EQ(1.5f, text->GetLineSpacing());
    EXPECT_EQ(2.0f, text->GetTabSize());
    EXPECT_EQ(20, text->GetFontSize());
    EXPECT_EQ(1, text->GetFontStyle());
    EXPECT_FALSE(text->GetRichText());
    EXPECT_FALSE(text->GetPixelCorrect());
    // The text's colour is compared in bytes: 0.5 of 255 is 127.5, which becomes 128. The
    // texture's colour further down is compared as floats instead.
    EXPECT_TRUE(text->GetColor() == ColorRGBA32(255, 128, 0, 255));
    EXPECT_TRUE(text->GetMaterialReference().IsNull());

    auto* badge = dynamic_pptr_cast<GUITexture>(LoadFirst(ClassID(GUITexture)));
    ASSERT_NE(nullptr, badge);
    EXPECT_FALSE(badge->GetEnabled());
    ASSERT_NE(nullptr, badge->GetTexture());
    EXPECT_EQ(4, badge->GetTexture()->GetDataWidth());
    EXPECT_TRUE(badge->GetColor() == ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_TRUE(badge->GetPixelInset() == Rectf(-32, -16, 64, 32));
    // The description gives the border as left, right, top, bottom, so 1, 2, 3, 4 must land in
    // that order.
    EXPECT_EQ(1, badge->GetLeftBorder());
    EXPECT_EQ(2, badge->GetRightBorder());
    EXPECT_EQ(3, badge->GetTopBorder());
    EXPECT_EQ(4, badge->GetBottomBorder());
}

TEST_F(GUIElementWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Stops the test when the text does not load, before any layout is compared.
    ASSERT_NE(nullptr, LoadFirst(ClassID(GUIText)));
    ExpectEngineLayouts("mainData", {int(ClassID(GUILayer)), int(ClassID(GUIText)), int(ClassID(GUITexture))});
}

// Needs no fixture: the descriptions are read from memory and must fail before anything is
// written.
TEST(GUIElementDescriptions, FaultsNameTheSceneTheObjectTheComponentAndTheField)
{
    // Each message starts at the component, since the loop adds the file, scene and object. Some
    // stop early, such as the anchor's before its list of choices, because only the start is
    // compared.
    const struct
    {
        const char* what;
        std::string objects;
        std::string message;
    } cases[] = {
        {"text naming no font", R"([{"name": "Hud", "components": [{"type": "GUIText", "font": "Fonts/Gone"}]}])",
         "component GUIText: field 'font' names 'Fonts/Gone', which no entry of 'fonts' has"},
        {"text colour", R"([{"name": "Hud", "components": [{"type": "GUIText", "color": [0, 0, 2, 1]}]}])",
         "component GUIText: field 'color' must hold four numbers from 0 to 1 (red, green, blue, alpha)"},
        {"text anchor", R"([{"name": "Hud", "components": [{"type": "GUIText", "anchor": "top"}]}])",
         "component GUIText: field 'anchor' is 'top', which is not one of"},
        {"text offset", R"([{"name": "Hud", "components": [{"type": "GUIText", "pixelOffset": [1]}]}])",
         "component GUIText: field 'pixelOffset'"},
        {"texture naming no texture",
         R"([{"name": "Hud", "components": [{"type": "GUITexture", "texture": "Art/Gone"}]}])",
         "component GUITexture: field 'texture' names 'Art/Gone', which is not a texture of the game"},
        {"texture border", R"([{"name": "Hud", "components": [{"type": "GUITexture", "border": [1, 2, -3, 4]}]}])",
         "component GUITexture: field 'border' must be four whole numbers from 0 to 4096 (left, right, top, bottom)"},
        {"texture inset", R"([{"name": "Hud", "components": [{"type": "GUITexture", "pixelInset": [0, 0, 1]}]}])",
         "component GUITexture: field 'pixelInset'"},
        {"layer misspelt key", R"([{"name": "Hud", "components": [{"type": "GUILayer", "enabeld": true}]}])",
         "component GUILayer: unknown field 'enabeld'"},
        {"two texts", R"([{"name": "Hud", "components": [{"type": "GUIText"}, {"type": "GUIText"}]}])",
         "component GUIText: a game object has at most one GUIText"},
    };
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        // Every case calls its object "Hud", which the expected prefix relies on. The game has no
        // fonts or textures, so "Fonts/Gone" and "Art/Gone" cannot be found.
        const std::string json = R"({"companyName": "Studio", "productName": "Overlay", "scenes": [{"name": "Main",
            "objects": )" + c.objects +
                                 "}]}";
        EXPECT_FALSE(ReadGameDescription(json, "game.json", game, error)) << c.what;
        // A position of 0 means the error begins with the expected text. Text found later, or not
        // at all, gives another number and fails.
        EXPECT_EQ(0u, error.find("game.json: scene 'Main', object 'Hud', " + c.message)) << c.what << ": " << error;
    }
}
