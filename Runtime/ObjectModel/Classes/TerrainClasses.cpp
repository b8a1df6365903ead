#include "Runtime/ObjectModel/Classes/TerrainClasses.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

// Every terrain class now belongs to the terrain library; none needs a stand-in here.
void RegisterTerrainStandIns() {}
