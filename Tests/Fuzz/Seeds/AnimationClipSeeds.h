#pragma once
// The seeds of the animation clip fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*AnimationClipSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteAnimationClipSeeds(AnimationClipSeedEmitter emit);
