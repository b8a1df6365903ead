#pragma once
// Calls the device layer makes into layers above it. The shader layer fills createGpuProgram
// when it starts (InitializeShaderLayer), the native plug-in loader getPluginRenderEvents when
// it starts, and the player the start-up inputs before it selects a device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class GpuProgram;
struct GpuProgramCreation;

typedef void (*PluginRenderEventFunc)(int eventId);

struct GfxDeviceHooks
{
    // The GPU program factory: program text and the device it is created for.
    GpuProgram* (*createGpuProgram)(GfxDevice& device, const char* source, GpuProgramCreation& output) = nullptr;
    // The render-event functions of the loaded native plug-ins, in load order (filled by the
    // platform layer's plug-in loader); GfxDevice::InsertCustomMarker calls each.
    const PluginRenderEventFunc* (*getPluginRenderEvents)(int& outCount) = nullptr;

    // Start-up inputs of device selection (GfxDeviceSetup.h). Null answers: 1 processor,
    // an interactive session, unknown physical memory.
    int (*getProcessorCount)() = nullptr;
    bool (*isInteractiveSession)() = nullptr;
    int (*getPhysicalMemoryMB)() = nullptr;
    // The start-up error collector: shows the text to the user. Null logs it as an error.
    void (*showStartupError)(const char* text) = nullptr;
};

GfxDeviceHooks& GetGfxDeviceHooks();
