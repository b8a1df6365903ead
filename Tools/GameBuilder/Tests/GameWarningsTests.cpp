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

TEST(GameWarnings, AScenesCamerasWithoutAMainCameraAreNamed)
{
    struct Case
    {
        const char* what;
        std::vector<GameObjectDescription> objects;
        size_t warnings;
    };
    GameObjectDescription tagged = CameraObject("MainCamera");
    GameObjectDescription plain = CameraObject("Untagged");
    GameObjectDescription taggedWithoutCamera = CameraObject("MainCamera");
    taggedWithoutCamera.hasCamera = false;
    const Case cases[] = {
        {"no camera at all", {}, 0},
        {"one tagged camera", {plain, tagged}, 0},
        {"untagged cameras only", {plain, plain}, 1},
        {"the tag on an object without a camera", {plain, taggedWithoutCamera}, 1},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        game.scenes.resize(1);
        game.scenes[0].name = "Main";
        game.scenes[0].objects = c.objects;
        const std::vector<std::string> warnings = FindGameWarnings(game);
        ASSERT_EQ(c.warnings, warnings.size()) << c.what;
        if (!warnings.empty())
        {
            EXPECT_EQ("scene 'Main': no camera is tagged \"MainCamera\", so Camera.main is null there (give the main "
                      "camera's object \"tag\": \"MainCamera\")",
                      warnings[0])
                << c.what;
        }
    }
}
