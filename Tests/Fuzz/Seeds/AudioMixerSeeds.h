#pragma once
// The seeds of the audio mixer fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*AudioMixerSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteAudioMixerSeeds(AudioMixerSeedEmitter emit);
