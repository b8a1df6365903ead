// Avatars written by the game builder: a humanoid built from the description's skeleton and
// human bone map (read back by the player's own avatar class: its constant passes the check,
// maps every described bone, and carries the limits and parameters), an Animator referring to
// it, a generic avatar with its root-motion bone, and the faults of a description, each naming
// the file, the avatar (or object and component) and the field.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// A T-posture below the character: Armature > Hips with legs, spine, chest, neck, head and arms.
const char* const kSkeleton = R"([
  {"name": "Armature"}, {"name": "Hips", "parent": "Armature", "position": [0, 1, 0]},
  {"name": "LUpLeg", "parent": "Hips", "position": [-0.1, -0.05, 0]},
  {"name": "LLeg", "parent": "LUpLeg", "position": [0, -0.45, 0.02]},
  {"name": "LFoot", "parent": "LLeg", "position": [0, -0.42, -0.02]},
  {"name": "RUpLeg", "parent": "Hips", "position": [0.1, -0.05, 0]},
  {"name": "RLeg", "parent": "RUpLeg", "position": [0, -0.45, 0.02]},
  {"name": "RFoot", "parent": "RLeg", "position": [0, -0.42, -0.02]},
  {"name": "Spine", "parent": "Hips", "position": [0, 0.1, 0]},
  {"name": "Chest", "parent": "Spine", "position": [0, 0.2, 0]},
  {"name": "Neck", "parent": "Chest", "position": [0, 0.2, 0]},
  {"name": "Head", "parent": "Neck", "position": [0, 0.1, 0]},
  {"name": "LArm", "parent": "Chest", "position": [-0.2, 0.15, 0]},
  {"name": "LForeArm", "parent": "LArm", "position": [-0.25, 0, -0.02]},
  {"name": "LHand", "parent": "LForeArm", "position": [-0.25, 0, 0.02]},
  {"name": "RArm", "parent": "Chest", "position": [0.2, 0.15, 0]},
  {"name": "RForeArm", "parent": "RArm", "position": [0.25, 0, -0.02]},
  {"name": "RHand", "parent": "RForeArm", "position": [0.25, 0, 0.02]}])";

// Maps 17 of the skeleton's 18 transforms to human bones; 'Armature' stays unmapped, and the two
// shoulders are left out. The left upper arm alone has limits, in degrees, which the humanoid test
// reads back. Adding or removing a bone here changes which bones that test must expect.
const char* const kHuman = R"([
  {"bone": "Hips", "humanBone": "Hips"}, {"bone": "LUpLeg", "humanBone": "LeftUpperLeg"},
  {"bone": "LLeg", "humanBone": "LeftLowerLeg"}, {"bone": "LFoot", "humanBone": "LeftFoot"},
  {"bone": "RUpLeg", "humanBone": "RightUpperLeg"}, {"bone": "RLeg", "humanBone": "RightLowerLeg"},
  {"bone": "RFoot", "humanBone": "RightFoot"}, {"bone": "Spine", "humanBone": "Spine"},
  {"bone": "Chest", "humanBone": "Chest"}, {"bone": "Neck", "humanBone": "Neck"}, {"bone": "Head", "humanBone": "Head"},
  {"bone": "LArm", "humanBone": "LeftUpperArm", "min": [-90, -10, -20], "max": [90, 10, 20]},
  {"bone": "LForeArm", "humanBone": "LeftLowerArm"}, {"bone": "LHand", "humanBone": "LeftHand"},
  {"bone": "RArm", "humanBone": "RightUpperArm"}, {"bone": "RForeArm", "humanBone": "RightLowerArm"},
  {"bone": "RHand", "humanBone": "RightHand"}])";

// Builds a game with the given array of avatars and one object, 'Hero', holding an Animator. The
// second argument is the Animator's further fields, without braces. It must have at least one
// field, because the text before it already ends in a comma. The default refers to the path that
// HeroAvatar uses, so the two fit together without more arguments.
std::string HeroGame(const std::string& avatars, const std::string& animator = R"("avatar": "Anim/HeroRig")")
{
    return std::string(R"({"companyName": "Studio", "productName": "Hero", "avatars": )") + avatars +
           R"(, "scenes": [{"name": "Main", "objects": [{"name": "Hero", "components": [{"type": "Animator", )" +
           animator + R"(}]}]}]})";
}

