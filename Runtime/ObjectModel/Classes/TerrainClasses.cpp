#include "Runtime/ObjectModel/Classes/TerrainClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(WindZone)
IMPLEMENT_PLACEHOLDER_CLASS(SpeedTreeWindAsset)
IMPLEMENT_PLACEHOLDER_CLASS(TerrainData)
IMPLEMENT_PLACEHOLDER_CLASS(Terrain)
IMPLEMENT_PLACEHOLDER_CLASS(Tree)
IMPLEMENT_PLACEHOLDER_CLASS(TerrainCollider)

void RegisterModuleClasses_Terrain(ClassRegistrationContext& /*context*/)
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
    RegisterClass_Terrain();
}

void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext& /*context*/) { RegisterClass_TerrainCollider(); }
