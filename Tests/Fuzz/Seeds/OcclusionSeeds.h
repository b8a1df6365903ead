#pragma once
// The seeds of the occlusion data fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*OcclusionSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteOcclusionSeeds(OcclusionSeedEmitter emit);
