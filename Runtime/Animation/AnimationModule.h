#pragma once
// The animation module: its setup publishes the IAnimation object (IAnimation.h) with the table
// of custom bindings behind it and sets gCalculateAnimatorSkinMatricesFunc; its clean-up undoes
// both. The animation library fills the animation module's row of the module table with both
// (ModuleTable.h) when the player registers its classes; the module manager runs the setup
// before any class initialises, so the renderers' and the scripts' bindings find the module
// there.
#include "Runtime/Animation/IAnimation.h"

// What only the animator library knows of an Animator: its skeleton's indices for path hashes,
// its skinning job group and its evaluated skeleton pose. Installed by the animator library when
// its classes register; without it no hash maps onto a skeleton, no Animator has a job group and
// no Animator has a pose.
class AnimatorModuleAnswers
{
public:
    virtual bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices) = 0;
    virtual JobGroupID* GetAnimatorJobGroup(Animator& animator) = 0;
    // Per bone the world matrix of skeleton node boneIndices[i], and the inverse of the root
    // node's translation and rotation; false when the Animator has no skeleton pose. Called from
    // skin-matrix jobs, which the Animator waits for before it changes the pose.
    virtual bool SkeletonMatrices(Animator& animator, const int16_t* boneIndices, int boneCount, int rootIndex,
                                  Matrix4x4f* outBones, Matrix4x4f& outRootInverse) = 0;

protected:
    ~AnimatorModuleAnswers() = default;
};
void SetAnimatorModuleAnswers(AnimatorModuleAnswers* answers);

class AnimationModule : public IAnimation
{
public:
    // The animator library's answers (AnimatorModuleAnswers).
    bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices) override;
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) override;
    JobGroupID* GetAnimatorJobGroup(Animator& animator) override;
};

void SetupAnimationModule();
void CleanupAnimationModule();

// The skin-matrix job (a CalculateSkinMatricesTask): the bones' matrices from the Animator's
// skeleton pose; with mesh data, relative to the root node and times the bind poses. Without an
// animated pose every bone's matrix is the identity ("no animated pose. thread failure." is
// logged) and the bind poses alone remain. Releases the task's mesh data and frees the task.
void CalculateAnimatorSkinMatrices(void* task);
