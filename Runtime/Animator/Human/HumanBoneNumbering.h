#pragma once
// The numbering of the humanoid model's bones and muscles (HumanTrait.h says what they are):
// counts, where each hand's block starts, and the body bones by name.
namespace HumanTrait
{
constexpr int kBodyBoneCount = 24;
constexpr int kFingerBoneCount = 15; // per hand
constexpr int kBoneCount = kBodyBoneCount + 2 * kFingerBoneCount;
constexpr int kBodyMuscleCount = 52;
constexpr int kFingerMuscleCount = 20; // per hand
constexpr int kMuscleCount = kBodyMuscleCount + 2 * kFingerMuscleCount;
constexpr int kLeftFingerBoneStart = kBodyBoneCount;
constexpr int kRightFingerBoneStart = kBodyBoneCount + kFingerBoneCount;
constexpr int kLeftFingerMuscleStart = kBodyMuscleCount;
constexpr int kRightFingerMuscleStart = kBodyMuscleCount + kFingerMuscleCount;

enum BodyBone
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

} // namespace HumanTrait
