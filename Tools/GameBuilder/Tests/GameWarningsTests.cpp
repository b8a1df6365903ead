// Warnings the builder gives for descriptions it writes all the same.
#include <gtest/gtest.h>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/GameWarnings.h"

namespace
{
GameObjectDescription CameraObject(const char* tag)
{
    GameObjectDescription object;
    object.name = "Eye";
    object.tag = tag;
    object.hasCamera = true;
    return object;
}
} // namespace

TEST(GameWarnings, ScenesWithoutACameraOrMainCameraAndSharedNamesAreNamed)
{
    const std::string noCamera = "scene 'Main': no object has a Camera, so nothing of the scene is drawn (fine for a "
                                 "scene loaded on top of one that has a camera)";
    const std::string noMainCamera = "scene 'Main': no camera is tagged \"MainCamera\", so Camera.main is null there "
                                     "(give the main camera's object \"tag\": \"MainCamera\")";
    const std::string twoEyes = "scene 'Main': more than one object is called 'Eye', so a reference by that name is "
                                "refused and GameObject.Find(\"Eye\") finds any one of them";
    struct Case
    {
        const char* what;
        std::vector<GameObjectDescription> objects;
        std::vector<std::string> warnings;
    };
    GameObjectDescription tagged = CameraObject("MainCamera");
    GameObjectDescription plain = CameraObject("Untagged");
    plain.name = "Side";
    GameObjectDescription taggedWithoutCamera = CameraObject("MainCamera");
    taggedWithoutCamera.hasCamera = false;
    taggedWithoutCamera.name = "Lamp";
    const Case cases[] = {
        {"no object at all", {}, {noCamera}},
        {"objects but no camera", {taggedWithoutCamera}, {noCamera}},
        {"one tagged camera", {plain, tagged}, {}},
        {"an untagged camera only", {plain}, {noMainCamera}},
        {"the tag on an object without a camera", {plain, taggedWithoutCamera}, {noMainCamera}},
        {"two objects of one name, said once however many", {tagged, tagged, tagged}, {twoEyes}},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        game.scenes.resize(1);
        game.scenes[0].name = "Main";
        game.scenes[0].objects = c.objects;
        EXPECT_EQ(c.warnings, FindGameWarnings(game)) << c.what;
    }
}
