/*
 * Hands the terrain classes' registration functions to the class table and the module's setup and
 * cleanup functions to the module table, as pointers that are stored here and not called.
 */
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"

// A new class needs a declaration here, so its address can be taken, and a row below.
void RegisterClass_TerrainData();
void RegisterClass_Terrain();
void RegisterClass_WindZone();
void RegisterClass_SpeedTreeWindAsset();
void RegisterClass_Tree();

void RegisterTerrainClasses()
{
    SetClassRegistrations({
        {ClassID(TerrainData), &RegisterClass_TerrainData},
        {ClassID(Terrain), &RegisterClass_Terrain},
        {ClassID(WindZone), &RegisterClass_WindZone},
        {ClassID(SpeedTreeWindAsset), &RegisterClass_SpeedTreeWindAsset},
        {ClassID(Tree), &RegisterClass_Tree},
    });
    SetModuleLifetime({PlayerModule::Terrain, &SetupTerrainModule, &CleanupTerrainModule});
}
