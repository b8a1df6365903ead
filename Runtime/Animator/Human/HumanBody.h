#pragma once
// Where a humanoid's body is in a global pose of its human skeleton: each body bone's mass point
// (the middle of its segment, from the positions of the bones it spans), the mass centre (the
// points weighed by the human's mass shares of the present bones) and the body orientation (up
// from the legs' to the arms' middle, right from left to right; the identity for a character
// facing +Z with its left side toward -X), relative to the human's root.
#include "Runtime/Animation/AnimationVectorTypes.h"

namespace Rig
{
struct Human;
struct SkeletonPose;
} // namespace Rig

float4 HumanGetBoneMassPoint(const Rig::Human& human, const Rig::SkeletonPose& global, int bone);
float4 HumanComputeMassCenter(const Rig::Human& human, const Rig::SkeletonPose& global);
float4 HumanComputeBodyOrientation(const Rig::Human& human, const Rig::SkeletonPose& global);
