#pragma once
// An additively loaded scene's terrains move their baked lightmap index past the current scene's
// lightmaps, as its renderers do: the scene's lightmaps are appended to the current ones once its
// objects are awoken, so a terrain keeping its index would draw another scene's lightmap.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

class AwakeFromLoadQueue;

// The terrain module's hook after a scene's objects were awoken: for an additive load (modes 1
// and 5) whose lightmap settings hold lightmaps, every loaded terrain's baked index grows by the
// number of lightmaps the current settings hold (before the loaded ones are merged into them).
void ShiftLoadedTerrainLightmaps(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode);
