// Animation clips written by the game builder: read back by the player's own clip class from
// "resources.assets" (curves merged per transform path, float curves, wrap codes, events, the
// clip's settings, compressed rotations, script-field curves referring to their script asset in
// "mainData", sprite-swap curves referring to the game's sprites), and the faults of a
// description, each naming the file, the clip, the curve or event and the field. Transform
// curves that key some components keep the animated object's values in the others, and Euler
// angle curves become the rotation curve. Animation
// components that play them: read back with their clips and settings, and their faults naming the
// scene, object, component and field.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Arm's two position curves key different components at different times, and the events stand out
// of time order, so the merging and the sorting both show in what is read back. The scene is
// needed as well: the clip keys neither localPosition.z nor x, y and z of the rotation, and those
// values are taken from the object "Arm" below "Thing", whose Animation plays the clip. Without
// that player the description would be refused.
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
  "scenes": [{"name": "Main", "objects": [
    {"name": "Thing", "components": [{"type": "Animation", "clips": ["Anim/Spin"]}]},
    {"name": "Arm", "parent": "Thing", "components": []}]}]})";

// Fixture for the tests that write a whole game and load it again. A test first writes a
// description into the fixture's folder, by WriteGame or by WriteGameWithSheet when the
// description needs a texture file, and only then asks LoadClip or LoadFirst for what was written.
// The tests that expect a description to be refused are plain TESTs, since they stop at the
// reading and write nothing.
class AnimationClipAssetsTest : public WrittenResourcesTest
{
protected:
    // Finds a clip the way a game would, by its path in the resource manager, which the tests give
    // in lower case ("anim/spin" for "Anim/Spin"). The result is null when there is no resource
    // manager, when the path has no entry or more than one, or when the entry is no AnimationClip,
    // so a caller's one check against null covers all of these.
    AnimationClip* LoadClip(const char* path)
    {
        auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
        if (resources == nullptr)
            return nullptr;
        // The manager answers with a range, as a path may have several entries. Insisting on a
        // distance of exactly 1 keeps the end of an empty range from being dereferenced and makes
        // a clip registered twice fail the test.
        const ResourceManager::range entries = resources->GetPathRange(path);
        return std::distance(entries.first, entries.second) == 1
                   ? dynamic_pptr_cast<AnimationClip>(PPtrToObject(entries.first->second.GetInstanceID()))
                   : nullptr;
    }
    // Reads and writes the description beside the 4 x 4 texture "sheet.png" it may name.
    void WriteGameWithSheet(const char* description)
    {
        // The picture and the description go into a folder of their own, side by side, as the
        // description names "sheet.png" without a folder. The built game goes to m_Folder, where
        // the fixture reads it back. The ASSERTs here end this helper alone, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        TemporaryFolder source;
        // 4 x 4 pixels of 4 bytes each make 64 bytes, and a row is 4 * 4 = 16 bytes, the stride
        // handed to the encoder. The pixel values do not matter to the tests.
        std::vector<uint8_t> pixels(4 * 4 * 4, 200);
        dynamic_array<uint8_t> png(kMemTempAlloc);
        ASSERT_TRUE(EncodeImageToPNG(ImageReference(4, 4, 16, kTexFormatRGBA32, pixels.data()), png));
        // The string is built from the two ends of the array and not from a pointer alone, because
        // PNG data holds zero bytes and would be cut at the first of them.
        TemporaryFolder::WriteFile(source / "sheet.png", std::string(png.begin(), png.end()));
        TemporaryFolder::WriteFile(source / "game.json", description);
        GameDescription game;
        std::string error;
        ASSERT_TRUE(ReadGameDescriptionFile(source / "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
};

TEST_F(AnimationClipAssetsTest, ClipsReadBackWithTheirCurvesEventsAndSettings)
{
    WriteGame(kDanceGame);
    // The description says "Anim/Spin". The lookup uses the lower-case path, while the clip's name
    // checked below is the last part of the path with its case kept.
    AnimationClip* clip = LoadClip("anim/spin");
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "Spin");
    EXPECT_TRUE(clip->IsLegacy());
    EXPECT_TRUE(clip->IsCompressed());
    EXPECT_EQ(clip->GetSampleRate(), 30.0f);
    EXPECT_EQ(clip->GetWrapMode(), 2);
    // Three curves name "Arm" as a Transform, yet there is one position curve and one rotation
    // curve: components of the same property and path share one curve.
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    const AnimationCurveVec3& position = clip->GetPositionCurves()[0].curve;
    // The x curve has keys at 0 and 1 and the y curve one at 0.5, so the merged curve has keys at
    // 0, 0.5 and 1. Key 1 is therefore the one y brought with it (3) and key 2 the last one of x
    // (2). The count is asserted first because the lines below index the keys.
    ASSERT_EQ(position.GetKeyCount(), 3);
    EXPECT_EQ(position.GetKey(2).value.x, 2.0f);
    EXPECT_EQ(position.GetKey(1).value.y, 3.0f);
    // Only the x curve asks for "pingPong". The merged curve has a single wrap for all its
    // components and takes it from x, the first one keyed.
    EXPECT_EQ(position.GetPostInfinityInternal(), kCurveWrapPingPong);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    // The clip is compressed, so its rotations come back with a small loss and are compared with a
    // tolerance instead of exactly. Both keys hold w = 1, so the value halfway between them should
    // be 1 too.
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
    // The float curves come back in the order of the description, which the table above follows.
    // The sizes are asserted equal before the loop, so that index i is valid in both.
    ASSERT_EQ(clip->GetFloatCurves().size(), std::size(floats));
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        EXPECT_EQ(clip->GetFloatCurves()[i].attribute, floats[i].attribute);
        EXPECT_EQ(clip->GetFloatCurves()[i].classID, floats[i].classID);
    }
    // The description lists "Clap" at 1 before "Step" at 0.25, and the clip holds them by time:
    // "Step" is event 0 and "Clap", with its string and int, is event 1.
    ASSERT_EQ(clip->GetEvents().size(), 2u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "Step");
    EXPECT_EQ(clip->GetEvents()[1].data, "loud");
    EXPECT_EQ(clip->GetEvents()[1].intParameter, 2);
    // The length comes from the last key of the longest curve: the rotation ends at 2, later than
    // the light's 1.5, the position's 1 and the last event at 1.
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
    // The helper's own assertions cannot leave this test, so the macro does: without it a failed
    // write would go on to a load that has nothing to find.
    ASSERT_NO_FATAL_FAILURE(WriteGameWithSheet(kReferencesGame));

    AnimationClip* clip = LoadClip("anim/face");
    ASSERT_NE(clip, nullptr);
    // The one script asset of "mainData" is the clip's.
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    // The two arrays are filled in parallel: classIDs[i] is the class of the object whose file ID
    // is pathIDs[i].
    Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
    int32_t scriptAsset = 0;
    // An instance ID of 0 stands for "none found yet". A second MonoScript is reported by the
    // check inside the loop and none at all by the assertion after it, so together they demand
    // exactly one.
    for (size_t i = 0; i < pathIDs.size(); ++i)
    {
        if (classIDs[i] == ClassID(MonoScript))
        {
            EXPECT_EQ(scriptAsset, 0) << "a second script asset";
            // The file ID is turned into an instance ID because that is what the curve's script
            // reference holds once loaded. The two can then be compared directly below.
            scriptAsset = Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i]);
        }
    }
    ASSERT_NE(scriptAsset, 0);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    const FloatCurve& field = clip->GetFloatCurves()[0];
    // The description's type "Script" becomes class MonoBehaviour. As that is the same for all
    // scripts, the reference to the script asset is what tells which one the curve means.
    EXPECT_EQ(field.classID, ClassID(MonoBehaviour));
    EXPECT_EQ(field.attribute, "lean.x");
    EXPECT_EQ(field.path, "Head");
    EXPECT_EQ(field.script.GetInstanceID(), scriptAsset);
    // The keys [0, 0] and [1, 2] give no slopes, which makes them flat at both ends. Halfway
    // between two flat keys the curve passes through their mean, here (0 + 2) / 2 = 1.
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
    // If both paths led to one object, the key comparison below could not tell a right swap from a
    // wrong one.
    ASSERT_NE(idle, blink);
    // The last key is null in the description and reads back as instance ID 0, so a key that shows
    // no sprite is kept and not dropped. The second key is written "art/blink" while the sprite is
    // "Art/Blink": names in keys are matched without regard to case.
    const std::pair<float, int32_t> keys[] = {{0.0f, idle}, {0.5f, blink}, {1.0f, 0}};
    ASSERT_EQ(swap.curve.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        EXPECT_EQ(swap.curve[i].time, keys[i].first) << i;
        EXPECT_EQ(swap.curve[i].value.GetInstanceID(), keys[i].second) << i;
    }
    // The comparison above concerns IDs alone. This one resolves the reference and shows that the
    // ID belongs to an object that loads and is a Sprite, and not, say, the texture it is cut
    // from.
    ASSERT_NE(PPtrToObject(idle), nullptr);
    EXPECT_EQ(PPtrToObject(idle)->GetClassID(), ClassID(Sprite));
}

