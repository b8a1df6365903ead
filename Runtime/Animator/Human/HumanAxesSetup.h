#pragma once
// Setting up a humanoid bone's axes from the character's reference posture when an avatar is
// built: the bone's limits and signs from its description (Human/HumanBoneDescriptions.h), its
// main axis measured toward a child node (or set by the description's axis code), its length,
// and the pre- and post-rotations that put the axes frame into the parent's and the node's own
// frame. With left false the signs and the adjustment rotation are mirrored. A node without axes
// is left alone. The pose is the human skeleton's global pose; nodes are human-skeleton nodes.
#include <cstdint>

struct HumanBoneDescription;
namespace Rig
{
struct Human;
struct Skeleton;
struct SkeletonPose;
} // namespace Rig

// A new human's root (body orientation and mass centre), scale (the mass centre's height), local
// reference pose and the axes of its present body bones, from the global reference posture of its
// skeleton; each bone measured toward the child the table names (the feet toward the ground, the
// head, hands and toes away from the bone above them).
void HumanSetupAxes(Rig::Human& human, const Rig::SkeletonPose& global);

// The axes of node from its description, measured toward child (-1: none) scaled by factor (a
// negative factor turns the main axis away from the child).
void SkeletonSetupAxes(Rig::Skeleton& skeleton, const Rig::SkeletonPose& global,
                       const HumanBoneDescription& description, int32_t node, int32_t child, bool left, float factor);
// The axes of a hand's present finger bones (handBoneIndex: 15 nodes or -1, finger by finger,
// proximal to distal): toward the next phalanx, else away from the previous one (factor -0.75),
// else with no child.
void HandSetupAxes(const int32_t* handBoneIndex, const Rig::SkeletonPose& global, Rig::Skeleton& skeleton, bool left);
