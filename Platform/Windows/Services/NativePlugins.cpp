#include "Platform/Windows/Services/NativePlugins.h"

#include <cstring>
#include <dlfcn.h>
#include <map>
#include <sys/stat.h>
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
struct NativePlugin
{
    void* module;
    NativePluginEntryPoints entryPoints;
};

// The path map's lock exists before any initialiser runs; the table and the map are made and
// freed by the start-up/clean-up registry.
EngineMutex g_PathLock;
std::vector<NativePlugin>* g_Plugins = nullptr;
// The render-event functions of the table's plug-ins that have one, in load order: what the
// device calls for a script's render event.
std::vector<PluginRenderEventFunc>* g_RenderEvents = nullptr;
std::map<KavriStr, KavriStr>* g_Paths = nullptr;
KavriStr* g_DataFolder = nullptr;

int GetPluginAudioEffectDefinitions(int index, KavriAudioEffectDefinition*** definitions)
{
    return CallNativePluginAudioEffectDefinitions(index, definitions);
}

void InitializeNativePlugins()
{
    g_Plugins = new std::vector<NativePlugin>();
    g_RenderEvents = new std::vector<PluginRenderEventFunc>();
    g_Paths = new std::map<KavriStr, KavriStr>();
    g_DataFolder = new KavriStr();
    // The device layer tells the plug-ins of its device events from now on.
    GetGfxDeviceHooks().pluginsSetGraphicsDevice = &PluginsSetGraphicsDevice;
    // The audio plug-in host asks the loaded plug-ins for their effects.
    GetAudioPluginHostHooks().getPluginCount = &GetNativePluginCount;
    GetAudioPluginHostHooks().getDefinitions = &GetPluginAudioEffectDefinitions;
}

