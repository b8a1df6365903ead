/*
 * Hands one fuzz input to a managed driver method and ends the process if that method cannot be
 * found. The input's pointer and size are parked in two file-level variables, and the driver
 * fetches the bytes by calling back into native code, which copies them into a new managed array.
 * Start-up has to come first, because it registers that callback and installs the null graphics
 * device. Since the two variables are shared, inputs must run one at a time.
 */
#include "Tests/Fuzz/BindingFuzzing.h"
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

namespace KavriFuzz
{
namespace
{
const uint8_t* s_Data = nullptr;
size_t s_Size = 0;

void DropConsoleRecord(LogType, const char*, void*) {}

// The driver's internal call: the bytes of the input being run.
MonoArray* InputBytes()
{
    MonoArray* array = scripting_array_new(GetScriptingManagerPtr()->GetCommonClasses().byteClass, s_Size);
    // An empty input still yields an array of length zero, but it has no element 0 whose address
    // could be taken.
    if (s_Size != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, 1), s_Data, s_Size);
    return array;
}

bool Verbose() { return std::getenv("KAVRI_FUZZ_VERBOSE") != nullptr; }
} // namespace

int StartBindingDriving(int*, char***)
{
    // The refusals the calls provoke are logged; only a fault counts.
    if (!Verbose())
        SetConsoleCapture(&DropConsoleRecord, nullptr);
    KavriStr error;
    if (!StartBindingTestEnvironment(ScriptingDataFolder(), "KavriBindingFuzz.dll", error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    MonoApi::mono_add_internal_call("KavriFuzz.BindingDriver::InputBytes", reinterpret_cast<const void*>(&InputBytes));
    SetGfxDevice(CreateNullGfxDevice());
    return 0;
}

void DriveBindings(const char* driverMethod, const uint8_t* data, size_t size)
{
    s_Data = data;
    s_Size = size;
    ObjectScope scope;
    const ManagedTestOutcome outcome = RunManagedTestMethod(driverMethod);
    if (Verbose())
        std::fprintf(stderr, "driver: %d %s\n", int(outcome.kind), outcome.text.c_str());
    // Other outcomes are not treated as failures.
    if (outcome.kind == ManagedTestOutcome::kNotFound)
    {
        std::fprintf(stderr, "%s\n", outcome.text.c_str());
        std::abort();
    }
}
} // namespace KavriFuzz
