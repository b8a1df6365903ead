/*
 * Holds the constant tables behind the humanoid bone axes and the lookup that picks a row by bone
 * number. Body bones have one row each, with left and right written out separately; the finger
 * rows serve both hands, and SkeletonSetupAxes mirrors them when told the hand is not the left
 * one. Row order is the only link between a row and its bone, so it has to match the numbering in
 * HumanBoneNumbering.h.
 */
#include "Runtime/Animator/Human/HumanBoneDescriptions.h"
#include "Runtime/Animator/Human/HumanBoneNumbering.h"

namespace
{
// A rotation written as half-angle tangents: x = -0.268 is tan(-15°), a turn of -30° about X. With
// w at 1 its length is above 1 unless the angle is zero, so SkeletonSetupAxes normalizes the
// product it enters.
constexpr float4 Q(float x, float y, float z) { return float4{x, y, z, 1.0f}; }
// Serves for both axes and angle limits; w stays 0 in all rows.
constexpr float4 V(float x, float y, float z, float w = 0.0f) { return float4{x, y, z, w}; }
constexpr float4 Body(float x, float y, float z) { return float4{x, y, z, 1.0f}; }
// Differs from Body only in w.
constexpr float4 Finger(float x, float y, float z) { return float4{x, y, z, -1.0f}; }

// Indexed directly by BodyBone, so a new or moved row must follow the enum. Each row gives
// adjustment, reference axis, minimum, maximum, signs, axes type and axis code. An axis whose
// minimum and maximum are both 0 has no range, such as y of the lower legs and lower arms. The
// lower legs' adjustment of 0.839 is a turn of 80° about X, as large as the reach of their z
// range. An axis code of 0 leaves the main axis to the child node; feet, head, toes, eyes and jaw
// set it by code.
const HumanBoneDescription kBody[HumanTrait::kBodyBoneCount] = {
    {Q(0, 0, 0), V(-1, 0, 0), V(-40, -40, -40), V(40, 40, 40), Body(1, 1, 1), 1, 0},                // Hips
    {Q(-0.268f, 0, 0), V(1, 0, 0), V(-60, -60, -90), V(60, 60, 50), Body(1, 1, 1), 1, 0},           // LeftUpperLeg
    {Q(-0.268f, 0, 0), V(1, 0, 0), V(-60, -60, -90), V(60, 60, 50), Body(-1, -1, 1), 1, 0},         // RightUpperLeg
    {Q(0.839f, 0, 0), V(1, 0, 0), V(-90, 0, -80), V(90, 0, 80), Body(1, 1, -1), 1, 0},              // LeftLowerLeg
    {Q(0.839f, 0, 0), V(1, 0, 0), V(-90, 0, -80), V(90, 0, 80), Body(-1, 1, -1), 1, 0},             // RightLowerLeg
    {Q(0, 0, 0), V(1, 0, 0), V(0, -30, -50), V(0, 30, 50), Body(1, 1, 1), 1, -2},                   // LeftFoot
    {Q(0, 0, 0), V(1, 0, 0), V(0, -30, -50), V(0, 30, 50), Body(1, -1, 1), 1, -2},                  // RightFoot
    {Q(0, 0, 0), V(-1, 0, 0), V(-40, -40, -40), V(40, 40, 40), Body(1, 1, 1), 1, 0},                // Spine
    {Q(0, 0, 0), V(-1, 0, 0), V(-40, -40, -40), V(40, 40, 40), Body(1, 1, 1), 1, 0},                // Chest
    {Q(0, 0, 0), V(-1, 0, 0), V(-40, -40, -40), V(40, 40, 40), Body(1, 1, 1), 1, 0},                // Neck
    {Q(0, 0, 0), V(-1, 0, 0), V(-40, -40, -40), V(40, 40, 40), Body(1, 1, 1), 1, 2},                // Head
    {Q(0, 0, 0), V(0, 0, 1), V(0, -15, -15), V(0, 15, 30), Body(1, 1, -1), 1, 0},                   // LeftShoulder
    {Q(0, 0, 0), V(0, 0, 1), V(0, -15, -15), V(0, 15, 30), Body(1, 1, 1), 1, 0},                    // RightShoulder
    {Q(0, 0.268f, 0.364f), V(0, 0, 1), V(-90, -100, -60), V(90, 100, 100), Body(1, 1, -1), 1, 0},   // LeftUpperArm
    {Q(0, -0.268f, -0.364f), V(0, 0, 1), V(-90, -100, -60), V(90, 100, 100), Body(-1, 1, 1), 1, 0}, // RightUpperArm
    {Q(0, 0.839f, 0), V(0, 1, 0), V(-90, 0, -80), V(90, 0, 80), Body(1, 1, -1), 1, 0},              // LeftLowerArm
    {Q(0, -0.839f, 0), V(0, 1, 0), V(-90, 0, -80), V(90, 0, 80), Body(-1, 1, 1), 1, 0},             // RightLowerArm
    {Q(0, 0, 0), V(0, 0, 1), V(0, -40, -80), V(0, 40, 80), Body(1, 1, -1), 1, 0},                   // LeftHand
    {Q(0, 0, 0), V(0, 0, 1), V(0, -40, -80), V(0, 40, 80), Body(1, 1, 1), 1, 0},                    // RightHand
    {Q(0, 0, 0), V(1, 0, 0), V(0, 0, -50), V(0, 0, 50), Body(1, 1, 1), 1, 3},                       // LeftToes
    {Q(0, 0, 0), V(1, 0, 0), V(0, 0, -50), V(0, 0, 50), Body(1, 1, 1), 1, 3},                       // RightToes
    {Q(0, 0, 0), V(1, 0, 0), V(0, -20, -10), V(0, 20, 15), Body(1, 1, -1), 1, 3},                   // LeftEye
    {Q(0, 0, 0), V(1, 0, 0), V(0, -20, -10), V(0, 20, 15), Body(1, -1, -1), 1, 3},                  // RightEye
    {Q(0.09f, 0, 0), V(1, 0, 0), V(0, -10, -10), V(0, 10, 10), Body(1, 1, -1), 1, 3},               // Jaw
};

// Three rows per finger, proximal to distal, from thumb to little finger, in the order
// HandSetupAxes walks its nodes: entry 4 is the index finger's middle bone. No finger bone has a
// range about x, and only the proximal ones have one about y, from 7.5° either way for middle and
// ring to 25° for the thumb. The signs suit the left hand.
const HumanBoneDescription kFingers[HumanTrait::kFingerBoneCount] = {
    {Q(0, 0.125f, 0.125f), V(0, 1, 0), V(0, -25, -20), V(0, 25, 20), Finger(-1, -1, 1), 1, 0},   // Thumb Proximal
    {Q(0, -0.2f, 0), V(0, 1, 0), V(0, 0, -40), V(0, 0, 35), Finger(-1, 1, 1), 1, 0},             // Thumb Intermediate
    {Q(0, -0.2f, 0), V(0, 1, 0), V(0, 0, -40), V(0, 0, 35), Finger(-1, 1, 1), 1, 0},             // Thumb Distal
    {Q(0, 0.08f, 0.3f), V(0, 0, 1), V(0, -20, -50), V(0, 20, 50), Finger(-1, -1, -1), 1, 0},     // Index Proximal
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Index Intermediate
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Index Distal
    {Q(0, 0.04f, 0.3f), V(0, 0, 1), V(0, -7.5f, -50), V(0, 7.5f, 50), Finger(-1, -1, -1), 1, 0}, // Middle Proximal
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Middle Intermediate
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Middle Distal
    {Q(0, -0.04f, 0.3f), V(0, 0, 1), V(0, -7.5f, -50), V(0, 7.5f, 50), Finger(-1, 1, -1), 1, 0}, // Ring Proximal
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Ring Intermediate
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Ring Distal
    {Q(0, -0.08f, 0.3f), V(0, 0, 1), V(0, -20, -50), V(0, 20, 50), Finger(-1, 1, -1), 1, 0},     // Little Proximal
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Little Intermediate
    {Q(0, 0, 0.33f), V(0, 0, 1), V(0, 0, -45), V(0, 0, 45), Finger(-1, 1, -1), 1, 0},            // Little Distal
};
} // namespace

// The pointer leads into a constant table that lives as long as the program, so nobody frees it.
// The axes setup dereferences it without a test and must therefore pass numbers in range.
const HumanBoneDescription* GetHumanBoneDescription(int bone)
{
    if (bone < 0 || bone >= HumanTrait::kBoneCount)
        return nullptr;
    if (bone < HumanTrait::kBodyBoneCount)
        return &kBody[bone];
    // The remainder folds the right hand onto the left: bone 24 and bone 39 both give row 0, and
    // bone 53 gives 29 % 15 = 14.
    return &kFingers[(bone - HumanTrait::kBodyBoneCount) % HumanTrait::kFingerBoneCount];
}
