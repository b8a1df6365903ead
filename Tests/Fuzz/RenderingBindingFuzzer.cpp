// One input drives the rendering API of the scripting bindings through the managed driver
// (Scripts/RenderingBindingDriver.cs, RenderingBindingDriver): up to 16 calls, each a member of one of 27 rendering
// types with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"

KAVRI_BINDING_FUZZ_TARGET(RenderingBindingFuzzer, "KavriFuzz.RenderingBindingDriver::Run");
