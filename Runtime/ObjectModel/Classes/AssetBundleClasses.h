#pragma once
// The stand-in for asset bundle manifests (the asset-bundle work replaces it): the least that lets
// the class be registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

DECLARE_PLACEHOLDER_CLASS(AssetBundleManifest, NamedObject, REGISTER_CLASS)
