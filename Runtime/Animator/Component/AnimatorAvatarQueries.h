#pragma once
// What an Animator answers about its avatar: whether it can be optimised, whether it has a
// root-motion bone, the feet's bottom heights, the transform the avatar is rooted at, and the
// transforms bound to its bones. The avatar queries read the Animator's avatar asset (neutral
// answers without one); the bone queries read the Animator's bindings (null or false while it is
// not initialised). Main thread only.
class Animator;
class Transform;

// The avatar carries a compiled constant.
bool AnimatorIsOptimizable(const Animator& animator);
// The avatar's constant names a root-motion bone.
bool AnimatorHasRootMotion(const Animator& animator);
// The height of the left or right ankle above the foot's sole; 0 for a generic or missing avatar.
float AnimatorFeetBottomHeight(const Animator& animator, bool left);
// The transform at or below the Animator's own that the avatar's skeleton paths start from (by
// path with a transform hierarchy, by name without); the Animator's own transform without an
// avatar constant or when nothing matches; null only without a game object.
Transform* AnimatorAvatarRoot(const Animator& animator);
// The transform bound to a human bone (0 to 53): the bone's transform with a transform
// hierarchy, the exposed transform of its node without one. Null while not initialised, for a
// generic avatar, a bone outside the range or one the avatar does not map.
Transform* AnimatorBoneTransform(const Animator& animator, int humanBone);
// Whether the transform is bound to a node of the avatar's skeleton: one of the bone transforms
// below the avatar root with a transform hierarchy, an exposed transform without. False while
// not initialised or for null.
bool AnimatorIsBoneTransform(const Animator& animator, const Transform* transform);
