#include "Tools/GameBuilder/GameWarnings.h"
#include <map>
#include "Tools/GameBuilder/AnimatorControllerCompiler.h"
#include "Tools/GameBuilder/GameDescription.h"

namespace
{
// Whether the motion plays a clip of the legacy kind, directly or in its blend tree.
bool PlaysLegacyClip(const GameDescription& game, const AnimatorMotionDescription& motion)
{
    if (motion.clip >= 0 && size_t(motion.clip) < game.animationClips.size() &&
        game.animationClips[size_t(motion.clip)].legacy)
        return true;
    for (const AnimatorBlendChildDescription& child : motion.children)
        if (PlaysLegacyClip(game, child.motion))
            return true;
    return false;
}

// A legacy clip carries no data an Animator samples, so a state playing one animates nothing.
void WarnOfLegacyClipsInControllers(const GameDescription& game, std::vector<std::string>& warnings)
{
    for (const AnimatorControllerAssetDescription& controller : game.animatorControllers)
        for (const AnimatorLayerDescription& layer : controller.layers)
        {
            const auto warn = [&](const std::string& state) {
                warnings.push_back("animator controller '" + controller.path + "', layer '" + layer.name +
                                   "', state '" + state +
                                   "': plays a clip with \"legacy\": true, which an Animator samples nothing of "
                                   "(give the clip \"legacy\": false)");
            };
            if (layer.syncedLayer >= 0)
            {
                for (const auto& [state, motion] : layer.syncedMotions)
                    if (PlaysLegacyClip(game, motion))
                        warn(state);
                continue;
            }
            StateMachineLayout layout;
            LayoutStateMachine(layer.stateMachine, layout);
            for (const StateMachineLayout::State& state : layout.states)
                if (PlaysLegacyClip(game, state.state->motion))
                    warn(state.path);
        }
}

// A pass's Direct3D 9 programs are the text its shader carries; the builder cannot make them.
void WarnOfPassesWithoutD3D9Programs(const GameDescription& game, std::vector<std::string>& warnings)
{
    for (const ShaderAssetDescription& shader : game.shaders)
    {
        if (shader.passesWithoutD3D9Programs.empty())
            continue;
        std::string passes;
        for (const std::string& pass : shader.passesWithoutD3D9Programs)
            passes += (passes.empty() ? "" : "; ") + pass;
        warnings.push_back("shader '" + shader.path + "' ('" + shader.name + "'): " + passes +
                           ": has programs but no \"d3d9 \" sub-program, so no sub-shader runs on Direct3D 9, which "
                           "takes the fallback (give a pass's \"vp\" vs_2_0 and its \"fp\" ps_2_0 assembly in a "
                           "\"d3d9 \" sub-program)");
    }
}
} // namespace

std::vector<std::string> FindGameWarnings(const GameDescription& game)
{
    std::vector<std::string> warnings;
    WarnOfLegacyClipsInControllers(game, warnings);
    WarnOfPassesWithoutD3D9Programs(game, warnings);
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
