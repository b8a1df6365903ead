#include "Runtime/ObjectModel/Classes/ParticleClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(ParticleSystem)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleSystemRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(MeshParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleAnimator)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(WorldParticleCollider)

void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext& /*context*/)
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext& /*context*/)
{
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_ParticleRenderer();
    RegisterClass_WorldParticleCollider();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_ParticleEmitter();
}
