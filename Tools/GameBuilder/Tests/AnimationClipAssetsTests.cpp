// Animation clips written by the game builder: read back by the player's own clip class from
// "resources.assets" (curves merged per transform path, float curves, wrap codes, events, the
// clip's settings, compressed rotations), and the faults of a description, each naming the file,
// the clip, the curve or event and the field. Animation components that play them: read back with
// their clips and settings, and their faults naming the scene, object, component and field.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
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
         "component class nor Material"},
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