// Returns an array with one humanoid avatar at 'Anim/HeroRig'. Further keys go in behind "human",
// so the extra text has to begin with a comma, as in ', "rootMotionBone": "Hips"'.
std::string HeroAvatar(const std::string& extra = "")
{
    return std::string(R"([{"path": "Anim/HeroRig", "armTwist": 0.3, "legStretch": 0.1, "skeleton": )") + kSkeleton +
           R"(, "human": )" + kHuman + extra + "}]";
}

// For the tests that write a game and load it back; the table of faults below needs no files and
// is a plain TEST.
class AvatarAssetsTest : public WrittenResourcesTest
{
};
} // namespace

// Follows the avatar from the description to the loaded constant, and then from the Animator back
// to the same avatar.
TEST_F(AvatarAssetsTest, HumanoidsAreBuiltFromTheSkeletonAndReachTheirAnimators)
{
    const std::string game = HeroGame(HeroAvatar());
    WriteGame(game.c_str());
    const Avatar* avatar = dynamic_cast<Avatar*>(LoadFirst(ClassID(Avatar), "resources.assets"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(std::string(avatar->GetName()), "HeroRig");
    // Asserted before GetAsset is dereferenced below, so an avatar without a usable constant ends
    // the test here.
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_TRUE(avatar->IsHuman());
    const AvatarConstant& constant = *avatar->GetAsset();
    EXPECT_TRUE(AvatarConstantIsValid(constant));
    const Rig::Human& human = *constant.m_Human;
    EXPECT_FLOAT_EQ(human.m_ArmTwist, 0.3f);
    EXPECT_FLOAT_EQ(human.m_LegStretch, 0.1f);
    // Runs over all the body bones and not just the described ones, so a bone mapped by mistake
    // fails as well as a missing one.
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
    {
        // Relies on the order of the bone numbers: those described lie at or below kRightHand, and
        // the shoulders are the two gaps in that range, since kHuman does not list them.
        const bool described =
            bone <= HumanTrait::kRightHand && bone != HumanTrait::kLeftShoulder && bone != HumanTrait::kRightShoulder;
        // A bone that is mapped has a node index of 0 or more. The comparison is between two
        // booleans, so the index itself is left open.
        EXPECT_EQ(avatar->GetHumanSkeletonNode(bone) >= 0, described) << HumanTrait::GetBodyBoneName(bone);
    }
    // The left upper arm's own limits, in radians.
    const Rig::Skeleton& skeleton = *human.m_Skeleton;
    // The limits are reached in two steps: the human bone gives a skeleton node, and the node's
    // m_AxesId gives the entry in the axes array. This needs a mapped bone, which the loop above
    // checks.
    const int node = avatar->GetHumanSkeletonNode(HumanTrait::kLeftUpperArm);
    const Rig::Axes& arm = skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(node)].m_AxesId)];
    // kHuman gives a maximum of 20 degrees for z: 20 * pi / 180 = 0.349066.
    EXPECT_NEAR(arm.m_Limit.m_Max.z, 0.349066f, 1e-5f);
    // The hand is placed at (-0.25, 0, 0.02) from the forearm, about 0.2508 away, so the tolerance
    // of 0.001 has to cover the small bend in z.
    EXPECT_NEAR(avatar->GetAxisLength(HumanTrait::kLeftLowerArm), 0.25f, 1e-3f);

    const Animator* animator = dynamic_cast<Animator*>(LoadComponentOf(ClassID(Animator), "Hero"));
    ASSERT_NE(animator, nullptr);
    // Equal instance IDs mean that the Animator's reference leads to the avatar loaded above.
    EXPECT_EQ(animator->GetAvatar().GetInstanceID(), avatar->GetInstanceID());
}

// The description has no "human" key, and that is what makes the avatar generic.
TEST_F(AvatarAssetsTest, GenericAvatarsCarryTheirRootMotionBone)
{
    // Written out here because HeroAvatar adds the human map, and "rootMotionBone" is refused on a
    // humanoid.
    const std::string game =
        HeroGame(std::string(R"([{"path": "Anim/HeroRig", "rootMotionBone": "Hips", "skeleton": )") + kSkeleton + "}]");
    WriteGame(game.c_str());
    const Avatar* avatar = dynamic_cast<Avatar*>(LoadFirst(ClassID(Avatar), "resources.assets"));
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_FALSE(avatar->IsHuman());
    // An index of 0 or more shows that 'Hips' was found in the skeleton; the exact place is not
    // fixed by this test.
    EXPECT_GE(avatar->GetAsset()->m_RootMotionBoneIndex, 0);
}

