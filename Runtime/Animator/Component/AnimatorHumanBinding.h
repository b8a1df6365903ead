#pragma once
// An Animator's humanoid records bound with its evaluation set: for a human avatar, the humanoid
// evaluation records (Evaluation/HumanEvaluation.h) and the avatar skeleton's transforms below
// the Animator's root by path hash (node 0 is the root). The evaluation set releases both with
// its own records (DestroyAnimatorEvaluation).
class Avatar;
class RuntimeAllocator;
class Transform;
struct AnimatorEvaluationSet;

// Does nothing for a generic or missing avatar. False when an allocation fails (nothing kept).
bool BindAnimatorHuman(AnimatorEvaluationSet& set, const Avatar* avatar, Transform& root, RuntimeAllocator& allocator);
