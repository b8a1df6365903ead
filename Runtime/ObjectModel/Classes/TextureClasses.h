#pragma once
// Stand-ins for the texture family, for programs without the textures library: that library
// registers its own classes under these IDs (CoreClassRegistrationHooks), and these stand in
// only when it does not. Each is the least that lets the class be registered and produced: its
// identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

namespace PlaceholderTextures
{
DECLARE_PLACEHOLDER_CLASS(Texture, NamedObject, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(Texture2D, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RenderTexture, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Cubemap, Texture2D, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Texture3D, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SparseTexture, Texture, REGISTER_CLASS)
// The textures of other subsystems (video and camera textures, procedural textures) derive from
// the texture base, so they are handed in together with it.
DECLARE_PLACEHOLDER_CLASS(BaseVideoTexture, Texture, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(MovieTexture, BaseVideoTexture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(WebCamTexture, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ProceduralTexture, Texture, REGISTER_CLASS)
} // namespace PlaceholderTextures
