#include "Runtime/Mono/ScriptingRuntime.h"
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

const char* const kScriptingRuntimeLibraryName = "libkavrimono.so";

namespace
{
void* s_RuntimeModule = nullptr;
KavriStr s_ErrorText;

// Start-up errors go to the console and to the text the fatal-error report shows; the log
// is not running yet at this stage.
void AddRuntimeError(const KavriStr& message)
{
    printf_console("%s\n", message.c_str());
    s_ErrorText += message;
    s_ErrorText += '\n';
}

void ClearFunctionTable()
{
    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
        std::memset(MonoApi::kFunctionSlots[i].pointer, 0, sizeof(void*));
}

// Every missing function is reported, in binding order; true when none is missing.
bool BindFunctionTable(void* module)
{
    bool complete = true;
    for (size_t i = 0; i < MonoApi::kFunctionCount; ++i)
    {
        const MonoApi::FunctionSlot& slot = MonoApi::kFunctionSlots[i];
        void* address = dlsym(module, slot.name);
        std::memcpy(slot.pointer, &address, sizeof(address));
        if (address == nullptr)
        {
            AddRuntimeError(Format("mono: function %s not found", slot.name));
            complete = false;
        }
    }
    return complete;
}

void CloseModule()
{
    ClearFunctionTable();
    if (s_RuntimeModule != nullptr)
        dlclose(s_RuntimeModule);
    s_RuntimeModule = nullptr;
}

// The process's own command line, as the runtime's Environment sees it.
std::vector<std::string> ReadProcessArguments()
{
    std::vector<std::string> arguments;
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t start = 0; start < all.size();)
    {
        const size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

// The engine's threads stay attached to the runtime while they wait in native code (the main
// thread between script calls, the loading thread between operations) and never poll the
// runtime's safepoints. With the runtime's cooperative or hybrid suspension a collection waits
// for such a thread to reach a safepoint, which never comes: the collection hangs. Signal-based
// (preemptive) suspension stops a thread wherever it is, so the runtime is told to use it before
// it starts, whatever the environment asked for.
void SelectPreemptiveThreadSuspension() { setenv("MONO_THREADS_SUSPEND", "preemptive", 1); }

KavriStr ChooseNativeLibraryFolder(const KavriStr& monoFolder)
{
    const char* const kSubfolders[] = {"x86_64", "x86"};
    for (const char* subfolder : kSubfolders)
    {
        const KavriStr candidate = AppendPathName(monoFolder, subfolder);
        if (IsDirectoryCreated(candidate))
            return candidate;
    }
    return monoFolder;
}
} // namespace

bool LoadScriptingRuntime(const ScriptingSearchPaths& searchPaths, const KavriStr& configFolder,
                          const KavriStr& libraryPath)
{
    s_ErrorText.clear();
    CloseModule();
    SelectPreemptiveThreadSuspension();
    // The runtime cannot be unloaded once started (its threads and thread-exit hooks point into
    // it), so closing the handle forgets it but keeps the code mapped. Its functions are made
    // global: the class library's native helper ("System.Native") resolves them when it loads.
    s_RuntimeModule = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    if (s_RuntimeModule == nullptr)
    {
        const char* reason = dlerror();
        AddRuntimeError(Format("Unable to load mono library from \"%s\" (error = %s).", libraryPath.c_str(),
                               reason != nullptr ? reason : "unknown"));
        return false;
    }
    if (!BindFunctionTable(s_RuntimeModule))
    {
        CloseModule();
        return false;
    }

    const std::vector<std::string> arguments = ReadProcessArguments();
    std::vector<const char*> argumentPointers;
    for (const std::string& argument : arguments)
        argumentPointers.push_back(argument.c_str());
    if (!StartScriptingRuntime(searchPaths, configFolder, static_cast<int>(argumentPointers.size()),
                               argumentPointers.data()))
    {
        AddRuntimeError("mono: initialization failed");
        CloseModule();
        return false;
    }
    return true;
}

bool LoadScriptingRuntimeFromDataFolder(const KavriStr& dataFolder)
{
    const KavriStr monoFolder = AppendPathName(dataFolder, "Mono");
    ScriptingSearchPaths searchPaths(kMemMono);
    searchPaths.push_back(AppendPathName(dataFolder, "Managed"));
    searchPaths.push_back(monoFolder);
    // The core library ships with the system's runtime unless the data folder brings its own.
    if (!IsFileCreated(AppendPathName(monoFolder, "mscorlib.dll")))
        searchPaths.push_back(KavriStr(KAVRI_MONO_FRAMEWORK_FOLDER));
    SetNativeLibraryFolder(ChooseNativeLibraryFolder(monoFolder));
    return LoadScriptingRuntime(searchPaths, AppendPathName(monoFolder, "etc"),
                                AppendPathName(monoFolder, kScriptingRuntimeLibraryName));
}

void UnloadScriptingRuntime() { CloseModule(); }

const KavriStr& GetScriptingRuntimeErrorText() { return s_ErrorText; }
