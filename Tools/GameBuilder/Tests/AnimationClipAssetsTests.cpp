// Animation clips written by the game builder: read back by the player's own clip class from
// "resources.assets" (curves merged per transform path, float curves, wrap codes, events, the
// clip's settings, compressed rotations, script-field curves referring to their script asset in
// "mainData", sprite-swap curves referring to the game's sprites), and the faults of a
// description, each naming the file, the clip, the curve or event and the field. Animation
// components that play them: read back with their clips and settings, and their faults naming the
// scene, object, component and field.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
const char* const kDanceGame = R"({"companyName": "Studio", "productName": "Dance",
  "animationClips": [
    {"path": "Anim/Spin", "frameRate": 30, "wrapMode": "loop", "compressed": true,
     "curves": [
       {"path": "Arm", "type": "Transform", "property": "localPosition.x", "keys": [[0, 0], [1, 2, 0.5, 0.5]],
        "postWrap": "pingPong"},
       {"path": "Arm", "type": "Transform", "property": "localPosition.y", "keys": [[0.5, 3]]},
       {"path": "Arm", "type": "Transform", "property": "m_LocalRotation.w", "keys": [[0, 1], [2, 1]]},
       {"path": "", "type": "Light", "property": "m_Intensity", "keys": [[0, 1], [1.5, 0]]},
       {"path": "Arm", "type": "Material", "property": "[1]._Color.a", "keys": [[0, 1]]},
       {"path": "Arm", "type": "SkinnedMeshRenderer", "property": "blendShape.Smile", "keys": [[0, 0], [1, 100]]},
       {"path": "Arm", "type": "MeshRenderer", "property": "material._Glossiness", "keys": [[0, 0.5]]}],
     "events": [{"time": 1, "function": "Clap", "string": "loud", "int": 2}, {"time": 0.25, "function": "Step"}]}],
  "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": []}]}]})";

class AnimationClipAssetsTest : public WrittenResourcesTest
{
protected:
    AnimationClip* LoadClip(const char* path)
    {
        auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
        if (resources == nullptr)
            return nullptr;
        const ResourceManager::range entries = resources->GetPathRange(path);
        return std::distance(entries.first, entries.second) == 1
                   ? dynamic_pptr_cast<AnimationClip>(PPtrToObject(entries.first->second.GetInstanceID()))
                   : nullptr;
    }
};

TEST_F(AnimationClipAssetsTest, ClipsReadBackWithTheirCurvesEventsAndSettings)
{
    WriteGame(kDanceGame);
    AnimationClip* clip = LoadClip("anim/spin");
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Spin");
    EXPECT_TRUE(clip->IsLegacy());
    EXPECT_TRUE(clip->IsCompressed());
    EXPECT_EQ(clip->GetSampleRate(), 30.0f);
    EXPECT_EQ(clip->GetWrapMode(), 2);
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    const AnimationCurveVec3& position = clip->GetPositionCurves()[0].curve;
    ASSERT_EQ(position.GetKeyCount(), 3);
    EXPECT_EQ(position.GetKey(2).value.x, 2.0f);
    EXPECT_EQ(position.GetKey(1).value.y, 3.0f);
    EXPECT_EQ(position.GetPostInfinityInternal(), kCurveWrapPingPong);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_NEAR(clip->GetRotationCurves()[0].curve.Evaluate(1.0f).w, 1.0f, 0.01f);
    // Material properties, blend shapes and material overrides of renderers keep their texts.
    const struct
    {
        const char* attribute;
        int classID;
    } floats[] = {{"m_Intensity", ClassID(Light)},
                  {"[1]._Color.a", ClassID(Material)},
                  {"blendShape.Smile", ClassID(SkinnedMeshRenderer)},
                  {"material._Glossiness", ClassID(MeshRenderer)}};
    ASSERT_EQ(clip->GetFloatCurves().size(), std::size(floats));
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        EXPECT_EQ(clip->GetFloatCurves()[i].attribute, floats[i].attribute);
        EXPECT_EQ(clip->GetFloatCurves()[i].classID, floats[i].classID);
    }
    ASSERT_EQ(clip->GetEvents().size(), 2u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "Step");
    EXPECT_EQ(clip->GetEvents()[1].data, "loud");
    EXPECT_EQ(clip->GetEvents()[1].intParameter, 2);
    EXPECT_EQ(clip->GetLength(), 2.0f);
}

