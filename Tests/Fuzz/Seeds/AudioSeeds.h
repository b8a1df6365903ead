#pragma once
// The seeds of the audio decoding fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*AudioSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteAudioSeeds(AudioSeedEmitter emit);
