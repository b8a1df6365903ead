// The UI's components written by the game builder: rect transforms with their layouts, a
// screen-space camera canvas naming its camera, a canvas group and canvas renderers come back
// through the player's own classes with their settings, in the layouts the engine's classes
// describe; and the faults of a description, each naming the scene, the object, the component and
// the field.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Wraps the objects in a whole game with one scene, 'Main', and two named sorting layers. The
// argument must be a complete JSON array with its own brackets, since the text added after it
// closes only the scene, the scene list and the game.
std::string UIGame(const std::string& objects)
{
    return R"({"companyName": "Studio", "productName": "Panels", "sortingLayers": ["Back", "Front"],
        "scenes": [{"name": "Main", "objects": )" +
           objects + "}]}";
}

// One Canvas, one CanvasGroup and one CanvasRenderer, so loading the first of a class can only
// mean the one described here. 'blocksRaycasts' is left out on purpose of the round trip: its
// value there is the default. The two numbers of each layout pair differ, so a swap of x and y
// shows.
const char* const kPanelObjects = R"([
    {"name": "Eye", "components": [{"type": "Camera"}]},
    {"name": "Canvas", "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "camera": "Eye", "planeDistance": 5,
         "pixelPerfect": true, "sortingLayer": "Front", "sortingOrder": -7}]},
    {"name": "Panel", "parent": "Canvas", "components": [
        {"type": "RectTransform", "anchorMin": [0.25, 0], "anchorMax": [0.75, 1], "anchoredPosition": [3, 4],
         "sizeDelta": [-10, -20], "pivot": [0, 1], "eulerAngles": [0, 0, 90]},
        {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "ignoreParentGroups": true},
        {"type": "CanvasRenderer"}]}])";

