// One input drives the particle system's scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, ParticleSystemBindingDriver): up to 16 calls, each a member of ParticleSystem or
// ParticleSystemRenderer with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"

KAVRI_BINDING_FUZZ_TARGET(ParticleSystemBindingFuzzer, "KavriFuzz.ParticleSystemBindingDriver::Run");
