#pragma once
// Stand-in for the procedural material archive (the procedural-materials work replaces it; the
// procedural material and texture are the shaders' and textures' libraries'). The least that lets
// the class be registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

DECLARE_PLACEHOLDER_CLASS(SubstanceArchive, NamedObject, REGISTER_CLASS)
