#pragma once
// Every fuzz target lives in one program, kavri-fuzz, so the engine is linked once rather than
// once per target. Each target's file names its entry points with KAVRI_FUZZ_TARGET; the program
// runs the target it is called as (the build puts a link named after each target beside it) or,
// failing that, the one the environment variable KAVRI_FUZZ_TARGET names.
#include <cstddef>
#include <cstdint>

namespace KavriFuzz
{
using TargetInitialize = int (*)(int* argc, char*** argv);
using TargetTestOneInput = int (*)(const uint8_t* data, size_t size);

struct TargetRegistration
{
    TargetRegistration(const char* name, TargetInitialize initialize, TargetTestOneInput testOneInput);
};
} // namespace KavriFuzz

// Registers a target: its name, its start-up (nullptr for none) and its input function.
#define KAVRI_FUZZ_TARGET(name, initialize, testOneInput) \
    static const KavriFuzz::TargetRegistration kFuzzTargetRegistration_##name(#name, initialize, testOneInput)
