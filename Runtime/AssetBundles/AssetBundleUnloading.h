#pragma once
// Unloading an asset bundle: it leaves the registry, its files leave the persistent manager, and
// the AssetBundle object is destroyed, which releases the content stream that held the files.
// With `unloadAllLoadedObjects` the objects already loaded from it are destroyed too; otherwise
// they stay alive, detached from their files. Main thread only.
class AssetBundle;

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
