// One input drives the 2D edge collider's scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, EdgeColliderBindingDriver): up to 16 calls, each a member of EdgeCollider2D or its
// base Collider2D with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartBindingDriving();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    KavriFuzz::DriveBindings("KavriFuzz.EdgeColliderBindingDriver::Run", data, size);
    return 0;
}

KAVRI_FUZZ_TARGET(EdgeColliderBindingFuzzer, InitializeTarget, TestOneInput);
