#pragma once
// Stand-ins for asset bundles and their manifests (the asset-bundle work replaces them). Each is
// the least that lets the class be registered and produced: its identity, a constructor and an
// empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

DECLARE_PLACEHOLDER_CLASS(AssetBundle, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AssetBundleManifest, NamedObject, REGISTER_CLASS)
