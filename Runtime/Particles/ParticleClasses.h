#pragma once
// The particle library's registration: the ParticleSystem class row, the legacy particle classes'
// rows (emitters, animator, world collider) and the particle module's row of the module table (its
// setup publishes IParticleSystem), and the frame hooks the player enters into
// gPlayerLoopCallbacks' particle slots.
void RegisterParticleClasses();

void ParticleSystemUpdateHook();
void ParticleSystemEndUpdateHook();
// The legacy emitters' frame step (slot legacyParticlesUpdate, after the audio update).
void LegacyParticlesUpdateHook();
