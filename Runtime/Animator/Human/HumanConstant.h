#pragma once
// Small reads and one repair on the human description of an avatar constant
// (Constants/AvatarConstant.h): a body bone's node and axes, the foot length that turns a sole
// into an ankle position, a goal's default hint position and its fixed axis rotation, and the
// folding of absent optional bones' masses onto present neighbours. Bones are body bones 0 to
// 23 (Human/HumanTrait.h); goals 0 left foot, 1 right foot, 2 left hand, 3 right hand. An index
// out of range, an absent bone or a node without axes gives the default named by each function.
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"

constexpr int kHumanGoalCount = 4;

// The axes of a skeleton node, or null (no skeleton, a node outside it, a node without axes).
Rig::Axes* SkeletonNodeAxes(const Rig::Skeleton* skeleton, int node);
// The human-skeleton node of a present body bone whose node lies inside the skeleton, else -1.
int HumanBoneNode(const Rig::Human& human, int bone);
// The axes of a body bone's node, or null.
const Rig::Axes* HumanBoneAxes(const Rig::Human& human, int bone);
// A copy of those axes; the default Axes (type 3, no limits) when there are none.
Rig::Axes HumanGetAxes(const Rig::Human& human, int bone);
// The length of the foot's axes: the ankle's height above the sole; 0 without them.
float HumanGetFootLength(const Rig::Human& human, bool left);
// The translation, in a global pose of the human skeleton, of the goal limb's middle bone (the
// lower leg or lower arm); zero when that bone or its transform is missing.
float4 HumanGetHintPosition(const Rig::Human& human, const Rig::SkeletonPose& global, int goal);
// The rotation between a goal's rotation as game code sees it and as it is stored; identity
// outside 0 to 3.
float4 HumanGoalAxisRotation(int goal);
// Moves the mass share of each absent neck, shoulder and chest onto the chest (then the spine),
// and of absent toes onto their foot; the total is unchanged.
void HumanFoldMissingMass(Rig::Human& human);
