#pragma once
// Stand-ins for cameras, render and quality settings, flares, halos, projectors, skyboxes and
// occlusion culling (the cameras-and-culling work replaces them). Each is the least that lets the
// class be registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

// The camera, the settings and the skybox and projector components of programs without the
// rendering library, which registers its own classes under these IDs
// (CoreClassRegistrationHooks); these stand in only when it does not.
namespace PlaceholderRendering
{
DECLARE_PLACEHOLDER_BEHAVIOUR(Camera, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(QualitySettings, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(GraphicsSettings, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RenderSettings, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Skybox, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Projector, REGISTER_CLASS)
} // namespace PlaceholderRendering
DECLARE_PLACEHOLDER_CLASS(Flare, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(LensFlare, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(FlareLayer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Halo, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(HaloLayer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(HaloManager, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(OcclusionPortal, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(OcclusionArea, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SceneSettings, LevelGameManager, REGISTER_CLASS)