// A script-field curve and a sprite swap; the script has no component in the scenes, so its
// script asset is there for the clip alone.
const char* const kReferencesGame = R"({"companyName": "Studio", "productName": "Faces",
  "scripts": {"sources": ["Game.cs"]},
  "textures": [{"file": "sheet.png", "path": "Art/Sheet"}],
  "sprites": [{"path": "Art/Idle", "texture": "Art/Sheet"}, {"path": "Art/Blink", "texture": "Art/Sheet"}],
  "animationClips": [{"path": "Anim/Face", "curves": [
       {"path": "Head", "type": "Script", "class": "Game.Mover", "property": "lean.x", "keys": [[0, 0], [1, 2]]},
       {"path": "Head", "type": "SpriteRenderer", "property": "m_Sprite",
        "keys": [[0, "Art/Idle"], [0.5, "art/blink"], [1, null]]}]}],
  "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": []}]}]})";

TEST_F(AnimationClipAssetsTest, ScriptAndSpriteCurvesReferToTheScriptAssetAndTheSprites)
{
    TemporaryFolder source;
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    ASSERT_TRUE(EncodeImageToPNG(ImageReference(4, 4, 16, kTexFormatRGBA32, pixels.data()), png));
    TemporaryFolder::WriteFile(source / "sheet.png", std::string(png.begin(), png.end()));
    TemporaryFolder::WriteFile(source / "game.json", kReferencesGame);
    GameDescription game;
    std::string error;
    ASSERT_TRUE(ReadGameDescriptionFile(source / "game.json", game, error)) << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    AnimationClip* clip = LoadClip("anim/face");
    ASSERT_NE(clip, nullptr);
    // The one script asset of "mainData" is the clip's.
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
    int32_t scriptAsset = 0;
    for (size_t i = 0; i < pathIDs.size(); ++i)
    {
        if (classIDs[i] == ClassID(MonoScript))
        {
            EXPECT_EQ(scriptAsset, 0) << "a second script asset";
            scriptAsset = Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i]);
        }
    }
    ASSERT_NE(scriptAsset, 0);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    const FloatCurve& field = clip->GetFloatCurves()[0];
    EXPECT_EQ(field.classID, ClassID(MonoBehaviour));
    EXPECT_EQ(field.attribute, "lean.x");
    EXPECT_EQ(field.path, "Head");
    EXPECT_EQ(field.script.GetInstanceID(), scriptAsset);
    EXPECT_EQ(field.curve.Evaluate(0.5f), 1.0f);

    ASSERT_EQ(clip->GetPPtrCurves().size(), 1u);
    const PPtrCurve& swap = clip->GetPPtrCurves()[0];
    EXPECT_EQ(swap.classID, ClassID(SpriteRenderer));
    EXPECT_EQ(swap.attribute, "m_Sprite");
    EXPECT_EQ(swap.path, "Head");
    auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
    ASSERT_NE(resources, nullptr);
    const int32_t idle = resources->GetPathRange("art/idle").first->second.GetInstanceID();
    const int32_t blink = resources->GetPathRange("art/blink").first->second.GetInstanceID();
    ASSERT_NE(idle, blink);
    const std::pair<float, int32_t> keys[] = {{0.0f, idle}, {0.5f, blink}, {1.0f, 0}};
    ASSERT_EQ(swap.curve.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        EXPECT_EQ(swap.curve[i].time, keys[i].first) << i;
        EXPECT_EQ(swap.curve[i].value.GetInstanceID(), keys[i].second) << i;
    }
    ASSERT_NE(PPtrToObject(idle), nullptr);
    EXPECT_EQ(PPtrToObject(idle)->GetClassID(), ClassID(Sprite));
}

