#include "Runtime/ObjectModel/Classes/NetworkingClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(MasterServerInterface)

void RegisterNetworkingStandIns()
{
    SetClassRegistrations({
        {ClassID(MasterServerInterface), &RegisterClass_MasterServerInterface},
    });
}
