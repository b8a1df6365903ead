#pragma once
// A generic avatar's root-motion bone bound for one Animator: the chain of the avatar's
// root-motion skeleton below its root, each node with the slots of the dynamic values that
// carry it (found as the skeleton pose finds them, by the transform bindings' path hashes) and
// its rest transform from the avatar's default pose (Evaluation/RootMotionBone.h).
#include "Runtime/Animator/Constants/AvatarConstant.h"

class InstanceMemoryAllocator;
struct AnimatorEvaluationSet;

// Whether the avatar's root motion comes from a bone of a generic skeleton.
bool AvatarHasRootMotionBone(const AvatarConstant* avatar);
// Binds the bone's chain into the set (a whole set; nothing for an avatar without such a bone).
// False when an allocation fails (nothing kept).
bool BindAnimatorRootMotionBone(AnimatorEvaluationSet& set, const AvatarConstant* avatar,
                                InstanceMemoryAllocator& allocator);
