// One input drives the rendering API of the scripting bindings: the managed driver
// (Scripts/RenderingBindingDriver.cs) reads the bytes and makes up to 16 calls, each a member of
// a rendering type chosen by the bytes with arguments taken from the bytes (hostile floats,
// null, empty and short arrays, null objects). The runtime starts once per process as the
// binding tests start it, on the null device; every object an input makes is destroyed after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "artifacts/generated/BindingTestRunner.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
const uint8_t* s_Data = nullptr;
size_t s_Size = 0;

void DropConsoleRecord(LogType, const char*, void*) {}

// The driver's internal call: the bytes of the input being run.
MonoArray* InputBytes()
{
    MonoArray* array = scripting_array_new(GetScriptingManagerPtr()->GetCommonClasses().byteClass, s_Size);
    if (s_Size != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), s_Data, s_Size);
    return array;
}
} // namespace

static int InitializeTarget(int*, char***)
{
    // The refusals the calls provoke are logged; only a fault counts.
    if (std::getenv("KAVRI_FUZZ_VERBOSE") == nullptr)
        SetConsoleCapture(&DropConsoleRecord, nullptr);
    KavriStr error;
    if (!StartBindingTestEnvironment(KavriFuzz::ScriptingDataFolder(), "KavriRenderingFuzz.dll", error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    MonoApi::mono_add_internal_call("KavriFuzz.RenderingBindingDriver::InputBytes",
                                    reinterpret_cast<const void*>(&InputBytes));
    SetGfxDevice(CreateNullGfxDevice());
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    s_Data = data;
    s_Size = size;
    KavriFuzz::ObjectScope scope;
    const ManagedTestOutcome outcome = RunManagedTestMethod("KavriFuzz.RenderingBindingDriver::Run");
    if (std::getenv("KAVRI_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "driver: %d %s\n", int(outcome.kind), outcome.text.c_str());
    if (outcome.kind == ManagedTestOutcome::kNotFound)
    {
        std::fprintf(stderr, "%s\n", outcome.text.c_str());
        std::abort();
    }
    return 0;
}

KAVRI_FUZZ_TARGET(RenderingBindingFuzzer, InitializeTarget, TestOneInput);
