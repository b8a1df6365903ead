#include "Runtime/ObjectModel/Classes/ParticleClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

// The two concrete emitters transfer through this abstract base: EllipsoidParticleEmitter calls
// ParticleEmitter's Transfer, which calls Component's. The animator and the collider go straight
// to Component.
IMPLEMENT_PLACEHOLDER_CLASS(ParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(MeshParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleAnimator)
IMPLEMENT_PLACEHOLDER_CLASS(WorldParticleCollider)

void RegisterParticleStandIns()
{
    // The abstract emitter is listed as well, beside the two classes derived from it.
    SetClassRegistrations({
        {ClassID(ParticleEmitter), &RegisterClass_ParticleEmitter},
        {ClassID(EllipsoidParticleEmitter), &RegisterClass_EllipsoidParticleEmitter},
        {ClassID(MeshParticleEmitter), &RegisterClass_MeshParticleEmitter},
        {ClassID(ParticleAnimator), &RegisterClass_ParticleAnimator},
        {ClassID(WorldParticleCollider), &RegisterClass_WorldParticleCollider},
    });
}