// An Animator's clip binds the renderers' values as the player's renderer bindings take them: by
// their custom binding type and the attribute that binding makes; the sprite swap is a curve of
// indices into the clip's reference table.
TEST_F(AnimationClipAssetsTest, AnAnimatorsClipBindsRendererValuesByTheirCustomTypes)
{
    ASSERT_NO_FATAL_FAILURE(WriteGameWithSheet(R"({"companyName": "Studio", "productName": "Faces",
      "textures": [{"file": "sheet.png", "path": "Art/Sheet"}],
      "sprites": [{"path": "Art/Idle", "texture": "Art/Sheet"}, {"path": "Art/Blink", "texture": "Art/Sheet"}],
      "animationClips": [{"path": "Anim/Face", "legacy": false, "curves": [
        {"path": "Head", "type": "MeshRenderer", "property": "material._Color.r", "keys": [[0, 1]]},
        {"path": "Head", "type": "Material", "property": "_Glossiness", "keys": [[0, 1]]},
        {"path": "Head", "type": "SkinnedMeshRenderer", "property": "blendShape.Smile", "keys": [[0, 0], [1, 100]]},
        {"path": "Head", "type": "Light", "property": "m_Intensity", "keys": [[0, 1]]},
        {"path": "Head", "type": "SpriteRenderer", "property": "m_Sprite",
         "keys": [[0, "Art/Idle"], [0.5, "Art/Blink"], [0.7, "Art/Idle"], [1, null]]},
        {"path": "Head", "type": "MeshRenderer", "property": "m_Materials.Array.data[2]",
         "keys": [[0, "Mats/Red"], [0.5, "mats/blue"]]}]}],
      "materials": [{"path": "Mats/Red", "shader": "Kavri/Unlit Color"},
                                   {"path": "Mats/Blue", "shader": "Kavri/Unlit Color"}],
      "scenes": [{"name": "Main", "objects": []}]})"));
    // The description sets "legacy" to false, which is what gives the clip the binding constant
    // and the muscle clip examined below. The clips of the other tests that read clips back leave
    // the field out and are read through their curve lists.
    AnimationClip* clip = LoadClip("anim/face");
    ASSERT_NE(clip, nullptr);

    // The renderers' material binding: the 28-bit hash of the name, the component in bits 28 and
    // 29, bit 30 for a colour's component, bit 31 for a whole float.
    const uint32_t name = 0x0FFFFFFFu;
    // One row for each curve, in the order of the description. "material._Color.r" has component
    // number 0, so bits 28 and 29 stay clear and only bit 30 joins the hash. "_Glossiness" is a
    // whole float and gets bit 31, and its type "Material" is bound to class Renderer.
    // "blendShape.Smile" is hashed without its prefix. The light's property has no special
    // binding, so its type is 0 and its whole name is hashed. The sprite needs no attribute at
    // all, and a material slot uses its index.
    const struct
    {
        int classID;
        int customType;
        uint32_t attribute;
        // True for curves whose values are objects. Their keys cannot be stored as numbers
        // directly, so they go through the reference table checked further down.
        bool reference;
    } expected[] = {
        {ClassID(MeshRenderer), 22, (ComputeCRC32("_Color") & name) | 0x40000000u, false},
        {ClassID(Renderer), 22, (ComputeCRC32("_Glossiness") & name) | 0x80000000u, false},
        {ClassID(SkinnedMeshRenderer), 20, ComputeCRC32("Smile"), false},
        {ClassID(Light), 0, ComputeCRC32("m_Intensity"), false},
        {ClassID(SpriteRenderer), 23, 0, true},
        {ClassID(MeshRenderer), 21, 2, true}, // the slot's number
    };
    const std::vector<ClipGenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // The rows are compared by position, so a missing or additional binding must stop the test
    // before the loop indexes past the end.
    ASSERT_EQ(bindings.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(bindings[i].classID, expected[i].classID) << i;
        EXPECT_EQ(bindings[i].customType, expected[i].customType) << i;
        EXPECT_EQ(bindings[i].attribute, expected[i].attribute) << i;
        EXPECT_EQ(bindings[i].isPPtrCurve, expected[i].reference) << i;
        // The path is stored as a hash as well, so the text "Head" cannot be read back and is
        // hashed here for the comparison.
        EXPECT_EQ(bindings[i].path, ComputeCRC32("Head")) << i;
    }
    // Each object once, in the order of the keys, "none" among them.
    auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
    ASSERT_NE(resources, nullptr);
    const std::vector<PPtr<Object>>& table = clip->GetBindingConstant().pptrCurveMapping;
    ASSERT_EQ(table.size(), 5u);
    // The sprite curve's keys are Idle, Blink, Idle, null. The second Idle uses the first one's
    // entry again, so they become the indices 0, 1, 0, 2. The material curve shares the same table
    // and goes on after them with 3 and 4. A nullptr in this list stands for the entry of "none",
    // whose instance ID is 0.
    const char* const objects[] = {"art/idle", "art/blink", nullptr, "mats/red", "mats/blue"};
    for (size_t i = 0; i < std::size(objects); ++i)
        EXPECT_EQ(table[i].GetInstanceID(),
                  objects[i] != nullptr ? resources->GetPathRange(objects[i]).first->second.GetInstanceID() : 0)
            << i;
    // Entry 3 is the first of the material curve. Resolving it shows that the reference reaches a
    // Material that loads, which equal IDs alone would not prove.
    ASSERT_NE(PPtrToObject(table[3].GetInstanceID()), nullptr);
    EXPECT_EQ(PPtrToObject(table[3].GetInstanceID())->GetClassID(), ClassID(Material));
    // The index curve holds each key's entry until the next key: its start and stop values.
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    ASSERT_NE(constant, nullptr);
    // There is one value for each of the six bindings, in the same order, so index 4 is the sprite
    // curve and index 5 the material slot.
    ASSERT_EQ(constant->m_ValueArrayDelta.count, 6u);
    // The sprite curve starts at entry 0 (Idle) and stops at entry 2, the "none" of its key at 1.
    // The slot starts at 3 (Red) and stops at 4 (Blue). Were the table's order to change, these
    // numbers would have to change with it.
    EXPECT_EQ(constant->m_ValueArrayDelta[4].m_Start, 0.0f);
    EXPECT_EQ(constant->m_ValueArrayDelta[4].m_Stop, 2.0f);
    EXPECT_EQ(constant->m_ValueArrayDelta[5].m_Start, 3.0f);
    EXPECT_EQ(constant->m_ValueArrayDelta[5].m_Stop, 4.0f);
}

