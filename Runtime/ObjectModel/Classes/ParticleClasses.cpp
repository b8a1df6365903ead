#include "Runtime/ObjectModel/Classes/ParticleClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

IMPLEMENT_PLACEHOLDER_CLASS(ParticleSystem)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(MeshParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleAnimator)
IMPLEMENT_PLACEHOLDER_CLASS(WorldParticleCollider)

void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext& /*context*/)
{
    RegisterClass_ParticleSystem();
    const RendererClassRegistrationHooks& renderers = GetCoreClassRegistrationHooks().renderers;
    (renderers.registerParticleSystemRenderer != nullptr
         ? renderers.registerParticleSystemRenderer
         : &PlaceholderRenderers::RegisterClass_ParticleSystemRenderer)();
}

void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext& /*context*/)
{
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    const RendererClassRegistrationHooks& renderers = GetCoreClassRegistrationHooks().renderers;
    (renderers.registerParticleRenderer != nullptr ? renderers.registerParticleRenderer
                                                   : &PlaceholderRenderers::RegisterClass_ParticleRenderer)();
    RegisterClass_WorldParticleCollider();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_ParticleEmitter();
}
