#pragma once
// Stand-ins for textures (the textures-and-images work replaces them). Each is the least that lets
// the class be registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

DECLARE_PLACEHOLDER_CLASS(Texture, NamedObject, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(Texture2D, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RenderTexture, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Cubemap, Texture2D, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Texture3D, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SparseTexture, Texture, REGISTER_CLASS)