// "Arm" below "Rig", which plays the clip: each curve keys one component of its kind.
const char* const kPartialGame = R"({"companyName": "Studio", "productName": "Dance",
  "animationClips": [{"path": "Anim/Lift", "curves": [
       {"path": "Arm", "type": "Transform", "property": "localPosition.y", "keys": [[0, 0], [1, 5]]},
       {"path": "Arm", "type": "Transform", "property": "m_LocalScale.z", "keys": [[0, 1], [2, 4]], "postWrap": "loop"},
       {"path": "Arm", "type": "Transform", "property": "localRotation.w", "keys": [[0, 0.8]]}]}],
  "scenes": [{"name": "Main", "objects": [
    {"name": "Rig", "components": [{"type": "Animation", "clips": ["Anim/Lift"]}]},
    {"name": "Arm", "parent": "Rig", "components": [
      {"type": "Transform", "position": [1, 2, 3], "rotation": [0.6, 0, 0, 0.8], "scale": [2, 3, 1]}]}]}]})";

// The object's values are all told apart from the usual defaults where it matters: position x = 1
// and z = 3, scale x = 2 and y = 3, rotation x = 0.6. A merged curve that filled the unkeyed
// components with 0 or 1 instead of taking them from "Arm" would fail here.
TEST_F(AnimationClipAssetsTest, PartialTransformCurvesKeepTheAnimatedObjectsOtherComponents)
{
    WriteGame(kPartialGame);
    AnimationClip* clip = LoadClip("anim/lift");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    ASSERT_EQ(clip->GetScaleCurves().size(), 1u);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    // The times are the two ends and the middle of the position curve. The middle matters because
    // an unkeyed component must hold still between the keys and not only at them.
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        const Vector3f position = clip->GetPositionCurves()[0].curve.Evaluate(t);
        EXPECT_EQ(position.x, 1.0f) << t;
        // Keys without slopes are flat, so between 0 and 1 the curve follows t * t * (3 - 2t)
        // scaled by 5: 0 at the start, 5 * 0.25 * 2 = 2.5 at t = 0.5 and 5 at the end. This
        // component is computed, hence the comparison with a small tolerance, while the constant
        // ones are compared exactly.
        EXPECT_FLOAT_EQ(position.y, 5.0f * t * t * (3.0f - 2.0f * t)) << t;
        EXPECT_EQ(position.z, 3.0f) << t;
        const Vector3f scale = clip->GetScaleCurves()[0].curve.Evaluate(t);
        EXPECT_EQ(scale.x, 2.0f) << t;
        EXPECT_EQ(scale.y, 3.0f) << t;
        const Quaternionf rotation = clip->GetRotationCurves()[0].curve.Evaluate(t);
        // The clip keys w alone, at 0.8, and x = 0.6 comes from the object. The two already make a
        // unit quaternion (0.36 + 0.64 = 1), so normalizing would not move them and exact
        // comparison holds.
        EXPECT_EQ(rotation.x, 0.6f) << t;
        EXPECT_EQ(rotation.w, 0.8f) << t;
    }
    // The vector curve wraps as the first component the clip keys.
    EXPECT_EQ(clip->GetScaleCurves()[0].curve.GetPostInfinityInternal(), kCurveWrapLoop);
}

