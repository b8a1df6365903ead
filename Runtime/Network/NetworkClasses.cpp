/*
 * Pairs the class IDs of three networking classes with their registration functions and hands the
 * pairs to the class table; the functions are only declared here, so a missing one shows up at
 * link time.
 */
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_NetworkManager();
void RegisterClass_NetworkView();
void RegisterClass_MasterServerInterface();

void RegisterNetworkClasses()
{
    SetClassRegistrations({
        {ClassID(NetworkManager), &RegisterClass_NetworkManager},
        {ClassID(NetworkView), &RegisterClass_NetworkView},
        {ClassID(MasterServerInterface), &RegisterClass_MasterServerInterface},
    });
}