void CleanupNativePlugins()
{
    GetAudioPluginHostHooks() = AudioPluginHostHooks();
    GetGfxDeviceHooks().getPluginRenderEvents = nullptr;
    GetGfxDeviceHooks().pluginsSetGraphicsDevice = nullptr;
    delete g_Plugins;
    delete g_RenderEvents;
    delete g_Paths;
    delete g_DataFolder;
    g_Plugins = nullptr;
    g_RenderEvents = nullptr;
    g_Paths = nullptr;
    g_DataFolder = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_NativePluginCallbacks(InitializeNativePlugins, CleanupNativePlugins, 0);

bool IsDirectory(const KavriStr& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsRegularFile(const KavriStr& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

const PluginRenderEventFunc* GetPluginRenderEvents(int& outCount)
{
    outCount = g_RenderEvents != nullptr ? static_cast<int>(g_RenderEvents->size()) : 0;
    return outCount > 0 ? g_RenderEvents->data() : nullptr;
}

// The device's native object; null without a device or one with no native object.
void* CurrentNativeDevice() { return IsGfxDevice() ? GetGfxDevice().GetNativeGfxDevice() : nullptr; }
}

void SetNativePluginDataFolder(const KavriStr& dataFolder)
{
    EngineMutex::AutoLock lock(g_PathLock);
    if (g_DataFolder != nullptr)
        *g_DataFolder = dataFolder;
}

bool IsAcceptableNativePluginName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
           std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr;
}

KavriStr FindNativePluginPath(const KavriStr& dataFolder, const char* name)
{
    if (!IsAcceptableNativePluginName(name) || dataFolder.empty() || dataFolder[0] != '/')
        return KavriStr(name != nullptr ? name : "");
    KavriStr folder = AppendPathName(dataFolder, "Plugins");
    // A 64-bit player takes the 64-bit build of a plug-in when the game ships both.
    const KavriStr architectureFolder = AppendPathName(folder, "x86_64");
    if (IsDirectory(architectureFolder))
        folder = architectureFolder;
    const KavriStr candidate = AppendPathNameExtension(AppendPathName(folder, name), "so");
    return IsRegularFile(candidate) ? candidate : KavriStr(name);
}

const char* FindAndLoadNativePlugin(const char* name)
{
    if (name == nullptr || g_Paths == nullptr)
        return nullptr;
    const char* path;
    {
        EngineMutex::AutoLock lock(g_PathLock);
        auto found = g_Paths->find(name);
        if (found == g_Paths->end())
            found = g_Paths->emplace(name, FindNativePluginPath(*g_DataFolder, name)).first;
        // Map nodes never move, so the stored path stays valid for the run.
        path = found->second.c_str();
    }
    if (path[0] != '\0' && std::strcmp(path, name) != 0)
    {
        if (void* module = LoadNativePluginLibrary(path))
            RegisterNativePluginEntryPoints(module);
    }
    return path;
}

void LoadPreloadedPlugins(const std::vector<KavriStr>& names)
{
    for (const KavriStr& name : names)
        FindAndLoadNativePlugin(name.c_str());
}

void* LoadNativePluginLibrary(const char* path)
{
    // A name without a folder would make the loader search the system's library path.
    if (path == nullptr || path[0] != '/')
        return nullptr;
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void RegisterNativePluginEntryPoints(void* module)
{
    NativePluginEntryPoints entryPoints;
    entryPoints.setGraphicsDevice =
        reinterpret_cast<KavriSetGraphicsDeviceFunction>(dlsym(module, "KavriSetGraphicsDevice"));
    entryPoints.renderEvent = reinterpret_cast<KavriRenderEventFunction>(dlsym(module, "KavriRenderEvent"));
    entryPoints.getAudioEffectDefinitions =
        reinterpret_cast<KavriGetAudioEffectDefinitionsFunction>(dlsym(module, "KavriGetAudioEffectDefinitions"));
    RegisterNativePlugin(module, entryPoints);
}

void RegisterNativePlugin(void* module, const NativePluginEntryPoints& entryPoints)
{
    if (g_Plugins == nullptr)
        return;
    for (const NativePlugin& plugin : *g_Plugins)
    {
        if (plugin.module == module)
            return;
    }
    g_Plugins->push_back(NativePlugin{module, entryPoints});
    if (entryPoints.renderEvent != nullptr)
    {
        // From the first plug-in with render events on, the device's render events reach them.
        g_RenderEvents->push_back(entryPoints.renderEvent);
        GetGfxDeviceHooks().getPluginRenderEvents = &GetPluginRenderEvents;
    }
    void* device = CurrentNativeDevice();
    if (device != nullptr && entryPoints.setGraphicsDevice != nullptr)
        entryPoints.setGraphicsDevice(device, GetGfxDevice().GetRenderer(), 0);
}

void PluginsSetGraphicsDevice(void* device, int deviceType, int event)
{
    if (g_Plugins == nullptr)
        return;
    for (const NativePlugin& plugin : *g_Plugins)
    {
        if (plugin.entryPoints.setGraphicsDevice != nullptr)
            plugin.entryPoints.setGraphicsDevice(device, deviceType, event);
    }
}

void PluginsRenderEvent(int eventId)
{
    if (g_Plugins == nullptr || CurrentNativeDevice() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    for (const NativePlugin& plugin : *g_Plugins)
    {
        if (plugin.entryPoints.renderEvent == nullptr)
            continue;
        device.BeforePluginRender();
        plugin.entryPoints.renderEvent(eventId);
        device.AfterPluginRender();
    }
}

int GetNativePluginCount() { return g_Plugins != nullptr ? static_cast<int>(g_Plugins->size()) : 0; }

int CallNativePluginAudioEffectDefinitions(int index, void* definitions)
{
    if (g_Plugins == nullptr || index < 0 || index >= static_cast<int>(g_Plugins->size()))
        return 0;
    const NativePlugin& plugin = (*g_Plugins)[static_cast<size_t>(index)];
    return plugin.entryPoints.getAudioEffectDefinitions != nullptr
               ? plugin.entryPoints.getAudioEffectDefinitions(definitions)
               : 0;
}