// Euler curves: x keyed with broken tangents, y a full turn and more, z left to the object's
// own rotation (40 degrees about z).
const char* const kEulerGame = R"({"companyName": "Studio", "productName": "Dance",
  "animationClips": [{"path": "Anim/Turn", "frameRate": 12, "curves": [
       {"path": "", "type": "Transform", "property": "localEulerAngles.x",
        "keys": [[0, 10, 0, 90], [0.7, 80, -40, 200], [1.5, -30]]},
       {"path": "", "type": "Transform", "property": "localEulerAngles.y", "keys": [[0, 0, 500, 500], [1.5, 540, 100, 100]]}]}],
  "scenes": [{"name": "Main", "objects": [
    {"name": "Top", "components": [
      {"type": "Transform", "rotation": [0, 0, 0.34202015, 0.93969262]},
      {"type": "Animation", "clips": ["Anim/Turn"]}]}]}]})";

// The written rotation is compared with a reference made in the test: the three angles are
// evaluated separately from the same keys and turned into a quaternion at each time. The clip has
// to follow the angles between its keys too, where interpolating only the description's few keys
// as quaternions would go astray, as y turns by 540 degrees in 1.5 seconds.
TEST_F(AnimationClipAssetsTest, EulerAngleCurvesBecomeARotationThatFollowsThemBetweenKeys)
{
    WriteGame(kEulerGame);
    AnimationClip* clip = LoadClip("anim/turn");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->GetFloatCurves().empty()) << "the Euler curves are not stored as float curves";
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    const AnimationCurveQuat& rotation = clip->GetRotationCurves()[0].curve;
    AnimationCurve euler[3];
    // Each entry is time, value, in slope and out slope. The key [1.5, -30] of the description has
    // no slopes, which stands here as 0 and 0. These numbers repeat those of kEulerGame and must
    // be changed together with them.
    for (auto [time, value, in, out] : {std::array<float, 4>{0, 10, 0, 90}, {0.7f, 80, -40, 200}, {1.5f, -30, 0, 0}})
        euler[0].m_Curve.push_back(AnimationCurve::Keyframe(time, value, in, out));
    for (auto [time, value, in, out] : {std::array<float, 4>{0, 0, 500, 500}, {1.5f, 540, 100, 100}})
        euler[1].m_Curve.push_back(AnimationCurve::Keyframe(time, value, in, out));
    // The clip has no z curve, so z stays at the object's own angle. Its rotation (0, 0,
    // 0.34202015, 0.93969262) is the sine and cosine of 20 degrees, half of the 40 used here, and
    // a single key makes the curve constant.
    euler[2].m_Curve.push_back(AnimationCurve::Keyframe(0, 40, 0, 0));
    // At the keys, halfway between them and at 600 times between.
    const double kToleranceDegrees = 0.01;
    // 0.35 lies midway between the keys at 0 and 0.7, and 1.1 midway between those at 0.7 and 1.5.
    // The loop adds a time every 1.5 / 600 = 0.0025 seconds, about 33 for each frame at the clip's
    // rate of 12, so errors between samples are seen and not just those at them.
    std::vector<float> times = {0.0f, 0.35f, 0.7f, 1.1f, 1.5f};
    for (int i = 0; i <= 600; ++i)
        times.push_back(1.5f * float(i) / 600.0f);
    for (float t : times)
    {
        const Quaternionf expected =
            EulerToQuaternion(Vector3f(euler[0].Evaluate(t), euler[1].Evaluate(t), euler[2].Evaluate(t)) * kDeg2Rad);
        // The curve interpolates the four components separately, which leaves a quaternion
        // slightly off unit length between keys. It is normalized first because the angle formula
        // below holds for unit quaternions only.
        const Quaternionf sampled = NormalizeSafe(rotation.Evaluate(t));
        // The turn between them, 4 asin(|a - b| / 2) of unit quaternions on one side, in double.
        const double side = Dot(expected, sampled) < 0.0f ? -1.0 : 1.0;
        // The angle comes from the distance and not from the arc cosine of the dot product, which
        // is too coarse for small angles. At 0.01 degrees the dot product differs from 1 by about
        // 4e-9, less than a float can show next to 1, while the distance is about 9e-5 and easily
        // measured.
        const double apart = std::sqrt(
            std::pow(double(expected.x) - side * sampled.x, 2) + std::pow(double(expected.y) - side * sampled.y, 2) +
            std::pow(double(expected.z) - side * sampled.z, 2) + std::pow(double(expected.w) - side * sampled.w, 2));
        EXPECT_LT(4.0 * std::asin(apart / 2.0) * double(kRad2Deg), kToleranceDegrees) << "at " << t;
    }
    // Consecutive keys on one side: the curve never takes the long way round.
    for (int k = 1; k < rotation.GetKeyCount(); ++k)
        EXPECT_GE(Dot(rotation.GetKey(k - 1).value, rotation.GetKey(k).value), 0.0f) << k;
    // The rotation must cover exactly the span of the angle curves, from 0 to 1.5, or the clip's
    // length would change. 1.5 seconds is 18 whole frames at a rate of 12.
    EXPECT_EQ(rotation.GetKey(0).time, 0.0f);
    EXPECT_EQ(rotation.GetKey(rotation.GetKeyCount() - 1).time, 1.5f);
}

