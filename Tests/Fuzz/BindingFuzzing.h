#pragma once
// The shared body of the binding fuzz targets: one input drives a set of scripting API types
// through a managed driver of Scripts/ (BindingDriver.cs), which reads the bytes and makes up to
// 16 calls, each a member of one of the set's types with arguments taken from the bytes
// (hostile floats, null, empty and short arrays, null objects). The runtime starts once per
// process as the binding tests start it, on the null device; every object an input makes is
// destroyed after it.
#include <cstddef>
#include <cstdint>
#include "Tests/Fuzz/FuzzTargets.h"

namespace KavriFuzz
{
// Starts the scripting runtime with the drivers' assembly and the null device (a target's
// start-up); aborts with the reason when it cannot.
int StartBindingDriving(int* argc, char*** argv);
// Runs one input through the driver method ("KavriFuzz.<Driver>::Run"); aborts when the method
// is missing.
void DriveBindings(const char* driverMethod, const uint8_t* data, size_t size);
} // namespace KavriFuzz

// Registers a binding target: its name and its driver's method.
#define KAVRI_BINDING_FUZZ_TARGET(name, driverMethod) \
    static int name##TestOneInput(const uint8_t* data, size_t size) \
    { \
        KavriFuzz::DriveBindings(driverMethod, data, size); \
        return 0; \
    } \
    KAVRI_FUZZ_TARGET(name, &KavriFuzz::StartBindingDriving, name##TestOneInput)
