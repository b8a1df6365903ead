// Native libraries named by [DllImport]: the engine maps each name to the file to load through
// the callback given to mono_set_find_plugin_callback.
//
// The runtime has no hook at the moment it resolves a P/Invoke, but it consults each image's
// own library map before it probes any folder. So every module reference of every assembly is
// put through the callback once, when the assembly loads (and, for the assemblies loaded before
// the callback came, when it is installed), and each name the callback changes is entered into
// that image's map. A name the callback leaves unchanged keeps the runtime's own search.
#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include "External/MonoShim/KavriMonoShim.h"

#define KAVRI_SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
std::atomic<MonoFindPluginCallback> s_FindPluginCallback{nullptr};
std::once_flag s_LoadHookInstalled;

// A refused name is mapped under a path whose first folder is a device: every file name the
// runtime derives from it (prefixes, suffixes, "..") fails to open, and none reaches the
// runtime's search of the assembly's folder or the system's.
const char* const kRefusedLibraryFolder = "/dev/null/";

void MapModuleReferences(MonoAssembly* assembly)
{
    const MonoFindPluginCallback callback = s_FindPluginCallback.load();
    MonoImage* image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    if (callback == nullptr || image == nullptr)
        return;
    const MonoTableInfo* references = mono_image_get_table_info(image, MONO_TABLE_MODULEREF);
    const int count = references != nullptr ? mono_table_info_get_rows(references) : 0;
    for (int row = 0; row < count; ++row)
    {
        const char* name =
            mono_metadata_string_heap(image, mono_metadata_decode_row_col(references, row, MONO_MODULEREF_NAME));
        if (name == nullptr || name[0] == '\0')
            continue;
        const char* target = callback(name);
        if (target == nullptr)
            mono_dllmap_insert(image, name, nullptr, (std::string(kRefusedLibraryFolder) + name).c_str(), nullptr);
        else if (std::strcmp(target, name) != 0)
            mono_dllmap_insert(image, name, nullptr, target, nullptr);
    }
}

void MapAfterLoad(MonoAssembly* assembly, void*) { MapModuleReferences(assembly); }

void MapLoadedAssembly(void* assembly, void*) { MapModuleReferences(static_cast<MonoAssembly*>(assembly)); }
} // namespace

KAVRI_SHIM_EXPORT void mono_set_find_plugin_callback(MonoFindPluginCallback callback)
{
    s_FindPluginCallback.store(callback);
    if (callback == nullptr)
        return;
    // Hooks cannot be removed, so one hook serves every callback installed later.
    std::call_once(s_LoadHookInstalled, [] {
        mono_install_assembly_load_hook(&MapAfterLoad, nullptr);
        mono_assembly_foreach(&MapLoadedAssembly, nullptr);
    });
}
