#pragma once
// Seeds of the rendering bindings' target: for every driven type, sixteen calls of its first
// members with arguments of one hostile kind (NaN, infinities, huge numbers, zeros).
#include <cstddef>
#include <string>

typedef void (*RenderingSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);

void WriteRenderingBindingSeeds(RenderingSeedEmitter emit);
