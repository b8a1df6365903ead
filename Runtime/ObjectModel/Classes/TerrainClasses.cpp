#include "Runtime/ObjectModel/Classes/TerrainClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Tree)

void RegisterTerrainStandIns()
{
    SetClassRegistrations({
        {ClassID(Tree), &RegisterClass_Tree},
    });
}
