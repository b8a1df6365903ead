#pragma once
// An Animator's humanoid records bound with its evaluation set: for a human avatar, the humanoid
// evaluation records (Evaluation/HumanEvaluation.h) and the avatar skeleton's transforms by path
// hash below the avatar root (node 0; Component/AnimatorAvatarRoot.h: root itself, or the
// transform below it whose subtree holds the bones at their paths). The evaluation set releases both with
// its own records (DestroyAnimatorEvaluation).
class Avatar;
class InstanceMemoryAllocator;
class Transform;
struct AnimatorEvaluationSet;

// Does nothing for a generic or missing avatar. False when an allocation fails (nothing kept).
bool BindAnimatorHuman(AnimatorEvaluationSet& set, const Avatar* avatar, Transform& root,
                       InstanceMemoryAllocator& allocator);
