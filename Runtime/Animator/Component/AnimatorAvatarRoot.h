#pragma once
// The transform that plays an Animator's avatar root: the transform at or below the Animator's
// own whose subtree holds the most avatar skeleton nodes at their paths (by name for an optimised
// hierarchy; Skeleton/AvatarRootSearch.h). The avatar's node paths are relative to it, so a
// character whose bones hang below an intermediate transform (an armature under the Animator's
// object) binds them there. The Animator's own transform when there is no avatar constant or
// skeleton, or when no transform matches a node. Main thread, while the hierarchy does not change.
class Transform;
struct AvatarConstant;

Transform& FindAnimatorAvatarRoot(const AvatarConstant* avatar, Transform& own, bool byPath);
