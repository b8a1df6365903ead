#include "Runtime/ObjectModel/Classes/AnimationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Animator)

void RegisterAnimationStandIns()
{
    SetClassRegistrations({
        {ClassID(Animator), &RegisterClass_Animator},
    });
}
