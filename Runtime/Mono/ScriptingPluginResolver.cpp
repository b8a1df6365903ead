/*
 * Screens each imported library name, then asks the platform's finder for a path and falls back to
 * the name itself.
 */
#include "Runtime/Mono/ScriptingPluginResolver.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Mono/MonoAssemblyLoading.h"

namespace
{
bool IsPlainLibraryName(const char* name)
{
    // The slash is tested separately because a relative path such as "sub/libfoo.so" can stay
    // inside its folder without being a plain name.
    return std::strchr(name, '/') == nullptr && IsContainedRelativeName(KavriStr(name));
}
} // namespace

const char* FindNativePluginForScripts(const char* libraryName)
{
    if (libraryName == nullptr)
        return nullptr;
    if (!IsPlainLibraryName(libraryName))
    {
        printf_console("Native library \"%s\" is not loaded: plug-ins are named without a folder\n", libraryName);
        return nullptr;
    }
    const char* path = GetPlatformServices().FindNativePlugin(libraryName);
    return path != nullptr ? path : libraryName;
}
