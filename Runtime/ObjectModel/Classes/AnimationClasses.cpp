#include "Runtime/ObjectModel/Classes/AnimationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Avatar)

void RegisterAnimationStandIns()
{
    SetClassRegistrations({
        {ClassID(Avatar), &RegisterClass_Avatar},
    });
}
