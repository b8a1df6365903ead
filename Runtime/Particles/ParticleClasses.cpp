/*
 * Connects the particle library to the engine's tables. One function passes the class table pairs
 * of class ID and registration function and gives the module table the particle module's setup and
 * cleanup, while the three hooks just forward to the scheduler and the legacy emitters. The update
 * and end-update hooks belong together as a pair: the first schedules a frame's work and the
 * second completes it.
 */
#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"

// Declared by hand instead of through a header, so a renamed definition shows up only at link
// time.
void RegisterClass_ParticleSystem();
void RegisterClass_ParticleEmitter();
void RegisterClass_EllipsoidParticleEmitter();
void RegisterClass_MeshParticleEmitter();
void RegisterClass_ParticleAnimator();
void RegisterClass_WorldParticleCollider();

void RegisterParticleClasses()
{
    SetClassRegistrations({
        {ClassID(ParticleSystem), &RegisterClass_ParticleSystem},
        {ClassID(ParticleEmitter), &RegisterClass_ParticleEmitter},
        {ClassID(EllipsoidParticleEmitter), &RegisterClass_EllipsoidParticleEmitter},
        {ClassID(MeshParticleEmitter), &RegisterClass_MeshParticleEmitter},
        {ClassID(ParticleAnimator), &RegisterClass_ParticleAnimator},
        {ClassID(WorldParticleCollider), &RegisterClass_WorldParticleCollider},
    });
    SetModuleLifetime(
        {PlayerModule::ParticleSystem, &Particles::SetupParticleSystemModule, &Particles::CleanupParticleSystemModule});
}

void ParticleSystemUpdateHook() { Particles::ScheduleFrameUpdate(); }

void ParticleSystemEndUpdateHook() { Particles::CompleteFrameUpdate(); }

void LegacyParticlesUpdateHook() { ParticleEmitter::UpdateAllParticleSystems(); }
