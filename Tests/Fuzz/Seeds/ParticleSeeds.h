#pragma once
// The seeds of the particle-system data fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*ParticleSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteParticleSeeds(ParticleSeedEmitter emit);
