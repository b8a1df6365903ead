#include "Runtime/ObjectModel/Classes/AnimationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Avatar)
IMPLEMENT_PLACEHOLDER_CLASS(RuntimeAnimatorController)
IMPLEMENT_PLACEHOLDER_CLASS(AnimatorController)
IMPLEMENT_PLACEHOLDER_CLASS(AnimatorOverrideController)
IMPLEMENT_PLACEHOLDER_CLASS(Animator)

void RegisterAnimationStandIns()
{
    SetClassRegistrations({
        {ClassID(Avatar), &RegisterClass_Avatar},
        {ClassID(RuntimeAnimatorController), &RegisterClass_RuntimeAnimatorController},
        {ClassID(AnimatorController), &RegisterClass_AnimatorController},
        {ClassID(AnimatorOverrideController), &RegisterClass_AnimatorOverrideController},
        {ClassID(Animator), &RegisterClass_Animator},
    });
}
