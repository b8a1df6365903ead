#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Terrain/TerrainData.h"

void RegisterClass_TerrainData();

void RegisterTerrainClasses()
{
    SetClassRegistrations({
        {ClassID(TerrainData), &RegisterClass_TerrainData},
    });
}
