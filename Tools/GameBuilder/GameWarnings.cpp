#include "Tools/GameBuilder/GameWarnings.h"
#include <map>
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
        if (!hasCamera)
            warnings.push_back("scene '" + scene.name +
                               "': no object has a Camera, so nothing of the scene is drawn (fine for a scene "
                               "loaded on top of one that has a camera)");
        else if (!hasMainCamera)
            warnings.push_back("scene '" + scene.name +
                               "': no camera is tagged \"MainCamera\", so Camera.main is null there (give the main "
                               "camera's object \"tag\": \"MainCamera\")");

        // Objects are named by name: in references (which refuse a shared name) and in scripts'
        // GameObject.Find (which finds any one of them).
        std::map<std::string, int> named;
        for (const GameObjectDescription& object : scene.objects)
            if (++named[object.name] == 2)
                warnings.push_back("scene '" + scene.name + "': more than one object is called '" + object.name +
                                   "', so a reference by that name is refused and GameObject.Find(\"" + object.name +
                                   "\") finds any one of them");
    }
    return warnings;
}
