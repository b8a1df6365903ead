#pragma once
// The seeds of the mesh data fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*MeshSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteMeshSeeds(MeshSeedEmitter emit);
