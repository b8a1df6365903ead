#include "Runtime/ObjectModel/Classes/NetworkingClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(NetworkView)
IMPLEMENT_PLACEHOLDER_CLASS(NetworkManager)
IMPLEMENT_PLACEHOLDER_CLASS(MasterServerInterface)

void RegisterNetworkingStandIns()
{
    SetClassRegistrations({
        {ClassID(NetworkView), &RegisterClass_NetworkView},
        {ClassID(NetworkManager), &RegisterClass_NetworkManager},
        {ClassID(MasterServerInterface), &RegisterClass_MasterServerInterface},
    });
}