// An Animator whose bones live only in its avatar's skeleton, and a mesh naming its bones by path.
TEST_F(AvatarAssetsTest, OptimisedAnimatorsAndMeshesThatNameTheirBonesByPath)
{
    // The avatar is generic, with the skeleton alone. The animator text replaces HeroGame's
    // default, so it has to name the avatar again: the optimised hierarchy is refused without one.
    std::string game = HeroGame(std::string(R"([{"path": "Anim/HeroRig", "skeleton": )") + kSkeleton + "}]",
                                R"("avatar": "Anim/HeroRig", "optimizeTransformHierarchy": true)");
    // HeroGame takes no further top-level keys, so the mesh is inserted in front of "avatars", and
    // its text ends in a comma to keep the JSON valid. The key must be present: insert throws for
    // the position that a failed find returns. The two identity bind poses match the two bone
    // paths.
    game.insert(game.find(R"("avatars")"),
                R"("meshes": [{"path": "Meshes/Body", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                  "triangles": [0, 1, 2], "bindPoses": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
                  [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]], "bonePaths": ["Armature/Hips", "Armature/Hips/Spine"],
                  "rootBonePath": "Armature"}], )");
    WriteGame(game.c_str());
    const Animator* animator = dynamic_cast<Animator*>(LoadComponentOf(ClassID(Animator), "Hero"));
    ASSERT_NE(animator, nullptr);
    // The bones are not objects of the scene here, and the flag must say so.
    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    Mesh* mesh = dynamic_cast<Mesh*>(LoadFirst(ClassID(Mesh), "resources.assets"));
    ASSERT_NE(mesh, nullptr);
    // The mesh stores CRC32 hashes of the bone paths and not the paths, in the order of
    // "bonePaths". The hashed text is the path as the description gives it, from 'Armature' on and
    // without the name of the object 'Hero'.
    EXPECT_EQ(std::vector<uint32_t>(mesh->GetBoneNameHashes().begin(), mesh->GetBoneNameHashes().end()),
              (std::vector<uint32_t>{ComputeCRC32("Armature/Hips"), ComputeCRC32("Armature/Hips/Spine")}));
    // The root bone has its own hash, apart from the list of bones.
    EXPECT_EQ(mesh->GetRootBoneNameHash(), ComputeCRC32("Armature"));
}

