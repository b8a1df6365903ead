#pragma once
// Stand-ins for meshes, renderers, sprites and level-of-detail groups (the meshes-and-renderers
// work replaces them). Each is the least that lets the class be registered and produced: its
// identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

// The mesh and sprite assets of programs without the meshes library, which registers its own
// classes under these IDs (CoreClassRegistrationHooks); this one stands in only when it does not.
namespace PlaceholderMeshes
{
DECLARE_PLACEHOLDER_CLASS(Mesh, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Sprite, NamedObject, REGISTER_CLASS)
}
// The renderer family of programs without the renderers library, which registers its own classes
// under these IDs (CoreClassRegistrationHooks::renderers); these stand in only when it does not.
namespace PlaceholderRenderers
{
DECLARE_PLACEHOLDER_CLASS(Renderer, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshRenderer, Renderer, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SkinnedMeshRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpriteRenderer, Renderer, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(BillboardRenderer, Renderer, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(LineRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(TrailRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ParticleSystemRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ParticleRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshFilter, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(LODGroup, Kavri::Component, REGISTER_CLASS)
// The billboard asset, registered by the renderers library with its renderer.
DECLARE_PLACEHOLDER_CLASS(BillboardAsset, NamedObject, REGISTER_CLASS)
} // namespace PlaceholderRenderers
