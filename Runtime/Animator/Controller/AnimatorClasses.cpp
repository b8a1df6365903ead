/*
 * Hands the class table a pair of class ID and registration function for each animator class; only
 * addresses are passed, so no class is registered by this code itself. The name conversions and
 * the two installed hooks follow as plain calls with no result to check.
 */
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Animator/Component/AnimatorSkinning.h"
#include "Runtime/Animator/Component/AnimatorStatistics.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

// Declared by hand, so a name that matches no definition shows up only at link time.
void RegisterClass_RuntimeAnimatorController();
void RegisterClass_AnimatorController();
void RegisterClass_AnimatorOverrideController();
void RegisterClass_Avatar();
void RegisterClass_Animator();

void RegisterAnimatorClasses()
{
    SetClassRegistrations({
        {ClassID(RuntimeAnimatorController), &RegisterClass_RuntimeAnimatorController},
        {ClassID(AnimatorController), &RegisterClass_AnimatorController},
        {ClassID(AnimatorOverrideController), &RegisterClass_AnimatorOverrideController},
        {ClassID(Avatar), &RegisterClass_Avatar},
        {ClassID(Animator), &RegisterClass_Animator},
    });
    RegisterControllerConstantNameConversions();
    RegisterAvatarConstantNameConversions();
    // What lower libraries ask of Animators: clip sampling and skinning answers.
    InstallAnimatorClipSampler();
    InstallAnimatorModuleAnswers();
}
