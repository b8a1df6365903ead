#include "Runtime/ObjectModel/Classes/NavigationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(NavMeshAreas)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshSettings)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshData)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshObsolete)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshAgent)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshObstacle)
IMPLEMENT_PLACEHOLDER_CLASS(OffMeshLink)

void RegisterModuleClasses_AI(ClassRegistrationContext& /*context*/)
{
    RegisterClass_NavMeshAreas();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObsolete();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_NavMeshObstacle();
    RegisterClass_NavMeshData();
}
