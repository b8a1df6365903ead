#pragma once
// The seeds of the procedural package fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*ProceduralPackageSeedEmitter)(const char* target, const std::string& name, const void* data,
                                             size_t size);
void WriteProceduralPackageSeeds(ProceduralPackageSeedEmitter emit);
