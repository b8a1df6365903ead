#include "Tools/GameBuilder/GameWarnings.h"
#include "Tools/GameBuilder/GameDescription.h"

std::vector<std::string> FindGameWarnings(const GameDescription& game)
{
    std::vector<std::string> warnings;
    for (const SceneDescription& scene : game.scenes)
    {
        // Camera.main is the first enabled camera tagged "MainCamera"; with cameras but no such tag
        // scripts get null from it.
        bool hasCamera = false, hasMainCamera = false;
        for (const GameObjectDescription& object : scene.objects)
        {
            hasCamera = hasCamera || object.hasCamera;
            hasMainCamera = hasMainCamera || (object.hasCamera && object.tag == "MainCamera");
        }
        if (hasCamera && !hasMainCamera)
            warnings.push_back("scene '" + scene.name +
                               "': no camera is tagged \"MainCamera\", so Camera.main is null there (give the main "
                               "camera's object \"tag\": \"MainCamera\")");
    }
    return warnings;
}