TEST(AnimationClipAssetFaults, EachNamesTheClipTheCurveOrEventAndTheField)
{
    const struct
    {
        const char* what;
        const char* clips;
        const char* message;
    } cases[] = {
        {"not an array", R"({})", "game.json: field 'animationClips' must be an array of animation clips"},
        {"no path", R"([{}])", "game.json: animation clip #1: field 'path' is missing"},
        {"a misspelt field", R"([{"path": "A", "curvs": []}])",
         "game.json: animation clip #1: unknown field 'curvs' (did you mean 'curves'?)"},
        {"a wrap mode", R"([{"path": "A", "wrapMode": "loops"}])",
         "game.json: animation clip #1 ('A'): field 'wrapMode'"},
        {"a class", R"([{"path": "A", "curves": [{"type": "Mesh", "property": "x", "keys": [[0, 1]]}]}])",
         "game.json: animation clip #1 ('A'), curve #1: field 'type' names 'Mesh', which is neither an engine "
         "component class, Script nor Material"},
        {"no keys", R"([{"path": "A", "curves": [{"type": "Transform", "property": "m_LocalScale.x", "keys": []}]}])",
         "game.json: animation clip #1 ('A'), curve #1: field 'keys' must be a non-empty array"},
        {"a short key",
         R"([{"path": "A", "curves": [{"type": "Transform", "property": "m_LocalScale.x", "keys": [[0, 1, 2]]}]}])",
         "game.json: animation clip #1 ('A'), curve #1: field 'keys[0]' must be [time, value] or [time, value, "
         "inSlope, outSlope]"},
        {"keys out of order",
         R"([{"path": "A", "curves": [{"type": "Light", "property": "m_Range", "keys": [[1, 1], [0.5, 2]]}]}])",
         "game.json: animation clip #1 ('A'), curve #1: field 'keys[1]' must have a time later than the key before it"},
        {"an event without a function", R"([{"path": "A", "events": [{"time": 1}]}])",
         "game.json: animation clip #1 ('A'), event #1: field 'function' is missing"},
        {"a path taken", R"([{"path": "A"}, {"path": "a"}])",
         "game.json: animation clip #2: field 'path' names 'a', which another animation clip has already"},
    };
    for (const auto& c : cases)
    {
        const std::string text = R"({"companyName": "Studio", "productName": "Dance", "animationClips": )" +
                                 std::string(c.clips) + R"(, "scenes": [{"name": "Main", "objects": []}]})";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}

TEST(AnimationClipAssetFaults, ScriptAndSpriteCurvesNameTheirFaults)
{
    const struct
    {
        const char* what;
        bool scripts; // the game has C# sources
        const char* curve;
        const char* message;
    } cases[] = {
        {"a script curve without its class", true, R"({"type": "Script", "property": "speed", "keys": [[0, 1]]})",
         "curve #1: field 'class' is missing"},
        {"a script curve in a game without scripts", false,
         R"({"type": "Script", "class": "Game.Mover", "property": "speed", "keys": [[0, 1]]})",
         "curve #1: field 'class' names 'Game.Mover', but the game has no 'scripts' with the C# sources"},
        {"a class on a component curve", true,
         R"({"type": "Light", "class": "Game.Mover", "property": "m_Range", "keys": [[0, 1]]})",
         "curve #1: field 'class' names a script class, which only a curve of type 'Script' takes"},
        {"a sprite that is not the game's", true,
         R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, "Art/Idle"], [1, "Art/Blnk"]]})",
         "curve #1: field 'keys[1]' names 'Art/Blnk', which is not a path of 'sprites' (did you mean 'Art/Blink'?)"},
        {"sprite keys out of order", true,
         R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0.5, "Art/Idle"], [0.5, "Art/Blink"]]})",
         "curve #1: field 'keys[1]' must have a time later than the key before it"},
        {"a number for a sprite", true, R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, 1]]})",
         "curve #1: field 'keys[0]' must be [time, sprite path] or [time, null] for no sprite"},
        {"a wrap on a sprite curve", true,
         R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, null]], "postWrap": "loop"})",
         "curve #1: field 'postWrap' does not apply to a sprite curve"},
        {"a sprite on a float curve", true,
         R"({"type": "SpriteRenderer", "property": "m_Color.a", "keys": [[0, "Art/Idle"]]})",
         "curve #1: field 'keys[0]' names an object, which only the keys of a SpriteRenderer's 'm_Sprite' curve do"},
        {"two swaps of one renderer", true,
         R"({"path": "Face", "type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, null]]},
            {"path": "Face", "type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, "Art/Idle"]]})",
         "curve #2: field 'path' names 'Face', the sprite renderer of curve #1 already"},
    };
    for (const auto& c : cases)
    {
        const std::string text = R"({"companyName": "Studio", "productName": "Faces",)" +
                                 std::string(c.scripts ? R"("scripts": {"sources": ["Game.cs"]},)" : "") +
                                 R"("textures": [{"file": "sheet.png", "path": "Art/Sheet"}],
               "sprites": [{"path": "Art/Idle", "texture": "Art/Sheet"}, {"path": "Art/Blink", "texture": "Art/Sheet"}],
               "animationClips": [{"path": "Anim/Face", "curves": [)" +
                                 std::string(c.curve) + R"(]}], "scenes": [{"name": "Main", "objects": []}]})";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_EQ(0u, error.find(std::string("game.json: animation clip #1 ('Anim/Face'), ") + c.message))
            << c.what << ": " << error;
    }
}

const char* const kAnimatedGame = R"({"companyName": "Studio", "productName": "Dance",
  "animationClips": [{"path": "Anim/Spin", "curves": [
       {"path": "", "type": "Transform", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]}]},
     {"path": "Anim/Wave", "wrapMode": "once"}],
  "scenes": [{"name": "Main", "objects": [{"name": "Dancer", "components": [
    {"type": "Animation", "clips": ["Anim/Spin", "Anim/Wave"], "clip": "Anim/Wave", "playAutomatically": false,
     "wrapMode": "pingPong", "animatePhysics": true, "cullingType": "basedOnRenderers"}]}]}]})";

