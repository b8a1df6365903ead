#pragma once
// Stand-ins for the legacy particle emitters and animators (the particle work replaces them;
// the particle renderers the particle modules register are the renderers library's). Each is
// the least that lets the class be registered and produced: its identity, a constructor and an
// empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(ParticleEmitter, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(EllipsoidParticleEmitter, ParticleEmitter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshParticleEmitter, ParticleEmitter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ParticleAnimator, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(WorldParticleCollider, Kavri::Component, REGISTER_CLASS)
