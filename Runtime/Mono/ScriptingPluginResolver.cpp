#include "Runtime/Mono/ScriptingPluginResolver.h"
#include <atomic>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoAssemblyLoading.h"

namespace
{
// Assemblies may load on the loading thread while the player sets the finder.
std::atomic<NativePluginFinder> s_Finder{nullptr};

bool IsPlainLibraryName(const char* name)
{
    return std::strchr(name, '/') == nullptr && IsContainedRelativeName(KavriStr(name));
}
} // namespace

void SetNativePluginFinder(NativePluginFinder finder)
{
    s_Finder.store(finder);
}

const char* FindNativePluginForScripts(const char* libraryName)
{
    if (libraryName == nullptr)
        return nullptr;
    if (!IsPlainLibraryName(libraryName))
    {
        printf_console("Native library \"%s\" is not loaded: plug-ins are named without a folder\n", libraryName);
        return nullptr;
    }
    const NativePluginFinder finder = s_Finder.load();
    const char* path = finder != nullptr ? finder(libraryName) : nullptr;
    return path != nullptr ? path : libraryName;
}
