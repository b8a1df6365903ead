#pragma once
// The seeds of the navigation tile fuzz target, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*NavigationSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteNavigationSeeds(NavigationSeedEmitter emit);
