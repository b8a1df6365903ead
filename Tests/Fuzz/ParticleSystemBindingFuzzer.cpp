// One input drives the particle system's scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, ParticleSystemBindingDriver): up to 16 calls, each a member of ParticleSystem or
// ParticleSystemRenderer with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartBindingDriving();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    KavriFuzz::DriveBindings("KavriFuzz.ParticleSystemBindingDriver::Run", data, size);
    return 0;
}

KAVRI_FUZZ_TARGET(ParticleSystemBindingFuzzer, InitializeTarget, TestOneInput);