// Faults of Transform curves that cannot be merged or converted. Missing components need one known
// value: either no object plays the clip with that path, or the players disagree, as with 'Rig' at
// y = 0 and 'Other' at y = 2. Euler curves of one path must be alone there, wrap alike and, when
// looping, span the same time. The last case is a span of 1e7 seconds, which passes 200000 keys at
// any rate above 0.02 frames a second.
TEST(ClipTransformCurveFaults, EachNamesTheClipTheCurveAndWhatToDo)
{
    const struct
    {
        const char* what;
        const char* curves;
        // The scene's objects, since some faults depend on who plays the clip. An empty text
        // stands for one object "Rig" that plays it, so that the curve itself is the only thing at
        // fault.
        const char* objects;
        // The beginning of the expected error, without the part that names the file and the clip.
        // It may stop before the error does, as in the second case, which leaves out the advice at
        // the end.
        const char* message;
    } cases[] = {
        {"no object plays the clip",
         R"({"path": "Arm", "type": "Transform", "property": "localPosition.y", "keys": [[0, 1]]})",
         R"({"name": "Rig", "components": []})",
         "curve #1: field 'property' names 'localPosition.y', but the clip does not key localPosition.x and "
         "localPosition.z of path 'Arm' and no object of the scenes plays the clip (an Animation component's 'clips') "
         "with that path below it, so their values are unknown: key localPosition.x and localPosition.z too"},
        {"the path is below no player",
         R"({"path": "Leg", "type": "Transform", "property": "localScale.x", "keys": [[0, 1]]})",
         R"({"name": "Rig", "components": [{"type": "Animation", "clips": ["Anim/A"]}]})",
         "curve #1: field 'property' names 'localScale.x', but the clip does not key localScale.y and localScale.z "
         "of path 'Leg' and no object of the scenes plays the clip"},
        {"two players that disagree",
         R"({"path": "", "type": "Transform", "property": "localPosition.x", "keys": [[0, 1]]},
            {"path": "", "type": "Transform", "property": "localPosition.z", "keys": [[0, 1]]})",
         R"({"name": "Rig", "components": [{"type": "Animation", "clips": ["Anim/A"]}]},
            {"name": "Other", "components": [{"type": "Transform", "position": [0, 2, 0]},
                                             {"type": "Animation", "clips": ["Anim/A"]}]})",
         "curve #1: field 'property' names 'localPosition.x', but the clip does not key localPosition.y of path '', "
         "and the object 'Rig' of scene 'Main' and the object 'Other' of scene 'Main' that it animates hold "
         "different values: key localPosition.y too"},
        {"a misspelt property", R"({"path": "", "type": "Transform", "property": "localPositon.x", "keys": [[0, 1]]})",
         "",
         "curve #1: field 'property' names 'localPositon.x', which is not a property of Transform (did you mean "
         "'localPosition.x'?)"},
        {"a property without its component",
         R"({"path": "", "type": "Transform", "property": "m_LocalScale", "keys": [[0, 1]]})", "",
         "curve #1: field 'property' names 'm_LocalScale', which is not a property of Transform"},
        {"a component keyed twice",
         R"({"path": "", "type": "Transform", "property": "localScale.y", "keys": [[0, 1]]},
            {"path": "", "type": "Transform", "property": "m_LocalScale.y", "keys": [[0, 2]]})",
         "", "curve #2: field 'property' names 'm_LocalScale.y', which curve #1 keys already for path ''"},
        {"Euler and quaternion curves on one path",
         R"({"path": "", "type": "Transform", "property": "localEulerAngles.y", "keys": [[0, 1]]},
            {"path": "", "type": "Transform", "property": "localRotation.y", "keys": [[0, 1]]})",
         "", "curve #1: field 'property' names 'localEulerAngles.y', but curve #2 keys localRotation of path ''"},
        {"Euler curves that wrap apart",
         R"({"path": "", "type": "Transform", "property": "localEulerAngles.x", "keys": [[0, 1]]},
            {"path": "", "type": "Transform", "property": "localEulerAngles.y", "keys": [[0, 1]], "postWrap": "loop"},
            {"path": "", "type": "Transform", "property": "localEulerAngles.z", "keys": [[0, 1]]})",
         "", "curve #2: field 'preWrap' and 'postWrap' differ from those of curve #1"},
        {"a looping Euler curve shorter than the others",
         R"({"path": "", "type": "Transform", "property": "localEulerAngles.x", "keys": [[0, 1], [2, 3]],
             "postWrap": "loop"},
            {"path": "", "type": "Transform", "property": "localEulerAngles.y", "keys": [[0, 1], [1, 2]],
             "postWrap": "loop"})",
         "",
         "curve #2: field 'keys' span less time than those of curve #1: a looping or ping-pong "
         "localEulerAngles curve spans the keys of the others of its path"},
        {"Euler curves too long to sample",
         R"({"path": "", "type": "Transform", "property": "localEulerAngles.x", "keys": [[0, 1], [1e7, 3]]},
            {"path": "", "type": "Transform", "property": "localEulerAngles.y", "keys": [[0, 1]]},
            {"path": "", "type": "Transform", "property": "localEulerAngles.z", "keys": [[0, 1]]})",
         "",
         "curve #1: field 'property' names 'localEulerAngles.x': sampling the rotation of path '' at the "
         "clip's frameRate over its keys would take more than 200000 keys"},
    };
    for (const auto& c : cases)
    {
        // The replacement object plays "Anim/A", the path given to the clip in the text below. If
        // the two names parted, the cases without objects would fail for want of a player and not
        // for the fault they are about.
        const std::string objects = *c.objects != '\0' ? c.objects : R"({"name": "Rig", "components": [
                                                              {"type": "Animation", "clips": ["Anim/A"]}]})";
        const std::string text = R"({"companyName": "Studio", "productName": "Dance",
            "animationClips": [{"path": "Anim/A", "curves": [)" +
                                 std::string(c.curves) + R"(]}], "scenes": [{"name": "Main", "objects": [)" + objects +
                                 "]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // Finding the text at position 0 means the error begins with it. A message that merely
        // contained the text, or that named another clip first, would not pass.
        EXPECT_EQ(0u, error.find(std::string("game.json: animation clip #1 ('Anim/A'), ") + c.message))
            << c.what << ": " << error;
    }
}

