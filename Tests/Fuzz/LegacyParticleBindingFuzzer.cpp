// One input drives the legacy particles' scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, LegacyParticleBindingDriver): up to 16 calls, each a member of an emitter (through
// ParticleEmitter too), the animator, the renderer or the world collider with arguments taken from the bytes
// (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"

KAVRI_BINDING_FUZZ_TARGET(LegacyParticleBindingFuzzer, "KavriFuzz.LegacyParticleBindingDriver::Run");
