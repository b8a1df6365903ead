// Start-up and shutdown of the bound runtime.
#include <csignal>
#include <unistd.h>
#include <filesystem>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ManagedCameraCallbacks.h"
#include "Runtime/Mono/MonoScriptingHost.h"
#include "Runtime/Mono/ScriptingRuntime.h"

using namespace MonoApi;

namespace
{
const char* const kRootDomainName = "Kavri Root Domain";
// The system's runtime serves the 4.x profile only: asking for the 2.0 profile made it print a
// warning of its own past the log and fall back to this one anyway.
const char* const kRuntimeVersion = "v4.0.30319";
// The runtime's symbol-file format that carries file and line information for stack traces.
const int kDebugFormatMono = 1;

ScriptingSearchPaths* s_AbsoluteSearchPaths = nullptr;
KavriStr s_NativeLibraryFolder;
bool s_Started = false;

void HandleAbortSignal(int)
{
    // Only async-signal-safe calls here.
    static const char kMessage[] = "Received abort signal from the operating system\n";
    (void)!write(2, kMessage, sizeof(kMessage) - 1);
}

void SetRuntimePaths(const ScriptingSearchPaths& searchPaths, const KavriStr& configFolder)
{
    for (size_t i = 0; i < searchPaths.size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", static_cast<int>(i), searchPaths[i].c_str());
    printf_console("Mono config path = '%s'\n", configFolder.c_str());

    mono_set_dirs(searchPaths[0].c_str(), configFolder.c_str());
    KavriStr joined;
    for (size_t i = 0; i < searchPaths.size(); ++i)
    {
        if (i > 0)
            joined += ':';
        joined += searchPaths[i];
    }
    mono_set_assemblies_path(joined.c_str());
    for (const KavriStr& path : searchPaths)
        s_AbsoluteSearchPaths->push_back(AbsoluteScriptingPath(path));
}
} // namespace

KavriStr AbsoluteScriptingPath(const KavriStr& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path.c_str()), error);
    if (error)
        return KavriStr();
    std::string normal = absolute.lexically_normal().generic_string();
    // "a/b/" and "a/b" are one folder.
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return KavriStr(normal.c_str());
}

bool StartScriptingRuntime(const ScriptingSearchPaths& searchPaths, const KavriStr& configFolder, int argumentCount,
                           const char* const* arguments)
{
    if (searchPaths.empty())
        return false;
    delete s_AbsoluteSearchPaths;
    s_AbsoluteSearchPaths = new ScriptingSearchPaths(kMemMono);
    SetRuntimePaths(searchPaths, configFolder);
    mono_config_parse(nullptr);

    std::signal(SIGABRT, &HandleAbortSignal);
    mono_set_signal_chaining(1);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    static const char* const kNoArguments[] = {""};
    if (argumentCount > 0 && arguments != nullptr)
        mono_set_commandline_arguments(argumentCount, const_cast<const char**>(arguments), nullptr);
    else
        mono_set_commandline_arguments(0, const_cast<const char**>(kNoArguments), nullptr);

    // Logged exceptions name the script file and line; the runtime keeps that information only
    // when its debugging support is on before the first assembly loads.
    mono_debug_init(kDebugFormatMono);
    if (mono_jit_init_version(kRootDomainName, kRuntimeVersion) == nullptr)
        return false;
    mono_thread_set_main(mono_thread_current());
    mono_kavri_set_embeddinghostname("Kavri");
    mono_runtime_unhandled_exception_policy_set(0);
    MonoScriptingHost& host = GetRuntimeScriptingHost();
    host.RegisterInternalCalls();
    InstallScriptingHost(&host);
    InstallManagedCameraCallbacks();
    s_Started = true;
    return true;
}

void ShutdownScriptingRuntime()
{
    if (!s_Started)
        return;
    InstallScriptingHost(nullptr);
    mono_threads_set_shutting_down();
    mono_runtime_set_shutting_down();
    mono_thread_pool_cleanup();
    mono_thread_suspend_all_other_threads();
    mono_jit_cleanup(mono_get_root_domain());
    delete s_AbsoluteSearchPaths;
    s_AbsoluteSearchPaths = nullptr;
    s_Started = false;
}

bool IsScriptingRuntimeStarted() { return s_Started; }

const ScriptingSearchPaths& GetAbsoluteScriptingSearchPaths()
{
    static const ScriptingSearchPaths s_Empty(kMemMono);
    return s_AbsoluteSearchPaths != nullptr ? *s_AbsoluteSearchPaths : s_Empty;
}

const KavriStr& GetNativeLibraryFolder() { return s_NativeLibraryFolder; }

void SetNativeLibraryFolder(const KavriStr& folder) { s_NativeLibraryFolder = folder; }
