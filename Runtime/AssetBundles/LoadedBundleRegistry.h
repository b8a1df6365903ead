#pragma once
// The loaded asset bundles by their own names (bundles built without a name are not listed),
// sorted by a byte-wise comparison; a later bundle of the same name takes the name over. It holds
// no references: a bundle leaves it when it is unloaded. Main thread only.
#include "Runtime/Foundation/Containers/KavriString.h"

class AssetBundle;

namespace LoadedBundleRegistry
{
// Lists the bundle under its name.
void Register(AssetBundle& bundle);
// Erases the bundle's name when the bundle still holds it.
void Unregister(AssetBundle& bundle);
// The bundle loaded under the name (exact), or null.
AssetBundle* Find(const KavriStr& name);
} // namespace LoadedBundleRegistry
