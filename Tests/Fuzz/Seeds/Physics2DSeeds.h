#pragma once
// The seeds of the 2D physics data fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*Physics2DSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WritePhysics2DSeeds(Physics2DSeedEmitter emit);
