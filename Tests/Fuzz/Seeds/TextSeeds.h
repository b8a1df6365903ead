#pragma once
// The seeds of the font and rich-text fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*TextSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteTextSeeds(TextSeedEmitter emit);
