#pragma once
// Stand-ins for text assets, preload data and the resource manager (the serialized-file and
// resources work replaces them). Each is the least that lets the class be registered and produced:
// its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(TextAsset, NamedObject, REGISTER_CLASS)
