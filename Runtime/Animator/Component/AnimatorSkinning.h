#pragma once
// What skinned meshes ask of an Animator through the animation module (IAnimation.h): the
// skeleton indices of their bones' path hashes, and the Animator's skinning job group.
// Renderers keep skinning from their bone transforms while the Animator has its transform
// hierarchy; the indices are for an optimised one, whose bones live only in the avatar's
// skeleton. Main thread only.
#include <cstdint>

class Animator;
struct JobGroupID;

// One 16-bit skeleton index per hash; false for an Animator with a transform hierarchy or without
// an avatar skeleton (silently), or for a hash the skeleton lacks ("The input bones do not match
// the skeleton of the Avatar(...)" logged once; entries after it are left as they were).
bool AnimatorPathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices);
JobGroupID* GetAnimatorSkinningJobGroup(Animator& animator);

// Installs both in the animation module (at class registration).
void InstallAnimatorModuleAnswers();
