// The humanoid model as tables: bones (names, parents, required), muscles (bone and axis, names,
// default limits), and the humanoid curve names with their hashes against zlib's CRC-32.
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Animator/Human/HumanBoneDescriptions.h"
#include "Runtime/Animator/Human/HumanTrait.h"

using namespace HumanTrait;

TEST(HumanTrait, BonesHaveTheirNamesParentsAndRequiredFlags)
{
    struct Case
    {
        int bone;
        const char* name;
        int parent;
        bool required;
    };
    // Parents are those of the full model: the neck's is the chest even though the chest is
    // optional. The last two rows lie just outside the valid range, 0 to 53, and must give no
    // parent and not be required.
    const Case cases[] = {
        {0, "Hips", -1, true},
        {1, "LeftUpperLeg", 0, true},
        {6, "RightFoot", 4, true},
        {8, "Chest", 7, false},
        {9, "Neck", 8, false},
        {10, "Head", 9, true},
        {11, "LeftShoulder", 8, false},
        {13, "LeftUpperArm", 11, true},
        {18, "RightHand", 16, true},
        {19, "LeftToes", 5, false},
        {22, "RightEye", 10, false},
        {23, "Jaw", 10, false},
        {24, "Left Thumb Proximal", 17, false},
        {25, "Left Thumb Intermediate", 24, false},
        {27, "Left Index Proximal", 17, false},
        {38, "Left Little Distal", 37, false},
        {39, "Right Thumb Proximal", 18, false},
        {53, "Right Little Distal", 52, false},
        {-1, nullptr, -1, false},
        {54, nullptr, -1, false},
    };
    const std::vector<std::string>& names = GetBoneNames();
    // Stops the test here on a wrong count, since the loop below indexes names without a check.
    ASSERT_EQ(names.size(), size_t(kBoneCount));
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetParentBone(c.bone), c.parent) << c.bone;
        EXPECT_EQ(RequiredBone(c.bone), c.required) << c.bone;
        // Rows without a name are out of range and must not index names.
        if (c.name != nullptr)
            EXPECT_EQ(names[size_t(c.bone)], c.name);
    }
    // The table samples only some of the flags; the total also catches a wrong flag on a bone it
    // doesn't list.
    EXPECT_EQ(RequiredBoneCount(), 15);
    // Every bone hangs below a bone of smaller index, so one pass in index order meets parents
    // first.
    for (int bone = 1; bone < kBoneCount; ++bone)
    {
        // The hips, bone 0, are skipped as the one bone without a parent. With both checks
        // holding, climbing from any bone ends at the hips and can't loop.
        EXPECT_GE(GetParentBone(bone), 0) << bone;
        EXPECT_LT(GetParentBone(bone), bone) << bone;
    }
    // Names outside the ranges keep only their side.
    EXPECT_EQ(GetBodyBoneName(24), "");
    // A hand has 15 finger bones, numbered from 0, so 15 is the first number past the end.
    EXPECT_EQ(GetFingerBoneName(15, true), "Left ");
    EXPECT_EQ(GetFingerBoneName(-1, false), "Right ");
    // A hand has 20 finger muscles, so 20 is likewise one past the end.
    EXPECT_EQ(GetFingerMuscleName(20, false), "Right ");
}

