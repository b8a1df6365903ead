// One input drives the canvas scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, CanvasBindingDriver): up to 16 calls, each a member of Canvas, CanvasGroup,
// CanvasRenderer or RectTransformUtility with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartBindingDriving();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    KavriFuzz::DriveBindings("KavriFuzz.CanvasBindingDriver::Run", data, size);
    return 0;
}

KAVRI_FUZZ_TARGET(CanvasBindingFuzzer, InitializeTarget, TestOneInput);
