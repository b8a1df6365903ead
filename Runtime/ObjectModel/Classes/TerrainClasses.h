#pragma once
// Stand-ins for terrains, trees, wind zones and tree wind assets (the terrain library replaces
// them; the terrain collider belongs to the physics library's collider family). The terrain asset
// and the terrain component are the terrain library's own.
// Each is the least that lets the class be registered and produced: its identity, a constructor
// and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(WindZone, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpeedTreeWindAsset, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Tree, Kavri::Component, REGISTER_SEALED_CLASS)
