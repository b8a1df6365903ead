#pragma once
// Calls the device layer makes into layers above it. The shader layer fills createGpuProgram
// when it starts (InitializeShaderLayer). What device selection asks of the machine comes from
// the platform table (Runtime/Foundation/Platform/PlatformServices.h), the settings' Direct3D 11
// choice from the player settings directly.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Matrix4x4f;
class GpuProgram;
struct GpuProgramCreation;
namespace Tintral
{
class SubProgram;
}

typedef void (*PluginRenderEventFunc)(int eventId);

struct GfxDeviceHooks
{
    // The GPU program factory: program text and the device it is created for.
    GpuProgram* (*createGpuProgram)(GfxDevice& device, const char* source, GpuProgramCreation& output) = nullptr;
    // Releases a program variant's compiled program and deletes the variant (filled by the
    // shader runtime that owns variants).
    void (*destroySubProgram)(Tintral::SubProgram* subProgram) = nullptr;
    // The render-event functions of the loaded native plug-ins, in load order (filled by the
    // platform layer that loads plug-ins); GfxDevice::InsertCustomMarker calls each.
    const PluginRenderEventFunc* (*getPluginRenderEvents)(int& outCount) = nullptr;
    // The view matrix of the camera that is rendering now; false outside camera rendering
    // (filled by the camera layer). Meshes drawn from scripts use it.
    bool (*getCurrentCameraViewMatrix)(Matrix4x4f& outView) = nullptr;
    // What a device change or reset redoes in the layers above (ApplyDeviceResetFlags):
    // reload every texture (every reload option on), reload every shader object on the device,
    // release every render texture. Filled by the texture and shader layers.
    void (*reloadAllTextures)() = nullptr;
    void (*reloadAllShaders)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;
};

GfxDeviceHooks& GetGfxDeviceHooks();