// Covers faults in the avatar's own fields, in its skeleton and human lists, in what the avatar
// builder refuses, and in the Animator that refers to it.
TEST(AvatarAssetFaults, EachNamesTheAvatarAndTheField)
{
    // Rows with the avatar 'A' keep HeroGame's default Animator, which names 'Anim/HeroRig', a
    // path their game does not have. The message they expect is still the avatar's, so a change to
    // the order in which the reader reports faults can show up here. The row that maps only 'Hips'
    // stops at the builder's prefix and leaves open which missing bone the builder names.
    const struct
    {
        const char* what;
        // A std::string, because the rows are put together from the helpers and kSkeleton at run
        // time.
        std::string game;
        // Looked for as a part of the error; most rows include the file name, so the start of the
        // message is checked with it.
        const char* message;
    } cases[] = {
        {"a misspelt field", HeroGame(R"([{"path": "A", "skeletons": []}])"),
         "game.json: avatar 'A': unknown field 'skeletons' (did you mean 'skeleton'?)"},
        {"no skeleton", HeroGame(R"([{"path": "A"}])"),
         "game.json: avatar 'A': field 'skeleton' must be an array of the character's transforms"},
        {"an unknown parent", HeroGame(R"([{"path": "A", "skeleton": [{"name": "Hips", "parent": "Root"}]}])"),
         "game.json: avatar 'A', skeleton bone #1: field 'parent' names 'Root', which is not an earlier bone"},
        {"a bone named twice", HeroGame(R"([{"path": "A", "skeleton": [{"name": "Hips"}, {"name": "Hips"}]}])"),
         "game.json: avatar 'A', skeleton bone #2: field 'name' 'Hips' names a second bone of the skeleton"},
        {"an unknown human bone",
         HeroGame(std::string(R"([{"path": "A", "skeleton": )") + kSkeleton +
                  R"(, "human": [{"bone": "Hips", "humanBone": "Hip"}]}])"),
         "game.json: avatar 'A', human bone #1: field 'humanBone' names 'Hip', which is not a human bone (did you "
         "mean 'Hips'?)"},
        {"a bone outside the skeleton",
         HeroGame(std::string(R"([{"path": "A", "skeleton": )") + kSkeleton +
                  R"(, "human": [{"bone": "Hipz", "humanBone": "Hips"}]}])"),
         "game.json: avatar 'A', human bone #1: field 'bone' names 'Hipz', which is not a bone of the skeleton (did "
         "you mean 'Hips'?)"},
        {"a required bone missing",
         HeroGame(std::string(R"([{"path": "A", "skeleton": )") + kSkeleton +
                  R"(, "human": [{"bone": "Hips", "humanBone": "Hips"}]}])"),
         "game.json: avatar 'A': field 'human' does not fit the skeleton: AvatarBuilder 'A': "},
        {"a root-motion bone missing",
         HeroGame(std::string(R"([{"path": "A", "rootMotionBone": "Pelvis", "skeleton": )") + kSkeleton + "}]"),
         "game.json: avatar 'A': field 'rootMotionBone' does not fit the skeleton: AvatarBuilder 'A': Cannot find "
         "root motion transform 'Pelvis'"},
        {"a root-motion bone on a humanoid", HeroGame(HeroAvatar(R"(, "rootMotionBone": "Hips")")),
         "game.json: avatar 'Anim/HeroRig': field 'rootMotionBone' is for generic avatars"},
        {"an optimised hierarchy without avatar", HeroGame(HeroAvatar(), R"("optimizeTransformHierarchy": true)"),
         "game.json: scene 'Main', object 'Hero', component Animator: field 'optimizeTransformHierarchy' needs "
         "'avatar'"},
        {"an Animator's unknown avatar", HeroGame(HeroAvatar(), R"("avatar": "Anim/HeroRigg")"),
         "field 'avatar' names 'Anim/HeroRigg', which is not the path of one of the game's avatars (did you mean "
         "'Anim/HeroRig'?)"},
    };
    // All rows run even when one fails; the label in each check tells which one it was.
    for (const auto& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(c.game.c_str(), "game.json", game, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Checks a clip for a humanoid in four parts: the place of each curve in the muscle table, the
// start and stop values, the root-motion switches, and the faults that the reader must refuse.
TEST_F(AvatarAssetsTest, HumanoidClipsCarryTheirMuscleCurvesByName)
{
    // The order of the curves matters below: RootT.y is curve 0, the lower leg 1 and the finger 2.
    // The finger has a single key, to cover a curve that does not change.
    const std::string game = std::string(R"({"companyName": "Studio", "productName": "Hero",
      "animationClips": [{"path": "Anim/Squat", "legacy": false, "curves": [
        {"path": "", "type": "Animator", "property": "RootT.y", "keys": [[0, 1], [1, 0.8]]},
        {"path": "", "type": "Animator", "property": "Left Lower Leg Stretch", "keys": [[0, 0], [1, -0.6]]},
        {"path": "", "type": "Animator", "property": "RightHand.Index.1 Stretched", "keys": [[0, 0.5]]}],
        "motion": {"loopBlend": true, "keepOriginalPositionY": false, "heightFromFeet": true, "level": 0.25,
                   "orientationOffsetY": 90, "mirror": true}}],
      "avatars": )") + HeroAvatar() +
                             R"(, "scenes": [{"name": "Main", "objects": [{"name": "Hero", "components": []}]}]})";
    WriteGame(game.c_str());
    AnimationClip* clip = dynamic_cast<AnimationClip*>(LoadFirst(ClassID(AnimationClip), "resources.assets"));
    ASSERT_NE(clip, nullptr);
    const ClipMuscleConstant* constant = clip->GetMuscleClip();
    // Asserted because everything that follows reads through this pointer.
    ASSERT_NE(constant, nullptr);
    // Humanoid curves by their table place: RootT.y is 8, the left knee muscle 42 + 21 and the
    // right index's first value 114 + 4; the curves keep their description order.
    EXPECT_EQ(constant->m_IndexArray[8], 0);
    // The entry is the curve's number in the description, here the second curve, and the index is
    // its place in the table.
    EXPECT_EQ(constant->m_IndexArray[42 + 21], 1);
    EXPECT_EQ(constant->m_IndexArray[114 + 4], 2);
    // No curve was given for this place, and -1 marks that; 0 could not, as it is the number of
    // the first curve.
    EXPECT_EQ(constant->m_IndexArray[42], -1);
    // Each curve's start and stop values; the body at the start and the way back from the stop.
    ASSERT_EQ(constant->m_ValueArrayDelta.count, 3u);
    EXPECT_FLOAT_EQ(constant->m_ValueArrayDelta[0].m_Start, 1.0f);
    EXPECT_FLOAT_EQ(constant->m_ValueArrayDelta[0].m_Stop, 0.8f);
    // With one key at 0.5, the stop value is that same key's value.
    EXPECT_FLOAT_EQ(constant->m_ValueArrayDelta[2].m_Stop, 0.5f);
    // The body's starting height is the first key of RootT.y.
    EXPECT_FLOAT_EQ(constant->m_StartX.t.y, 1.0f);
    // Start minus stop: 1 - 0.8 = 0.2. The subtraction is done in floats, hence the tolerance.
    EXPECT_NEAR(constant->m_DeltaPose.m_RootX.t.y, 0.2f, 1e-6f);
    // The same for the knee: 0 - (-0.6) = 0.6. This array holds the muscles alone, so the index is
    // 21 without the 42 that comes before them in the curve table.
    EXPECT_NEAR(constant->m_DeltaPose.m_DoFArray[21], 0.6f, 1e-6f);
    // The root-motion switches as the description gives them, the constant's defaults otherwise.
    EXPECT_TRUE(constant->m_LoopBlend);
    EXPECT_FALSE(constant->m_KeepOriginalPositionY);
    EXPECT_TRUE(constant->m_HeightFromFeet);
    // Not given in the description, so this is a default, while the switches around it were set.
    EXPECT_FALSE(constant->m_LoopBlendPositionXZ);
    EXPECT_EQ(constant->m_Level, 0.25f);
    EXPECT_EQ(constant->m_OrientationOffsetY, 90.0f);
    EXPECT_TRUE(constant->m_Mirror);
    // The clip animates nothing but Animator properties, so a binding of any other kind would mean
    // that a curve was taken for an ordinary one.
    for (const ClipGenericBinding& binding : clip->GetBindingConstant().genericBindings)
        EXPECT_TRUE(IsMuscleBinding(binding));

    // A misspelt muscle is refused with the Animator's properties.
    const std::string misspelt = std::string(R"({"companyName": "S", "productName": "P",
      "animationClips": [{"path": "Anim/Squat", "legacy": false, "curves": [
        {"path": "", "type": "Animator", "property": "Left Lower Leg Strech", "keys": [[0, 0]]}]}]})");
    GameDescription description;
    std::string error;
    // 'Strech' is one letter short of the property used above, so the refusal must come from the
    // name and not from the form of the curve.
    EXPECT_FALSE(ReadGameDescription(misspelt, "game.json", description, error));
    EXPECT_NE(error.find("field 'property' names 'Left Lower Leg Strech'"), std::string::npos) << error;

    // Root-motion settings only for an Animator's clips, with the keys they know.
    const struct
    {
        // One clip object; the loop supplies the array and the game around it.
        const char* clip;
        const char* message;
    } faults[] = {
        {R"({"path": "Anim/Squat", "motion": {"loopBlend": true}})",
         "animation clip #1 ('Anim/Squat'): field 'motion' is for clips with \"legacy\" false"},
        {R"({"path": "Anim/Squat", "legacy": false, "motion": {"loopBlnd": true}})", "loopBlnd"},
        {R"({"path": "Anim/Squat", "legacy": false, "motion": {"level": "high"}})", "field 'level'"},
    };
    // The first row leaves out "legacy" and is refused all the same, so a clip counts as legacy
    // unless the description says false. The other two do say false, to get past that check to a
    // misspelt key and to a value of the wrong type.
    for (const auto& fault : faults)
    {
        GameDescription faulty;
        // The game has neither avatars nor scenes; the fault expected is the clip's own.
        const std::string text =
            std::string(R"({"companyName": "S", "productName": "P", "animationClips": [)") + fault.clip + "]}";
        EXPECT_FALSE(ReadGameDescription(text, "game.json", faulty, error)) << fault.clip;
        EXPECT_NE(error.find(fault.message), std::string::npos) << error;
    }
}