TEST_F(AnimationClipAssetsTest, AnimationComponentsReadBackWithTheirClipsAndSettings)
{
    WriteGame(kAnimatedGame);
    Animation* animation = dynamic_pptr_cast<Animation>(LoadFirst(ClassID(Animation)));
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetClips().size(), 2u);
    AnimationClip* spin = animation->GetClips()[0];
    ASSERT_NE(spin, nullptr);
    EXPECT_STREQ(spin->GetName(), "Spin");
    ASSERT_NE(animation->GetClip(), nullptr);
    EXPECT_STREQ(animation->GetClip()->GetName(), "Wave");
    EXPECT_FALSE(animation->GetPlayAutomatically());
    EXPECT_EQ(animation->GetWrapMode(), 4);
    EXPECT_TRUE(animation->GetAnimatePhysics());
    EXPECT_EQ(animation->GetCullingType(), 1);
}

TEST(AnimationComponentFaults, EachNamesTheSceneObjectComponentAndField)
{
    const struct
    {
        const char* what;
        const char* component;
        const char* message;
    } cases[] = {
        {"a clip that is not the game's", R"({"type": "Animation", "clips": ["Anim/Spun"]})",
         "field 'clips[0]' names 'Anim/Spun', which is not the path of one of the game's animation clips (did you "
         "mean 'Anim/Spin'?)"},
        {"clips not an array", R"({"type": "Animation", "clips": "Anim/Spin"})",
         "field 'clips' must be an array of animation clip paths"},
        {"a default clip not among the clips", R"({"type": "Animation", "clips": [], "clip": "Anim/Spin"})",
         "field 'clip' names 'Anim/Spin', which is not one of the component's 'clips'"},
        {"a wrap mode", R"({"type": "Animation", "wrapMode": "bounce"})", "field 'wrapMode'"},
        {"a culling type", R"({"type": "Animation", "cullingType": "never"})", "field 'cullingType'"},
        {"a misspelt field", R"({"type": "Animation", "clip": "Anim/Spin", "clps": []})", "unknown field 'clps'"},
    };
    for (const auto& c : cases)
    {
        const std::string text =
            R"({"companyName": "Studio", "productName": "Dance", "animationClips": [{"path": "Anim/Spin"}],
                "scenes": [{"name": "Main", "objects": [{"name": "Dancer", "components": [)" +
            std::string(c.component) + "]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(error.find("Main"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("Dancer"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
} // namespace
