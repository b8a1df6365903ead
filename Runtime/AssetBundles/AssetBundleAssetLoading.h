#pragma once
// Reading assets out of a loaded bundle. An asset is not read alone: the bundle's preload table
// names the objects it needs, and those may be assets of loaded dependency bundles, whose own
// preload data is added in turn. Lists are put in load order (script objects first, then each
// file's objects by local identifier) before they are read. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class PreloadObjectsOperation;

// Fills the list for the entries of a name, for the whole bundle (empty name with `all`) or for
// the main asset (empty name without `all`); returns the main asset's instance ID in the last
// case, 0 otherwise. Objects already loaded add nothing.
int GetAssetPreloadData(const KavriStr& name, const AssetBundle& bundle, bool all, dynamic_array<int32_t>& list);
// Expands a list through the bundle's dependency bundles (script objects first).
void AddPreloadDependencies(const AssetBundle& bundle, dynamic_array<int32_t>& list, bool sort);

// Whether an object is of the type a caller asked for (the scripting layer compares managed
// classes).
typedef std::function<bool(Object&)> AssetTypeFilter;
// Reads the entries of the range and appends those the filter accepts (their preload data
// read first); stops after the first with `firstOnly`.
void LoadAssetsOfType(const AssetTypeFilter& filter, const AssetBundle& bundle, AssetBundle::Range range,
                      std::vector<Object*>& result, bool firstOnly);
// The first entry of the name the filter accepts, or null.
Object* LoadAsset(const AssetBundle& bundle, const KavriStr& name, const AssetTypeFilter& filter);
// Every entry of the name (the whole bundle for an empty name) the filter accepts.
void LoadAssetWithSubAssets(const AssetBundle& bundle, const KavriStr& name, const AssetTypeFilter& filter,
                            std::vector<Object*>& result);
// The main asset with everything it needs, or null (also when its preload size is 0).
Object* LoadMainAsset(const AssetBundle& bundle);
// Reads the first entry of the name (all entries `withSubAssets`) with their preload data on the
// loading thread; finished at once when there is nothing to read. The caller holds one reference.
PreloadObjectsOperation* LoadAssetAsync(const AssetBundle& bundle, const KavriStr& name, bool withSubAssets);
