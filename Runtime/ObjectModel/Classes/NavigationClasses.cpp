#include "Runtime/ObjectModel/Classes/NavigationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(NavMeshObsolete)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshAgent)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshObstacle)
IMPLEMENT_PLACEHOLDER_CLASS(OffMeshLink)

void RegisterNavigationStandIns()
{
    SetClassRegistrations({
        {ClassID(NavMeshObsolete), &RegisterClass_NavMeshObsolete},
        {ClassID(NavMeshAgent), &RegisterClass_NavMeshAgent},
        {ClassID(NavMeshObstacle), &RegisterClass_NavMeshObstacle},
        {ClassID(OffMeshLink), &RegisterClass_OffMeshLink},
    });
}