TEST(HumanTrait, MusclesTurnOneAxisOfOneBone)
{
    struct Case
    {
        int bone;
        int axis;
        int muscle;
    };
    // Axes 0, 1 and 2 are x, y and z, and -1 means that no muscle turns that axis. The spine shows
    // that muscles need not rise with the axis: axis 2 is muscle 0 and axis 0 is muscle 2. A
    // finger takes four muscles, two of them on its first bone: the left thumb has 52 and 53, then
    // 54 and 55. The hips have none, and bones or axes out of range give -1 too.
    const Case cases[] = {
        {0, 0, -1},  {0, 1, -1},  {0, 2, -1},  {7, 0, 2},   {7, 2, 0},    {7, 3, -1},  {3, 1, -1},
        {3, 2, 21},  {5, 0, -1},  {5, 1, 24},  {13, 1, 37}, {18, 2, 50},  {19, 2, 25}, {23, 1, 17},
        {24, 2, 52}, {24, 1, 53}, {24, 0, -1}, {25, 2, 54}, {26, 2, 55},  {26, 1, -1}, {38, 2, 71},
        {39, 1, 73}, {53, 2, 91}, {54, 2, -1}, {-1, 2, -1}, {24, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MuscleFromBone(c.bone, c.axis), c.muscle) << c.bone << " " << c.axis;

    // Each muscle turns exactly one (bone, axis), and BoneFromMuscle names that bone.
    for (int muscle = 0; muscle < kMuscleCount; ++muscle)
    {
        // Counting over all 54 * 3 = 162 pairs catches a muscle that no pair reaches as well as
        // one that two pairs share.
        int found = 0;
        for (int bone = 0; bone < kBoneCount; ++bone)
            for (int axis = 0; axis < 3; ++axis)
                if (MuscleFromBone(bone, axis) == muscle)
                {
                    ++found;
                    EXPECT_EQ(BoneFromMuscle(muscle), bone) << muscle;
                }
        EXPECT_EQ(found, 1) << muscle;
    }
    // The last muscle, then the first number past each end.
    EXPECT_EQ(BoneFromMuscle(91), 53);
    EXPECT_EQ(BoneFromMuscle(92), -1);
    EXPECT_EQ(BoneFromMuscle(-1), -1);
}

TEST(HumanTrait, MusclesHaveTheirNamesAndDefaultLimits)
{
    struct Case
    {
        int muscle;
        const char* name;
        float min;
        float max;
    };
    // Limits need not be symmetric (the left arm's down-up runs from -60 to 100). Each value is
    // exact in a float, -7.5 included, so they can be compared with EXPECT_EQ.
    const Case cases[] = {
        {0, "Spine Front-Back", -40, 40},          {16, "Jaw Close", -10, 10},
        {21, "Left Lower Leg Stretch", -80, 80},   {23, "Left Foot Up-Down", -50, 50},
        {34, "Left Shoulder Down-Up", -15, 30},    {36, "Left Arm Down-Up", -60, 100},
        {37, "Left Arm Front-Back", -100, 100},    {38, "Left Arm Twist In-Out", -90, 90},
        {51, "Right Hand In-Out", -40, 40},        {52, "Left Thumb 1 Stretched", -20, 20},
        {53, "Left Thumb Spread", -25, 25},        {54, "Left Thumb 2 Stretched", -40, 35},
        {61, "Left Middle Spread", -7.5f, 7.5f},   {73, "Right Thumb Spread", -25, 25},
        {91, "Right Little 3 Stretched", -45, 45},
    };
    const std::vector<std::string>& names = GetMuscleNames();
    ASSERT_EQ(names.size(), size_t(kMuscleCount));
    for (const Case& c : cases)
    {
        EXPECT_EQ(names[size_t(c.muscle)], c.name);
        EXPECT_EQ(GetMuscleDefaultMin(c.muscle), c.min) << c.name;
        EXPECT_EQ(GetMuscleDefaultMax(c.muscle), c.max) << c.name;
    }
    for (int outside : {-1, 92})
    {
        // Out of range, both limits are zero, so a caller gets an empty range and no error.
        EXPECT_EQ(GetMuscleDefaultMin(outside), 0.0f);
        EXPECT_EQ(GetMuscleDefaultMax(outside), 0.0f);
    }
    // Every muscle moves through a range around its rest, never an empty one.
    for (int muscle = 0; muscle < kMuscleCount; ++muscle)
    {
        // Strict on both sides, so a value of zero lies inside every muscle's range.
        EXPECT_LT(GetMuscleDefaultMin(muscle), 0.0f) << names[size_t(muscle)];
        EXPECT_GT(GetMuscleDefaultMax(muscle), 0.0f) << names[size_t(muscle)];
    }
}

TEST(HumanTrait, BoneDescriptionsAreSharedByBothHands)
{
    EXPECT_EQ(GetHumanBoneDescription(-1), nullptr);
    EXPECT_EQ(GetHumanBoneDescription(kBoneCount), nullptr);
    // Compares addresses, not contents: bone 24 and bone 39 must return the very same description,
    // so a change for one hand reaches the other.
    for (int finger = 0; finger < kFingerBoneCount; ++finger)
        EXPECT_EQ(GetHumanBoneDescription(kLeftFingerBoneStart + finger),
                  GetHumanBoneDescription(kRightFingerBoneStart + finger));
    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        // Dereferenced without a check, as null comes back only for the out-of-range bones tested
        // above.
        const HumanBoneDescription& description = *GetHumanBoneDescription(bone);
        EXPECT_EQ(description.axesType, 1) << bone;
        EXPECT_EQ(description.signs.w, bone < kBodyBoneCount ? 1.0f : -1.0f) << bone;
        EXPECT_EQ(description.adjustment.w, 1.0f) << bone;
    }
    EXPECT_EQ(GetHumanBoneDescription(kLeftFoot)->axisCode, -2);
    EXPECT_EQ(GetHumanBoneDescription(kHead)->axisCode, 2);
    // With w at 1 beside this 0.09, the stored adjustment is not of unit length.
    EXPECT_EQ(GetHumanBoneDescription(kJaw)->adjustment.x, 0.09f);
}

