#pragma once
// Native plug-ins: shared libraries a game ships in its data folder's "Plugins" folder. The
// player loads those it is asked for, looks up three optional entry points, and keeps a table
// of the loaded plug-ins in load order:
//   "KavriSetGraphicsDevice" (device pointer, int device type, int event): told of device events;
//   "KavriRenderEvent" (int event ID): a script-issued render event, on the rendering thread;
//   "KavriGetAudioEffectDefinitions" (out definitions) -> int: the plug-in's audio effects.
// The render-event functions reach the graphics device through its hook table
// (GfxDeviceHooks::getPluginRenderEvents), filled when the first plug-in with one registers.
//
// Plug-in names come from game data: a name that is empty or holds "/", "\" or ".." is
// refused, and only files inside the "Plugins" folder are loaded, by absolute path, never
// through the system's library search path. A plug-in not found is remembered under its own
// name and not loaded; a library that fails to load is skipped; loaded libraries stay loaded.
//
// The plug-ins see the current graphics device through its native pointer
// (GfxDevice::GetNativeGfxDevice; none while there is no device or the device has no native
// object, as the null device) and its renderer; the device forgets its cached state around
// each plug-in's own rendering (BeforePluginRender, AfterPluginRender).
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

typedef void (*KavriSetGraphicsDeviceFunction)(void* device, int deviceType, int event);
typedef void (*KavriRenderEventFunction)(int eventId);
typedef int (*KavriGetAudioEffectDefinitionsFunction)(void* definitions);

struct NativePluginEntryPoints
{
    KavriSetGraphicsDeviceFunction setGraphicsDevice = nullptr;
    KavriRenderEventFunction renderEvent = nullptr;
    KavriGetAudioEffectDefinitionsFunction getAudioEffectDefinitions = nullptr;
};

// The data folder whose "Plugins" folder is searched; set by the start-up code.
void SetNativePluginDataFolder(const KavriStr& dataFolder);

// The file a plug-in name resolves to: <data>/Plugins (or its "x86_64" sub-folder when that
// exists) joined with name + ".so", when that file exists; else the name unchanged. An
// unacceptable name is returned unchanged.
KavriStr FindNativePluginPath(const KavriStr& dataFolder, const char* name);
bool IsAcceptableNativePluginName(const char* name);

// Resolves the name once (later calls answer the stored path), loads the file when the name
// resolved to one and registers its entry points. Answers the stored path, valid for the run;
// null for a null name.
const char* FindAndLoadNativePlugin(const char* name);
// Every name in order.
void LoadPreloadedPlugins(const std::vector<KavriStr>& names);
// An absolute path only; null when it cannot be loaded.
void* LoadNativePluginLibrary(const char* path);
void RegisterNativePluginEntryPoints(void* module);
// Nothing when the module is already registered. A plug-in registered while a device exists
// is told of it at once (event 0).
void RegisterNativePlugin(void* module, const NativePluginEntryPoints& entryPoints);

void PluginsSetGraphicsDevice(void* device, int deviceType, int event);
void PluginsRenderEvent(int eventId);
int GetNativePluginCount();
// 0 when the index is out of range or the plug-in has no audio effects entry point.
int CallNativePluginAudioEffectDefinitions(int index, void* definitions);
