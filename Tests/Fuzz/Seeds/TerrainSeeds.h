#pragma once
// The seeds of the terrain data fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*TerrainSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteTerrainSeeds(TerrainSeedEmitter emit);
