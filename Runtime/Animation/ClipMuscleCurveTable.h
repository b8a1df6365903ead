#pragma once
// The names of the curves a humanoid clip can carry, in the order of a clip constant's muscle
// index table (kClipMuscleCurveCount entries): the motion and root transforms (0 to 13), seven
// position and rotation values for each of the four IK goals, the body muscles, then the left and
// right hand's finger values. Curves name these values by the CRC-32 of the name.
#include <cstdint>

// Entries 0 to 13 are "MotionT.x" to "RootQ.w": the body's motion and root, which any clip on
// an Animator may carry. Above this index a curve drives a humanoid goal or muscle.
constexpr int kLastRootMotionCurveIndex = 13;

// The index of the entry whose name has the CRC-32 `nameHash`, or -1 when none has.
int GetClipMuscleCurveIndex(uint32_t nameHash);

// The name of entry `index` (0 to kClipMuscleCurveCount - 1); null outside that range.
const char* GetClipMuscleCurveName(int index);
