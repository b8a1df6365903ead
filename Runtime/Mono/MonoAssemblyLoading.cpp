/*
 * Brings managed images, and the native libraries they ask for, into the process. An assembly goes
 * from file bytes to an image to a loaded assembly, and a stage that fails gives null. The native
 * callbacks form a chain: the handle dlopen returns is the one later used for symbol lookup and
 * finally closed. They share no state, and a library name is checked before it is joined to the
 * native-library folder.
 */
#include "Runtime/Mono/MonoAssemblyLoading.h"
#include <dlfcn.h>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

using namespace MonoApi;

MonoAssembly* LoadAssemblyFromPath(const KavriStr& path)
{
    const KavriStr absolute = PathToAbsolute(path);
    KavriStr bytes;
    // An unreadable file gives null without a log line; the two later failures do log.
    if (!ReadStringFromFile(bytes, absolute))
        return nullptr;
    int status = 0;
    // The runtime copies the bytes, so they are freed with `bytes` on every path.
    MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), static_cast<uint32_t>(bytes.size()), 1,
                                                           &status, 0, absolute.c_str());
    if (status != 0 || image == nullptr)
    {
        printf_console("Failed loading assembly %s\n", path.c_str());
        return nullptr;
    }
    printf_console("Loading %s into Kavri Child Domain\n", absolute.c_str());
    MonoAssembly* assembly = mono_assembly_load_from_full(image, absolute.c_str(), &status, 0);
    // The assembly holds its own reference to the image.
    mono_image_close(image);
    if (status == 0 && assembly != nullptr)
        return assembly;
    printf_console("Failed loading assembly '%s'\n", path.c_str());
    return nullptr;
}

mono_bool IsPlatformAssembly(const char* imagePath)
{
    KavriStr path(imagePath != nullptr ? imagePath : "");
    ConvertBackslashesToSlashes(path);
    // For "Data/Managed/Game.dll" the last slash is at 12, so the folder is "Data/Managed". A bare
    // file name has no slash; its folder stays empty and matches no search path.
    const size_t slash = path.rfind('/');
    const KavriStr folder = slash == KavriStr::npos ? KavriStr() : AbsoluteScriptingPath(path.substr(0, slash));
    bool found = false;
    for (const KavriStr& searchPath : GetAbsoluteScriptingSearchPaths())
        found = found || (!folder.empty() && searchPath == folder);
    if (found)
        printf_console("Platform assembly: %s (this message is harmless)\n", imagePath);
    else
        printf_console("Non platform assembly: %s (this message is harmless)\n", imagePath);
    return found ? 1 : 0;
}

bool IsContainedRelativeName(const KavriStr& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != KavriStr::npos)
        return false;
    size_t start = 0;
    // The <= lets a trailing slash produce a last, empty segment: "a/" has size 2, the second
    // round starts at 2, finds "" and refuses the name. For "a/b" start becomes 4, past size 3,
    // and the loop ends.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == KavriStr::npos)
            end = name.size();
        const KavriStr segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void* LoadNativeLibraryFallback(const char* name, int flags, char** error, void* userData)
{
    // A name that is a path to an existing file is the runtime's to load.
    if (name == nullptr || IsFileCreated(name))
        return nullptr;
    // Library names come from the game's assemblies: they only reach the native-library folder.
    if (!IsContainedRelativeName(KavriStr(name)))
        return nullptr;
    const KavriStr path = AppendPathName(GetNativeLibraryFolder(), name);
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // error is only tested to decide whether to log; no message is written through it.
    if (handle == nullptr && error != nullptr)
        printf_console("Fallback handler could not load library %s\n", path.c_str());
    return handle;
}

void* GetNativeSymbolFallback(void* handle, const char* name, char** error, void* userData)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr && error != nullptr)
        printf_console("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* CloseNativeLibraryFallback(void* handle, void* userData)
{
    if (handle != nullptr)
        dlclose(handle);
    return nullptr;
}
