#include "Runtime/ObjectModel/Classes/NavigationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(NavMeshObsolete)

void RegisterNavigationStandIns()
{
    SetClassRegistrations({
        {ClassID(NavMeshObsolete), &RegisterClass_NavMeshObsolete},
    });
}
