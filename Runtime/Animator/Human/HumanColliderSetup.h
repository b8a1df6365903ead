#pragma once
// A new human's default colliders: one per present body bone, in body-bone order (the collider
// index of absent bones stays -1), shaped from the bone's axis length and the hip and shoulder
// widths of the global reference posture, with the motion types and angle limits (degrees) of
// its kind of bone. The human's collider array holds one default collider per present bone.
namespace Rig
{
struct Human;
struct SkeletonPose;
} // namespace Rig

void HumanSetupColliders(Rig::Human& human, const Rig::SkeletonPose& global);
