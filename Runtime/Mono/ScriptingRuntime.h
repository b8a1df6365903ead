#pragma once
// Loading and binding the managed runtime, and its start-up and shutdown.
//
// The runtime is not linked: LoadScriptingRuntime opens the runtime library by path, binds all
// 208 functions of the table in MonoFunctions.h by name (each missing one is reported, and any
// missing one refuses the library), then starts the runtime (root domain "Kavri Root Domain",
// the calling thread as its main thread). The player calls, in this order and once per process:
//     LoadScriptingRuntimeFromDataFolder (or LoadScriptingRuntime), ... the engine runs ...,
//     ShutdownScriptingRuntime, UnloadScriptingRuntime.
// A runtime that was shut down cannot be started again in the same process. Main thread only.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

typedef dynamic_array<KavriStr> ScriptingSearchPaths;

// The name of the runtime library inside the data folder's "Mono" folder.
extern const char* const kScriptingRuntimeLibraryName; // "libkavrimono.so"

// Binds the runtime library at libraryPath and starts it with the assembly search paths (the
// "Managed" folder, then the "Mono" folder) and the configuration folder ("Mono" + "/etc").
// False with every reason in the start-up error text: "Unable to load mono library from ..."
// when the library cannot be opened, one "mono: function <name> not found" per missing
// function in binding order, or "mono: initialization failed". A failure leaves the library
// closed and the table empty.
bool LoadScriptingRuntime(const ScriptingSearchPaths& searchPaths, const KavriStr& configFolder,
                          const KavriStr& libraryPath);

// The player's start-up step: the library from dataFolder + "/Mono", the search paths
// dataFolder + "/Managed" and dataFolder + "/Mono" (and the system's managed framework folder
// when the "Mono" folder holds no core library), the native-library folder for P/Invoke
// ("Mono/x86_64", else "Mono/x86", else "Mono").
bool LoadScriptingRuntimeFromDataFolder(const KavriStr& dataFolder);

// Empties the function table and closes the library; does nothing else when none is loaded.
void UnloadScriptingRuntime();

// The messages the last load added (each ends with a newline); the player shows them with its
// fatal "Failed to load mono".
const KavriStr& GetScriptingRuntimeErrorText();

// True between a successful start and the shutdown.
bool IsScriptingRuntimeStarted();

// Configures and starts the bound runtime (called by LoadScriptingRuntime): search paths,
// configuration, command-line arguments, the root domain, the main thread, the internal calls;
// then installs the scripting host (GetRuntimeScriptingHost, MonoScriptingHost.h). False when
// the root domain cannot be created.
bool StartScriptingRuntime(const ScriptingSearchPaths& searchPaths, const KavriStr& configFolder, int argumentCount,
                           const char* const* arguments);

// Removes the scripting host, shuts the runtime's threads and JIT down and frees the absolute
// search paths. The library stays loaded until UnloadScriptingRuntime.
void ShutdownScriptingRuntime();

// The absolute forms of the search paths (forward slashes), kept from start-up to shutdown.
const ScriptingSearchPaths& GetAbsoluteScriptingSearchPaths();
// The absolute form of a path as the search paths are stored: normalised, forward slashes;
// empty when it cannot be computed.
KavriStr AbsoluteScriptingPath(const KavriStr& path);

// The folder native plug-ins are loaded from (set by LoadScriptingRuntimeFromDataFolder or by
// SetNativeLibraryFolder).
const KavriStr& GetNativeLibraryFolder();
void SetNativeLibraryFolder(const KavriStr& folder);
