#pragma once
// Calls the device layer makes into layers above it. The shader layer fills destroySubProgram and
// lookupPatchValue when it starts (InitializeShaderLayer); the native plug-in loader
// (Platform/Windows/Services/NativePlugins.cpp) fills getPluginRenderEvents when the first plug-in
// with a render event loads and pluginsSetGraphicsDevice when it starts. What device selection
// asks of the machine comes from the platform table (Runtime/Foundation/Platform/PlatformServices.h),
// the settings' Direct3D 11 choice ("m_UseDX11") from the player settings directly.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
namespace Tintral
{
class ShaderPassContext;
class SubProgram;
}

typedef void (*PluginRenderEventFunc)(int eventId);

struct GfxDeviceHooks
{
    // Releases a program variant's device program and deletes the variant (the shader layer
    // fills it with its first variant list, or at InitializeShaderLayer).
    void (*destroySubProgram)(GfxDevice& device, Tintral::SubProgram* subProgram) = nullptr;
    // The render-event functions of the loaded native plug-ins, in load order (filled by the
    // platform layer's plug-in loader); GfxDevice::InsertCustomMarker calls each.
    const PluginRenderEventFunc* (*getPluginRenderEvents)(int& outCount) = nullptr;
    // Tells every loaded native plug-in of a device event (kGfxDeviceEvent...) with the device's
    // native pointer and renderer; filled by the platform layer's plug-in loader when it starts.
    void (*pluginsSetGraphicsDevice)(void* device, int deviceType, int event) = nullptr;
    // The current value of a named property for a display-list patch without an address
    // (GfxPatchKind: float, vector, matrix or handle), looked up in the pass context's global
    // properties and the built-in values; false when the name is found nowhere. Filled by the
    // shader layer at InitializeShaderLayer; without it such patches take the kind's default.
    bool (*lookupPatchValue)(int kind, int32_t name, const Tintral::ShaderPassContext& context,
                             void* destination) = nullptr;
};

// The device events native plug-ins are told of.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
    kGfxDeviceEventBeforeReset = 2,
    kGfxDeviceEventAfterReset = 3
};

GfxDeviceHooks& GetGfxDeviceHooks();
