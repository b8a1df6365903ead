/*
 * Maps the human model's bones to its muscles and back, and names both. Body bones answer from one
 * constant table indexed by bone. Finger numbers are computed instead: the hand's start index
 * comes off, a division by three phalanges or four muscles finds the finger, and the start of the
 * same hand's other range goes back on. Default limits chain the two directions, from muscle to
 * bone to axis, and then read that axis's angle from the bone's description. The tables are
 * constant and each name list is built on first use, so calls may come in any order.
 */
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Animator/Human/HumanBoneDescriptions.h"

namespace HumanTrait
{
namespace
{
constexpr int kFirstBodyMuscleCurve = 42; // the body muscles' place among the humanoid curves
constexpr int kPhalanxCount = 3;
constexpr int kMusclesPerFinger = 4;

// One body bone, found by using the bone number as the row index. A muscle entry of -1 means the
// bone has no muscle on that axis.
struct BodyBoneRow
{
    const char* name;
    // The parent within the model, which may itself be an optional bone: the neck names the chest
    // whether or not an avatar has one.
    int parent;
    bool required;
    int muscles[3]; // x, y, z
};

// Rows must stay in the order of the bone numbering, since lookups index the table directly. The
// muscle columns run x, y, z although the numbers start from z: the spine's {2, 1, 0} makes muscle
// 0 its z axis. Each number from 0 to 51 occurs exactly once, so the search in BoneFromMuscle
// finds one answer for every body muscle.
const BodyBoneRow kBodyBones[kBodyBoneCount] = {
    {"Hips", -1, true, {-1, -1, -1}},
    {"LeftUpperLeg", kHips, true, {20, 19, 18}},
    {"RightUpperLeg", kHips, true, {28, 27, 26}},
    {"LeftLowerLeg", kLeftUpperLeg, true, {22, -1, 21}},
    {"RightLowerLeg", kRightUpperLeg, true, {30, -1, 29}},
    {"LeftFoot", kLeftLowerLeg, true, {-1, 24, 23}},
    {"RightFoot", kRightLowerLeg, true, {-1, 32, 31}},
    {"Spine", kHips, true, {2, 1, 0}},
    {"Chest", kSpine, false, {5, 4, 3}},
    {"Neck", kChest, false, {8, 7, 6}},
    {"Head", kNeck, true, {11, 10, 9}},
    {"LeftShoulder", kChest, false, {-1, 35, 34}},
    {"RightShoulder", kChest, false, {-1, 44, 43}},
    {"LeftUpperArm", kLeftShoulder, true, {38, 37, 36}},
    {"RightUpperArm", kRightShoulder, true, {47, 46, 45}},
    {"LeftLowerArm", kLeftUpperArm, true, {40, -1, 39}},
    {"RightLowerArm", kRightUpperArm, true, {49, -1, 48}},
    {"LeftHand", kLeftLowerArm, true, {-1, 42, 41}},
    {"RightHand", kRightLowerArm, true, {-1, 51, 50}},
    {"LeftToes", kLeftFoot, false, {-1, -1, 25}},
    {"RightToes", kRightFoot, false, {-1, -1, 33}},
    {"LeftEye", kHead, false, {-1, 13, 12}},
    {"RightEye", kHead, false, {-1, 15, 14}},
    {"Jaw", kHead, false, {-1, 17, 16}},
};

const char* const kFingerNames[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
// Spread sits between the first and second stretch, so the conversions between phalanx and muscle
// shift by one after the proximal phalanx.
const char* const kFingerMuscleNames[kMusclesPerFinger] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// The finger muscle (0 to 19 within a hand) on an axis of a finger bone (0 to 14), or -1: the
// proximal phalanx spreads (y) and stretches (z), the others only stretch.
int FingerMuscleFromBone(int fingerBone, int axis)
{
    const int finger = fingerBone / kPhalanxCount;
    const int phalanx = fingerBone % kPhalanxCount;
    const int first = finger * kMusclesPerFinger;
    // Finger bone 4 is finger 1, phalanx 1, so its z axis gives 4 + 1 + 1 = 6, the index finger's
    // 2 Stretched.
    if (axis == 2)
        return phalanx == 0 ? first : first + phalanx + 1;
    return axis == 1 && phalanx == 0 ? first + 1 : -1;
}

// A finger's muscles 0 and 1 share the proximal phalanx; 2 and 3 have a phalanx each. Finger
// muscle 7 is finger 1, muscle 3, which gives bone 1 * 3 + 2 = 5, the index finger's distal
// phalanx.
int FingerBoneFromMuscle(int fingerMuscle)
{
    const int finger = fingerMuscle / kMusclesPerFinger;
    const int muscle = fingerMuscle % kMusclesPerFinger;
    return finger * kPhalanxCount + (muscle < 2 ? 0 : muscle - 1);
}

const char* SidePrefix(bool left) { return left ? "Left " : "Right "; }

// The axis of the muscle's bone that the muscle turns, or -1.
int AxisOfMuscle(int bone, int muscle)
{
    for (int axis = 0; axis < 3; ++axis)
        if (MuscleFromBone(bone, axis) == muscle)
            return axis;
    return -1;
}

float DefaultLimit(int muscle, bool maximum)
{
    const int bone = BoneFromMuscle(muscle);
    const HumanBoneDescription* description = GetHumanBoneDescription(bone);
    const int axis = description != nullptr ? AxisOfMuscle(bone, muscle) : -1;
    // A missing description also leaves the axis at -1, so this one test guards the pointer read
    // below as well.
    if (axis < 0)
        return 0.0f;
    const float4& angles = maximum ? description->maximum : description->minimum;
    return axis == 0 ? angles.x : (axis == 1 ? angles.y : angles.z);
}
} // namespace

int MuscleFromBone(int bone, int axis)
{
    if (bone < 0 || bone >= kBoneCount || axis < 0 || axis > 2)
        return -1;
    if (bone < kBodyBoneCount)
        return kBodyBones[bone].muscles[axis];
    const bool left = bone < kRightFingerBoneStart;
    const int muscle = FingerMuscleFromBone(bone - (left ? kLeftFingerBoneStart : kRightFingerBoneStart), axis);
    // The -1 has to be caught before the start is added, or it would become 51 or 71, the valid
    // number of another muscle. With a muscle present, bone 43 about z goes 43 - 39 = 4, finger
    // muscle 6, then 6 + 72 = 78.
    return muscle < 0 ? -1 : muscle + (left ? kLeftFingerMuscleStart : kRightFingerMuscleStart);
}

int BoneFromMuscle(int muscle)
{
    if (muscle < 0 || muscle >= kMuscleCount)
        return -1;
    if (muscle < kBodyMuscleCount)
    {
        // The table is the only record of body muscles, so the reverse lookup searches it. Its -1
        // entries cannot match, because muscle is at least 0 here.
        for (int bone = 0; bone < kBodyBoneCount; ++bone)
            for (int axis = 0; axis < 3; ++axis)
                if (kBodyBones[bone].muscles[axis] == muscle)
                    return bone;
        return -1;
    }
    const bool left = muscle < kRightFingerMuscleStart;
    const int fingerBone = FingerBoneFromMuscle(muscle - (left ? kLeftFingerMuscleStart : kRightFingerMuscleStart));
    return fingerBone + (left ? kLeftFingerBoneStart : kRightFingerBoneStart);
}

bool RequiredBone(int bone) { return bone >= 0 && bone < kBodyBoneCount && kBodyBones[bone].required; }

// Counted from the table so that it follows the required flags; the present rows give 15.
int RequiredBoneCount()
{
    int count = 0;
    for (const BodyBoneRow& row : kBodyBones)
        count += row.required ? 1 : 0;
    return count;
}

int GetParentBone(int bone)
{
    if (bone < 0 || bone >= kBoneCount)
        return -1;
    if (bone < kBodyBoneCount)
        return kBodyBones[bone].parent;
    const bool left = bone < kRightFingerBoneStart;
    const int fingerBone = bone - (left ? kLeftFingerBoneStart : kRightFingerBoneStart);
    // Intermediate and distal phalanges follow their parent directly in the numbering, so bone 40
    // has parent 39. A proximal phalanx starts a finger and hangs from the hand of its side.
    if (fingerBone % kPhalanxCount != 0)
        return bone - 1;
    return left ? kLeftHand : kRightHand;
}

float GetMuscleDefaultMin(int muscle) { return DefaultLimit(muscle, false); }
float GetMuscleDefaultMax(int muscle) { return DefaultLimit(muscle, true); }

std::string GetBodyBoneName(int bone)
{
    return bone >= 0 && bone < kBodyBoneCount ? kBodyBones[bone].name : std::string();
}

std::string GetFingerBoneName(int fingerBone, bool left)
{
    std::string name = SidePrefix(left);
    if (fingerBone >= 0 && fingerBone < kFingerBoneCount)
        name = name + kFingerNames[fingerBone / kPhalanxCount] + " " + kPhalanxNames[fingerBone % kPhalanxCount];
    return name;
}

std::string GetFingerMuscleName(int fingerMuscle, bool left)
{
    std::string name = SidePrefix(left);
    if (fingerMuscle >= 0 && fingerMuscle < kFingerMuscleCount)
        name = name + kFingerNames[fingerMuscle / kMusclesPerFinger] + " " +
               kFingerMuscleNames[fingerMuscle % kMusclesPerFinger];
    return name;
}

const std::vector<std::string>& GetBoneNames()
{
    // The language guarantees that a local static is initialised once even when threads race to
    // the first call. The returned reference stays valid until the program's statics are
    // destroyed.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int bone = 0; bone < kBoneCount; ++bone)
        {
            if (bone < kBodyBoneCount)
                made.push_back(GetBodyBoneName(bone));
            else if (bone < kRightFingerBoneStart)
                made.push_back(GetFingerBoneName(bone - kLeftFingerBoneStart, true));
            else
                made.push_back(GetFingerBoneName(bone - kRightFingerBoneStart, false));
        }
        return made;
    }();
    return names;
}

const std::vector<std::string>& GetMuscleNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int muscle = 0; muscle < kMuscleCount; ++muscle)
        {
            // Body muscles take their names from the clip curve table, muscle 51 from curve 93, so
            // both lists share one spelling. Finger names are put together here.
            if (muscle < kBodyMuscleCount)
                made.push_back(GetClipMuscleCurveName(kFirstBodyMuscleCurve + muscle));
            else if (muscle < kRightFingerMuscleStart)
                made.push_back(GetFingerMuscleName(muscle - kLeftFingerMuscleStart, true));
            else
                made.push_back(GetFingerMuscleName(muscle - kRightFingerMuscleStart, false));
        }
        return made;
    }();
    return names;
}
} // namespace HumanTrait
