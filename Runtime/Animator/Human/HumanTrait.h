#pragma once
// The humanoid model every humanoid avatar, pose and clip shares: 54 human bones and 92 muscles,
// fixed for good (stored avatars and clips name them by these numbers).
//
// Bones: 0 to 23 the body bones (BodyBone), 24 to 38 the left hand's finger bones and 39 to 53
// the right hand's. Finger bone f of a hand (0 to 14) is finger f / 3 (Thumb, Index, Middle,
// Ring, Little), phalanx f % 3 (Proximal, Intermediate, Distal). Every bone's parent has a
// smaller index; the hips are the root.
// Muscles: 0 to 51 turn body bones, 52 to 71 the left fingers and 72 to 91 the right ones. A
// muscle is one axis (0 x, the bone's roll; 1 y; 2 z) of one bone; finger muscle j of a hand is
// finger j / 4, muscle j % 4 (1 Stretched, Spread, 2 Stretched, 3 Stretched). A body muscle's
// name is the humanoid curve name of its index + 42 (Runtime/Animation/ClipMuscleCurveTable.h).
//
// Out-of-range bones, muscles and axes give -1, false, 0 or an empty name part; nothing fails.
// Every function may be called from any thread.
#include <string>
#include <vector>
#include "Runtime/Animator/Human/HumanBoneNumbering.h"

namespace HumanTrait
{
// The muscle that turns the bone about the axis, or -1.
int MuscleFromBone(int bone, int axis);
// The bone the muscle turns, or -1.
int BoneFromMuscle(int muscle);
// Whether every humanoid description must map the bone (body bones only).
bool RequiredBone(int bone);
int RequiredBoneCount();
// The parent bone, or -1 (the hips, and bones outside 0 to 53).
int GetParentBone(int bone);
// The muscle's default range in degrees (its bone description's angle on its axis); 0 outside
// 0 to 91.
float GetMuscleDefaultMin(int muscle);
float GetMuscleDefaultMax(int muscle);

// "Hips" to "Jaw"; empty outside 0 to 23.
std::string GetBodyBoneName(int bone);
// "Left Thumb Proximal"; the side's prefix alone ("Left ") outside 0 to 14.
std::string GetFingerBoneName(int fingerBone, bool left);
// "Left Thumb 1 Stretched"; the side's prefix alone outside 0 to 19.
std::string GetFingerMuscleName(int fingerMuscle, bool left);
// The 54 bone names and the 92 muscle names in index order (made once, on first use).
const std::vector<std::string>& GetBoneNames();
const std::vector<std::string>& GetMuscleNames();
} // namespace HumanTrait
