/*
 * Hands the class registry one row for each navigation class, pairing its class ID with the
 * function that registers it.
 */
#include "Runtime/Navigation/NavigationClasses.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_NavMeshAreas();
void RegisterClass_NavMeshSettings();
void RegisterClass_NavMeshData();
void RegisterClass_NavMeshAgent();
void RegisterClass_NavMeshObstacle();
void RegisterClass_OffMeshLink();

void RegisterNavigationClasses()
{
    // The rows hold only function addresses, so building the table runs none of the registration
    // functions; a new navigation class needs both a declaration above and a row here.
    SetClassRegistrations({
        {ClassID(NavMeshAreas), &RegisterClass_NavMeshAreas},
        {ClassID(NavMeshSettings), &RegisterClass_NavMeshSettings},
        {ClassID(NavMeshData), &RegisterClass_NavMeshData},
        {ClassID(NavMeshAgent), &RegisterClass_NavMeshAgent},
        {ClassID(NavMeshObstacle), &RegisterClass_NavMeshObstacle},
        {ClassID(OffMeshLink), &RegisterClass_OffMeshLink},
    });
}
