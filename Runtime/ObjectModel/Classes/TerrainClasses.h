#pragma once
// A stand-in for trees (the terrain library replaces it; the terrain collider belongs to the
// physics library's collider family). The terrain asset, the terrain component, the wind zone
// and the tree wind asset are the terrain library's own.
// Each is the least that lets the class be registered and produced: its identity, a constructor
// and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(Tree, Kavri::Component, REGISTER_SEALED_CLASS)
