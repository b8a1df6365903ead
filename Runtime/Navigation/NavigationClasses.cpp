#include "Runtime/Navigation/NavigationClasses.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_NavMeshAreas();
void RegisterClass_NavMeshSettings();
void RegisterClass_NavMeshData();

void RegisterNavigationClasses()
{
    SetClassRegistrations({
        {ClassID(NavMeshAreas), &RegisterClass_NavMeshAreas},
        {ClassID(NavMeshSettings), &RegisterClass_NavMeshSettings},
        {ClassID(NavMeshData), &RegisterClass_NavMeshData},
    });
}
