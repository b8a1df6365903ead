// One input drives the rendering API of the scripting bindings through the managed driver
// (Scripts/RenderingBindingDriver.cs, RenderingBindingDriver): up to 16 calls, each a member of one of 27 rendering
// types with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartBindingDriving();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    KavriFuzz::DriveBindings("KavriFuzz.RenderingBindingDriver::Run", data, size);
    return 0;
}

KAVRI_FUZZ_TARGET(RenderingBindingFuzzer, InitializeTarget, TestOneInput);
