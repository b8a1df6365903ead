// One input drives the 2D edge collider's scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, EdgeColliderBindingDriver): up to 16 calls, each a member of EdgeCollider2D or its
// base Collider2D with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"

KAVRI_BINDING_FUZZ_TARGET(EdgeColliderBindingFuzzer, "KavriFuzz.EdgeColliderBindingDriver::Run");
