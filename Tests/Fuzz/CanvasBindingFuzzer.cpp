// One input drives the canvas scripting API through the managed driver
// (Scripts/StackBindingDrivers.cs, CanvasBindingDriver): up to 16 calls, each a member of Canvas, CanvasGroup,
// CanvasRenderer or RectTransformUtility with arguments taken from the bytes (BindingFuzzing.h).
#include "Tests/Fuzz/BindingFuzzing.h"

KAVRI_BINDING_FUZZ_TARGET(CanvasBindingFuzzer, "KavriFuzz.CanvasBindingDriver::Run");
