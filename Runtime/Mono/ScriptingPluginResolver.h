#pragma once
// Native plug-ins named by [DllImport] in managed code. The scripting manager gives
// FindNativePluginForScripts to the runtime, which asks it for every native library name an
// assembly imports, before the runtime's own search.
//
// Library names come from assembly metadata: a name with a folder ("/", "\", "..") or an
// absolute path is refused, so it can reach no file outside the data folder. Every other name
// goes to the platform's plug-in finder (PlatformServices::FindNativePlugin: the "Plugins"
// folder of the data folder); a name it does not find is left unchanged to the runtime's
// search (the system's libraries). When even that finds nothing, the call in the script
// raises DllNotFoundException.

// The path to load; the name itself to leave it to the runtime; null for a refused name (the
// runtime then cannot load it, and the console says why).
const char* FindNativePluginForScripts(const char* libraryName);
