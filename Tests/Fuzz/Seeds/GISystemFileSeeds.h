#pragma once
// The seeds of the GI system file and GI data file fuzz targets, handed to the emitter one by one.
#include <cstddef>
#include <string>

typedef void (*GISystemFileSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);
void WriteGISystemFileSeeds(GISystemFileSeedEmitter emit);
