#include "Runtime/ObjectModel/Classes/PhysicsClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Cloth)

void RegisterPhysicsStandIns()
{
    SetClassRegistrations({
        {ClassID(Cloth), &RegisterClass_Cloth},
    });
}
