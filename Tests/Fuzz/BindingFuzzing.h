#pragma once
// The shared body of the binding fuzz targets: one input drives a set of scripting API types
// through a managed driver of Scripts/ (BindingDriver.cs), which reads the bytes and makes up to
// 16 calls, each a member of one of the set's types with arguments taken from the bytes
// (hostile floats, null, empty and short arrays, null objects). The runtime starts once per
// process as the binding tests start it, on the null device; every object an input makes is
// destroyed after it.
#include <cstddef>
#include <cstdint>

namespace KavriFuzz
{
// Starts the scripting runtime with the drivers' assembly and the null device; aborts with the
// reason when it cannot.
void StartBindingDriving();
// Runs one input through the driver method ("KavriFuzz.<Driver>::Run"); aborts when the method
// is missing.
void DriveBindings(const char* driverMethod, const uint8_t* data, size_t size);
} // namespace KavriFuzz
