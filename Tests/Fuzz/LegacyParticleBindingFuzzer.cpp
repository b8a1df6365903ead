// One input drives the legacy particles' scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, LegacyParticleBindingDriver): up to 16 calls, each a member of an emitter (through
// ParticleEmitter too), the animator, the renderer or the world collider with arguments taken from the bytes
// (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartBindingDriving();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    KavriFuzz::DriveBindings("KavriFuzz.LegacyParticleBindingDriver::Run", data, size);
    return 0;
}

KAVRI_FUZZ_TARGET(LegacyParticleBindingFuzzer, InitializeTarget, TestOneInput);
