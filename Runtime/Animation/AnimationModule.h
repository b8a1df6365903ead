#pragma once
// The animation module: its setup publishes the IAnimation object (IAnimation.h) with the table
// of custom bindings behind it and sets gCalculateAnimatorSkinMatricesFunc; its clean-up undoes
// both. The animation library fills the animation module's row of the module table with both
// (ModuleTable.h) when the player registers its classes; the module manager runs the setup
// before any class initialises, so the renderers' and the scripts' bindings find the module
// there.
#include "Runtime/Animation/IAnimation.h"

// What only the animator library knows of an Animator: its skeleton's indices for path hashes and
// its skinning job group. Installed by the animator library when its classes register; without
// it no hash maps onto a skeleton and no Animator has a job group.
class AnimatorModuleAnswers
{
public:
    virtual bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices) = 0;
    virtual JobGroupID* GetAnimatorJobGroup(Animator& animator) = 0;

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

// The skin-matrix job (a CalculateSkinMatricesTask): without an animated pose every matrix is
// the identity ("no animated pose. thread failure." is logged); releases the task's mesh data
// and frees the task.
void CalculateAnimatorSkinMatrices(void* task);
