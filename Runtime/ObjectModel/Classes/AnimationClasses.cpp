#include "Runtime/ObjectModel/Classes/AnimationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(Motion)
IMPLEMENT_PLACEHOLDER_CLASS(AnimationClip)
IMPLEMENT_PLACEHOLDER_CLASS(Avatar)
IMPLEMENT_PLACEHOLDER_CLASS(RuntimeAnimatorController)
IMPLEMENT_PLACEHOLDER_CLASS(AnimatorController)
IMPLEMENT_PLACEHOLDER_CLASS(AnimatorOverrideController)
IMPLEMENT_PLACEHOLDER_CLASS(Animator)
IMPLEMENT_PLACEHOLDER_CLASS(Animation)

void RegisterModuleClasses_Animation(ClassRegistrationContext& /*context*/)
{
    RegisterClass_AnimationClip();
    RegisterClass_Avatar();
    RegisterClass_AnimatorController();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_Animator();
    RegisterClass_Animation();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}
