// Binding the runtime table: a library without two functions is refused with both named in
// binding order, the table stays empty, and the player's start-up ends with exit code 1.
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>
#include <string>
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
const KavriStr kIncompleteLibrary = AppendPathName(KAVRI_MONO_TEST_DATA, "Incomplete/Mono/libkavrimono.so");

bool LoadIncomplete()
{
    ScriptingSearchPaths paths(kMemMono);
    paths.push_back(AppendPathName(KAVRI_MONO_TEST_DATA, "Managed"));
    return LoadScriptingRuntime(paths, "etc", kIncompleteLibrary);
}
} // namespace

TEST(ScriptingRuntimeBinding, ALibraryMissingTwoFunctionsIsRefusedNamingBoth)
{
    // The runtime of this process is already started by the environment: keep its table.
    std::vector<void*> saved;
    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
        saved.push_back(*static_cast<void**>(MonoApi::kFunctionSlots[i].pointer));

    EXPECT_FALSE(LoadIncomplete());
    EXPECT_EQ("mono: function kavri_mono_method_is_inflated not found\n"
              "mono: function mono_kavri_set_embeddinghostname not found\n",
              std::string(GetScriptingRuntimeErrorText().c_str()));
    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
        EXPECT_EQ(nullptr, *static_cast<void**>(MonoApi::kFunctionSlots[i].pointer)) << MonoApi::kFunctionSlots[i].name;

    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
        *static_cast<void**>(MonoApi::kFunctionSlots[i].pointer) = saved[i];
}

TEST(ScriptingRuntimeBinding, AMissingLibraryIsReported)
{
    std::vector<void*> saved;
    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
        saved.push_back(*static_cast<void**>(MonoApi::kFunctionSlots[i].pointer));
    ScriptingSearchPaths paths(kMemMono);
    paths.push_back("Managed");
    EXPECT_FALSE(LoadScriptingRuntime(paths, "etc", "/nonexistent/libkavrimono.so"));
    EXPECT_EQ(0u, std::string(GetScriptingRuntimeErrorText().c_str())
                      .find("Unable to load mono library from \"/nonexistent/libkavrimono.so\" (error = "));
    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
        *static_cast<void**>(MonoApi::kFunctionSlots[i].pointer) = saved[i];
}

TEST(ScriptingRuntimeBindingDeathTest, StartUpWithAnIncompleteLibraryEndsWithExitCodeOne)
{
    // What the player's start-up does with a refused runtime: its error text, then the fatal
    // "Failed to load mono".
    EXPECT_EXIT(
        {
            if (!LoadIncomplete())
            {
                std::fprintf(stderr, "%sFailed to load mono\n", GetScriptingRuntimeErrorText().c_str());
                std::fflush(stderr);
                _exit(1); // the forked child must not run the runtime's exit hooks
            }
            _exit(0);
        },
        testing::ExitedWithCode(1),
        "kavri_mono_method_is_inflated not found\nmono: function mono_kavri_set_embeddinghostname not found\nFailed to "
        "load mono");
}
