#pragma once
// Seeds of the binding targets (BindingFuzzing.h): for every type a target's driver lists,
// sixteen calls of its first members with arguments of one hostile kind (NaN, infinities, huge
// numbers, zeros).
#include <cstddef>
#include <string>

typedef void (*BindingSeedEmitter)(const char* target, const std::string& name, const void* data, size_t size);

void WriteBindingSeeds(BindingSeedEmitter emit);