TEST(HumanoidCurveNames, HashesAreZlibsCRC32AndMusclesKeepTheHumanNames)
{
    struct Case
    {
        int index;
        const char* name;
    };
    // Seven curves (three T, four Q) make one transform: 0 to 6 motion, 7 to 13 root, 14 to 41 the
    // four feet and hands. Muscles start at 42, so muscle 52, the first of the left thumb, is
    // curve 94, and muscle 91 is the last curve, 133.
    const Case cases[] = {
        {0, "MotionT.x"},
        {13, "RootQ.w"},
        {14, "LeftFootT.x"},
        {27, "RightFootQ.w"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"},
        {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetClipMuscleCurveName(c.index), c.name);

    for (int index = 0; index < kClipMuscleCurveCount; ++index)
    {
        const std::string name = GetClipMuscleCurveName(index);
        EXPECT_LT(name.size(), 128u) << name;
        // The hash covers the characters without the terminating zero. As each hash must lead back
        // to its own index, the loop also proves that no two names collide.
        const uint32_t zlibHash = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size())));
        EXPECT_EQ(GetClipMuscleCurveIndex(zlibHash), index) << name;
    }
    // 17 is the length of the text. A name that is no humanoid curve must give -1, not a near
    // match.
    EXPECT_EQ(GetClipMuscleCurveIndex(uint32_t(crc32(0, reinterpret_cast<const Bytef*>("m_LocalPosition.x"), 17))), -1);

    // The muscle curves are the human muscles in muscle order; a finger's curve names its hand,
    // finger and muscle as the muscle name does.
    const std::vector<std::string>& muscles = GetMuscleNames();
    for (int muscle = 0; muscle < kBodyMuscleCount; ++muscle)
        EXPECT_EQ(GetClipMuscleCurveName(42 + muscle), muscles[size_t(muscle)]);
    for (int muscle = kBodyMuscleCount; muscle < kMuscleCount; ++muscle)
    {
        std::string curve = GetClipMuscleCurveName(42 + muscle);
        const bool left = curve.rfind("LeftHand.", 0) == 0;
        // Cuts 9 characters for "LeftHand." or 10 for "RightHand.". "LeftHand.Thumb.1 Stretched"
        // becomes "Left Thumb.1 Stretched", and replacing the dot below gives "Left Thumb 1
        // Stretched".
        curve = (left ? "Left " : "Right ") + curve.substr(left ? 9 : 10);
        // Must stop the test: without a dot, the next line would write at npos.
        ASSERT_NE(curve.find('.'), std::string::npos) << curve;
        curve[curve.find('.')] = ' ';
        EXPECT_EQ(curve, muscles[size_t(muscle)]);
    }
}
