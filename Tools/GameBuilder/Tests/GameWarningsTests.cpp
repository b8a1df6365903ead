// Warnings the builder gives for descriptions it writes all the same.
#include <gtest/gtest.h>
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/GameWarnings.h"

namespace
{
// Gives an object that counts as a camera under the given tag. The name is the same each time, so
// two of these in one scene also bring the warning about shared names unless the caller renames
// one.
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
    // The warnings are compared as whole strings, so a change to the builder's wording has to be
    // made here as well.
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
    // Without a name of its own this object would clash with the tagged one, and the case with
    // both cameras, which expects no warning, would get the one about 'Eye'.
    plain.name = "Side";
    GameObjectDescription taggedWithoutCamera = CameraObject("MainCamera");
    // Takes the camera away but leaves the tag, to show that the tag alone makes neither a camera
    // nor a main camera.
    taggedWithoutCamera.hasCamera = false;
    taggedWithoutCamera.name = "Lamp";
    // A scene without a camera gets the first warning only, not the one about the missing main
    // camera on top. Three objects called 'Eye' give a single warning, not one for each pair or
    // repeat.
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
        // Comparing the whole lists also catches a warning too many, which matters for the case
        // that expects none.
        EXPECT_EQ(c.warnings, FindGameWarnings(game)) << c.what;
    }
}

// A controller state that plays a legacy clip (directly, in a blend tree or as a synchronised
// layer's motion) animates nothing: named by controller, layer and state.
TEST(GameWarnings, ControllerStatesPlayingLegacyClipsAreNamed)
{
    GameDescription game;
    game.scenes.resize(1);
    game.scenes[0].name = "Main";
    // A tagged camera keeps the scene's own warnings away, so only those about the controller are
    // left to compare.
    game.scenes[0].objects = {CameraObject("MainCamera")};
    // A motion refers to its clip by position in this list: 0 is the legacy clip and 1 the one an
    // Animator can play.
    game.animationClips.resize(2);
    game.animationClips[0].path = "Anim/Old";
    game.animationClips[0].legacy = true;
    game.animationClips[1].path = "Anim/New";
    game.animationClips[1].legacy = false;
    AnimatorControllerAssetDescription controller;
    controller.path = "Anim/Hero";
    AnimatorLayerDescription base;
    base.name = "Base";
    AnimatorStateDescription fine, direct, blended;
    fine.name = "Fine";
    fine.motion.clip = 1;
    direct.name = "Direct";
    direct.motion.clip = 0;
    blended.name = "Blended";
    blended.motion.blendType = 0;
    // Only the second of the two children plays the legacy clip, which is enough for the state to
    // be named.
    blended.motion.children.resize(2);
    blended.motion.children[0].motion.clip = 1;
    blended.motion.children[1].motion.clip = 0;
    base.stateMachine.states = {fine, direct};
    // A state in a nested state machine is named with the machine in front, so 'Blended' within
    // 'Air' is reported as 'Air.Blended'.
    base.stateMachine.stateMachines.resize(1);
    base.stateMachine.stateMachines[0].name = "Air";
    base.stateMachine.stateMachines[0].states = {blended};
    AnimatorLayerDescription upper;
    upper.name = "Upper";
    upper.syncedLayer = 0;
    // The synchronised layer has no states of its own here but replaces the motion of 'Fine' with
    // the legacy clip. 'Fine' is therefore named for 'Upper' and not for 'Base', where it plays
    // clip 1. 'Direct' is not replaced, so it is not repeated for 'Upper'.
    upper.syncedMotions = {{"Fine", direct.motion}};
    // The braces copy the layers, so both must be filled in before this.
    controller.layers = {base, upper};
    game.animatorControllers = {controller};
    // Starts with the quote that closes the state's name.
    const std::string tail = "': plays a clip with \"legacy\": true, which an Animator samples nothing of (give the "
                             "clip \"legacy\": false)";
    // The order counts: a layer's direct states come first, then those of its nested machines,
    // then the next layer.
    EXPECT_EQ(FindGameWarnings(game),
              (std::vector<std::string>{"animator controller 'Anim/Hero', layer 'Base', state 'Direct" + tail,
                                        "animator controller 'Anim/Hero', layer 'Base', state 'Air.Blended" + tail,
                                        "animator controller 'Anim/Hero', layer 'Upper', state 'Fine" + tail}));
}

// Passes of a game's shader without Direct3D 9 programs are said once per shader.
TEST(GameWarnings, ShaderPassesWithoutDirect3D9ProgramsAreNamed)
{
    GameDescription game;
    game.scenes.resize(1);
    game.scenes[0].name = "Main";
    game.scenes[0].objects = {CameraObject("MainCamera")};
    game.shaders.resize(2);
    game.shaders[0].path = "Shaders/Glow";
    game.shaders[0].name = "Game/Glow";
    // Two passes of one shader give one warning, with the passes joined by "; ".
    game.shaders[0].passesWithoutD3D9Programs = {"sub-shader 1, pass 1", "sub-shader 2, pass 1 ('BASE')"};
    // No passes are listed for this shader, so it must add nothing to the result.
    game.shaders[1].path = "Shaders/Plain";
    EXPECT_EQ(FindGameWarnings(game),
              (std::vector<std::string>{
                  "shader 'Shaders/Glow' ('Game/Glow'): sub-shader 1, pass 1; sub-shader 2, pass 1 ('BASE'): has "
                  "programs but no \"d3d9 \" sub-program, so no sub-shader runs on Direct3D 9, which takes the "
                  "fallback (give a pass's \"vp\" vs_2_0 and its \"fp\" ps_2_0 assembly in a \"d3d9 \" "
                  "sub-program)"}));
}