// Faults in a clip's own fields, its keys and its events. The errors name the clip by number alone
// until its path is known and by number and path afterwards, as the cases "no path" and "a wrap
// mode" show. Paths are unique without regard to case: "a" is refused after "A".
TEST(AnimationClipAssetFaults, EachNamesTheClipTheCurveOrEventAndTheField)
{
    const struct
    {
        const char* what;
        // The whole value of "animationClips", brackets included, so that a case can also give
        // something that is no array.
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

// Faults of curves that refer to scripts, sprites and materials. What a key may hold follows from
// the property: "m_Sprite" and "m_Materials.Array.data[1]" take paths or null, others take
// numbers. A slot written "data[x]" is therefore treated as a number curve, and its null key is
// the fault reported. Times must strictly increase for object keys as well, so two keys at 0.5 are
// refused.
TEST(AnimationClipAssetFaults, ScriptAndObjectReferenceCurvesNameTheirFaults)
{
    const struct
    {
        const char* what;
        bool scripts; // the game has C# sources
        // One curve, or two with a comma between them where the fault lies in a pair. The text is
        // placed inside the brackets of "curves".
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
         "curve #1: field 'keys[1]' names 'Art/Blnk', which is no Sprite of the game's resources (did you mean "
         "'Art/Blink'?)"},
        {"sprite keys out of order", true,
         R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0.5, "Art/Idle"], [0.5, "Art/Blink"]]})",
         "curve #1: field 'keys[1]' must have a time later than the key before it"},
        {"a number for a sprite", true, R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, 1]]})",
         "curve #1: field 'keys[0]' must be [time, Sprite path] or [time, null] for none"},
        {"a wrap on a sprite curve", true,
         R"({"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, null]], "postWrap": "loop"})",
         "curve #1: field 'postWrap' does not apply to an object-reference curve"},
        {"a sprite on a float curve", true,
         R"({"type": "SpriteRenderer", "property": "m_Color.a", "keys": [[0, "Art/Idle"]]})",
         "curve #1: field 'keys[0]' names an object, which only the keys of an object-reference curve do"},
        {"a sprite in a material slot", true,
         R"({"type": "MeshRenderer", "property": "m_Materials.Array.data[1]", "keys": [[0, "Art/Idle"]]})",
         "curve #1: field 'keys[0]' names 'Art/Idle', which is no Material of the game's resources"},
        {"a number in a material slot", true,
         R"({"type": "Renderer", "property": "m_Materials.Array.data[0]", "keys": [[0, 1]]})",
         "curve #1: field 'keys[0]' must be [time, Material path] or [time, null] for none"},
        {"a slot that is no number", true,
         R"({"type": "MeshRenderer", "property": "m_Materials.Array.data[x]", "keys": [[0, null]]})",
         "curve #1: field 'keys[0]' names an object, which only the keys of an object-reference curve do"},
        {"a material index an Animator's clip cannot bind", true,
         R"({"type": "Material", "property": "[1]._Color.a", "keys": [[0, 1]]})",
         "curve #1: field 'property' names '[1]._Color.a', a material property no Animator animates"},
        {"a component letter past a colour's", true,
         R"({"type": "MeshRenderer", "property": "material._Color.q", "keys": [[0, 1]]})",
         "curve #1: field 'property' names 'material._Color.q', a material property no Animator animates"},
        {"two swaps of one renderer", true,
         R"({"path": "Face", "type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, null]]},
            {"path": "Face", "type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, "Art/Idle"]]})",
         "curve #2: field 'path' names 'Face', whose 'm_Sprite' curve #1 animates already"},
        {"two swaps of one material slot", true,
         R"({"path": "Face", "type": "MeshRenderer", "property": "m_Materials.Array.data[0]", "keys": [[0, null]]},
            {"path": "Face", "type": "MeshRenderer", "property": "m_Materials.Array.data[0]", "keys": [[1, null]]})",
         "curve #2: field 'path' names 'Face', whose 'm_Materials.Array.data[0]' curve #1 animates already"},
    };
    for (const auto& c : cases)
    {
        // "legacy" is false on purpose. The material cases depend on it: "[1]._Color.a" is
        // accepted in the legacy clip of kDanceGame and refused here, because an Animator's clip
        // has no binding for it. The texture and the C# source are only named and never created by
        // this test, so the curve's fault has to be reported without those files.
        const std::string text = R"({"companyName": "Studio", "productName": "Faces",)" +
                                 std::string(c.scripts ? R"("scripts": {"sources": ["Game.cs"]},)" : "") +
                                 R"("textures": [{"file": "sheet.png", "path": "Art/Sheet"}],
               "sprites": [{"path": "Art/Idle", "texture": "Art/Sheet"}, {"path": "Art/Blink", "texture": "Art/Sheet"}],
               "animationClips": [{"path": "Anim/Face", "legacy": false, "curves": [)" +
                                 std::string(c.curve) + R"(]}], "scenes": [{"name": "Main", "objects": []}]})";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_EQ(0u, error.find(std::string("game.json: animation clip #1 ('Anim/Face'), ") + c.message))
            << c.what << ": " << error;
    }
}

// The default clip is the second of the two, so taking the first one by mistake would show. The
// component also sets its own wrap mode, "pingPong", different from the "once" of "Anim/Wave",
// which tells the component's setting from the clip's.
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
    // The list keeps the order of the description, so "Anim/Spin" is the first entry even though
    // the other clip is the default one.
    AnimationClip* spin = animation->GetClips()[0];
    ASSERT_NE(spin, nullptr);
    EXPECT_STREQ(spin->GetName(), "Spin");
    ASSERT_NE(animation->GetClip(), nullptr);
    EXPECT_STREQ(animation->GetClip()->GetName(), "Wave");
    EXPECT_FALSE(animation->GetPlayAutomatically());
    // The texts of the description are stored as numbers: "pingPong" reads back as 4 here, "loop"
    // as 2 in the clip test above, and "basedOnRenderers" below as 1.
    EXPECT_EQ(animation->GetWrapMode(), 4);
    EXPECT_TRUE(animation->GetAnimatePhysics());
    EXPECT_EQ(animation->GetCullingType(), 1);
}

// Faults of the Animation component itself. The default 'clip' must also stand in 'clips': the
// case with an empty list is refused although the game has "Anim/Spin". The last case has that
// fault too, as it lacks 'clips', but the misspelt field is what must be reported, being the cause
// of it.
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
        // The game has a single clip with nothing but a path, which is valid, so the component
        // under test is the only source of an error.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Dance", "animationClips": [{"path": "Anim/Spin"}],
                "scenes": [{"name": "Main", "objects": [{"name": "Dancer", "components": [)" +
            std::string(c.component) + "]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // The scene, the object and the fault are looked for separately and anywhere in the text.
        // Unlike the clip tests, this leaves the wording between them and their order open.
        EXPECT_NE(error.find("Main"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("Dancer"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
} // namespace
