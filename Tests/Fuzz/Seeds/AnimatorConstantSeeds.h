#pragma once
// The seeds of the controller and avatar constant fuzz targets, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*AnimatorConstantSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteAnimatorConstantSeeds(AnimatorConstantSeedEmitter emit);