class UIWritersTest : public WrittenResourcesTest
{
protected:
    // Runs before each test of the fixture, so every test reads files written afresh. A failed
    // assertion here keeps the test's body from running.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        const std::filesystem::path folder(m_Folder.Path());
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the reader opens it.
        std::ofstream(folder / "game.json") << UIGame(kPanelObjects);
        GameDescription game;
        std::string error;
        ASSERT_TRUE(ReadGameDescriptionFile((folder / "game.json").string(), game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
};
} // namespace

TEST_F(UIWritersTest, RectTransformsCanvasesGroupsAndRenderersComeBackWithTheirSettings)
{
    auto* canvas = dynamic_pptr_cast<Canvas>(LoadFirst(ClassID(Canvas)));
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(Canvas::kScreenSpaceCamera, canvas->GetStoredRenderMode());
    ASSERT_NE(nullptr, canvas->GetWorldCamera());
    EXPECT_STREQ("Eye", canvas->GetWorldCamera()->GetGameObject().GetName());
    EXPECT_EQ(5.0f, canvas->GetPlaneDistance());
    EXPECT_TRUE(canvas->GetOwnPixelPerfect());
    // Any nonzero ID passes; the test does not fix which number the name 'Front' becomes.
    EXPECT_NE(0, canvas->GetSortingLayerID());
    EXPECT_EQ(-7, canvas->GetSortingOrder());
    EXPECT_NE(nullptr, canvas->GetGameObject().QueryComponentExactType<RectTransform>());

    auto* group = dynamic_pptr_cast<CanvasGroup>(LoadFirst(ClassID(CanvasGroup)));
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(0.5f, group->GetAlpha());
    EXPECT_FALSE(group->GetInteractable());
    // The description gives no 'blocksRaycasts', so this checks the default.
    EXPECT_TRUE(group->GetBlocksRaycasts());
    EXPECT_TRUE(group->GetIgnoreParentGroups());

    auto* renderer = dynamic_pptr_cast<CanvasRenderer>(LoadFirst(ClassID(CanvasRenderer)));
    ASSERT_NE(nullptr, renderer);
    auto* rect = renderer->GetGameObject().QueryComponentExactType<RectTransform>();
    ASSERT_NE(nullptr, rect);
    // Compares addresses: both components must sit on the same game object, Panel, whose rect is
    // checked below.
    EXPECT_EQ(&group->GetGameObject(), &renderer->GetGameObject());
    EXPECT_EQ(0.25f, rect->GetAnchorMin().x);
    EXPECT_EQ(1.0f, rect->GetAnchorMax().y);
    EXPECT_EQ(4.0f, rect->GetAnchoredPosition().y);
    EXPECT_EQ(-20.0f, rect->GetSizeDelta().y);
    EXPECT_EQ(1.0f, rect->GetPivot().y);
    // A turn of 90 degrees about z is a quaternion with z = sin(45 degrees), about 0.7071; the
    // tolerance allows for rounding.
    EXPECT_NEAR(0.7071f, rect->GetLocalRotation().z, 0.0001f);
    // The canvas's transform is a RectTransform, so it is looked up here through its base class,
    // Transform, rather than by exact type.
    EXPECT_EQ(canvas->GetGameObject().QueryComponent<Transform>(), rect->GetParent());
}

TEST_F(UIWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Stops the test before the layouts are compared if the written canvas cannot be loaded.
    ASSERT_NE(nullptr, LoadFirst(ClassID(Canvas)));
    ExpectEngineLayouts("mainData", {int(ClassID(RectTransform)), int(ClassID(Canvas)), int(ClassID(CanvasGroup)),
                                     int(ClassID(CanvasRenderer))});
}

// Needs no fixture, as nothing is written: the text goes straight to the reader, and 'game.json'
// serves as the name its messages open with.
TEST(UIDescriptions, FaultsNameTheSceneTheObjectTheComponentAndTheField)
{
    // Near misses are kept apart: 'Gone' names no object, while 'Hud' exists but carries only a
    // Canvas. 'pivot' is refused on a Transform though a RectTransform takes it, and with two
    // transforms the message names the second.
    const struct
    {
        const char* what;
        std::string objects;
        // What follows the object's name in the error; text after it may vary.
        std::string message;
    } cases[] = {
        {"render mode", R"([{"name": "Hud", "components": [{"type": "Canvas", "renderMode": "Overlay"}]}])",
         "component Canvas: field 'renderMode' is 'Overlay', which is not one of"},
        {"camera naming nothing", R"([{"name": "Hud", "components": [{"type": "Canvas", "camera": "Gone"}]}])",
         "component Canvas: field 'camera' names 'Gone', which is no game object of the scene"},
        {"camera without a camera", R"([{"name": "Hud", "components": [{"type": "Canvas", "camera": "Hud"}]}])",
         "component Canvas: field 'camera' names 'Hud', which has no Camera"},
        {"sorting layer", R"([{"name": "Hud", "components": [{"type": "Canvas", "sortingLayer": "Fornt"}]}])",
         "component Canvas: field 'sortingLayer' names 'Fornt', which is not one of the sorting layers"},
        {"group alpha", R"([{"name": "Hud", "components": [{"type": "CanvasGroup", "alpha": 1.5}]}])",
         "component CanvasGroup: field 'alpha'"},
        {"renderer key", R"([{"name": "Hud", "components": [{"type": "CanvasRenderer", "color": [1, 1, 1, 1]}]}])",
         "component CanvasRenderer: unknown field 'color'"},
        {"layout not finite", R"([{"name": "Hud", "components": [{"type": "RectTransform", "sizeDelta": [1]}]}])",
         "component RectTransform: field 'sizeDelta'"},
        {"layout key on a Transform", R"([{"name": "Hud", "components": [{"type": "Transform", "pivot": [0, 0]}]}])",
         "component Transform: unknown field 'pivot'"},
        {"both transforms", R"([{"name": "Hud", "components": [{"type": "Transform"}, {"type": "RectTransform"}]}])",
         "component RectTransform: a game object has only one Transform"},
    };
    for (const auto& c : cases)
    {
        // Fresh in every round, so an earlier case's message cannot satisfy a later one.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(UIGame(c.objects), "game.json", game, error)) << c.what;
        // Position 0 means the error begins with the expected text; a match further in, or none at
        // all, fails.
        EXPECT_EQ(0u, error.find("game.json: scene 'Main', object 'Hud', " + c.message)) << c.what << ": " << error;
    }
}
