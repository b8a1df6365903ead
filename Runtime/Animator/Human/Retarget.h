#pragma once
// Retargeting: a humanoid pose in muscle space (Human/HumanPose.h) turned into a pose of an
// avatar's human skeleton, and the limbs' twist shared between a bone and its child.
//
// RetargetTo gives every present human bone the local rotation its muscles describe (from the
// skeleton's default pose), places the hips so that the body's mass centre and orientation fall
// on the pose's root, and scales the root and the goals from the normalised human size to the
// avatar's (the human's m_Scale) before carrying them into the avatar's space (avatarX). The
// foot goals come in as sole positions and leave as ankle positions. With a second pose (last),
// the root and the body placement come from first, the goals and the bone rotations from last.
// Afterwards global is the muscle pose's global form before the hips and root were placed;
// callers that need the final globals recompute them from local.
//
// TwistSolve lets each upper and lower limb bone keep its share of its twist (the human's twist
// factors) and hands the rest to the bone below, whose orientation relative to the limb's
// parent stays. The poses are poses of the human's skeleton, owned by the caller; nothing is
// allocated; the required human bones are assumed present (every built human has them).
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace Rig
{
struct Human;
struct SkeletonPose;
} // namespace Rig

void RetargetTo(const Rig::Human& human, const HumanPose& first, const HumanPose* last, const xform& avatarX,
                HumanPose& out, Rig::SkeletonPose& local, Rig::SkeletonPose& global);

// The eight limb pairs, lower pair first on each limb; scratch is destroyed.
void TwistSolve(const Rig::Human& human, Rig::SkeletonPose& local, Rig::SkeletonPose& scratch);
// One pair (bone b below bone a): a keeps factor of its twist, b takes the rest.
void TwistSolvePair(const Rig::Human& human, Rig::SkeletonPose& local, Rig::SkeletonPose& scratch, int boneA, int boneB,
                    float factor);
