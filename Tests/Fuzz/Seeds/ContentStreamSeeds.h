#pragma once
// The seeds of the content stream fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*ContentStreamSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteContentStreamSeeds(ContentStreamSeedEmitter emit);
