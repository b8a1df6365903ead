#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"

void RegisterClass_ParticleSystem();

void RegisterParticleClasses()
{
    SetClassRegistrations({{ClassID(ParticleSystem), &RegisterClass_ParticleSystem}});
    SetModuleLifetime(
        {PlayerModule::ParticleSystem, &Particles::SetupParticleSystemModule, &Particles::CleanupParticleSystemModule});
}

void ParticleSystemUpdateHook() { Particles::ScheduleFrameUpdate(); }

void ParticleSystemEndUpdateHook() { Particles::CompleteFrameUpdate(); }
