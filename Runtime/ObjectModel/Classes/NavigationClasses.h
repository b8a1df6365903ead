#pragma once
// The stand-in for the obsolete navigation mesh class: the least that lets the class be registered
// and produced (its identity, a constructor and an empty transfer body).
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(NavMeshObsolete, NamedObject, REGISTER_CLASS)
