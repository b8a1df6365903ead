#pragma once
// Stand-ins for procedural materials (the procedural-materials work replaces them; the
// procedural texture stands in with the textures).
// Each is the least that lets the class be registered and produced: its identity, a constructor
// and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ShaderClasses.h"
#include "Runtime/ObjectModel/Classes/TextureClasses.h"

DECLARE_PLACEHOLDER_CLASS(SubstanceArchive, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ProceduralMaterial, Material, REGISTER_CLASS)
