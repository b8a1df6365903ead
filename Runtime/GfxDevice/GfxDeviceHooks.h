#pragma once
// Calls the device layer makes into layers above it, other than the shader layer's (which
// registers one object, GfxShaderServices.h). The native plug-in loader
// (Platform/Windows/Services/NativePlugins.cpp) fills getPluginRenderEvents when the first plug-in
// with a render event loads and pluginsSetGraphicsDevice when it starts. What device selection
// asks of the machine comes from the platform table (Runtime/Foundation/Platform/PlatformServices.h),
// the settings' Direct3D 11 choice ("m_UseDX11") from the player settings directly. The texture
// layer (RegisterTextureClasses) fills releaseAllRenderTextures and reloadAllTextures, for
// ApplyDeviceResetFlags, and readPixelsIntoImage and decompressTextureLevel, through which
// devices read back and decode compressed formats their drivers lack. An empty entry does
// nothing.
#include <cstdint>

class ImageReference;

typedef void (*PluginRenderEventFunc)(int eventId);

struct GfxDeviceHooks
{
    // The render-event functions of the loaded native plug-ins, in load order (filled by the
    // platform layer's plug-in loader); GfxDevice::InsertCustomMarker calls each.
    const PluginRenderEventFunc* (*getPluginRenderEvents)(int& outCount) = nullptr;
    // Tells every loaded native plug-in of a device event (kGfxDeviceEvent...) with the device's
    // native pointer and renderer; filled by the platform layer's plug-in loader when it starts.
    void (*pluginsSetGraphicsDevice)(void* device, int deviceType, int event) = nullptr;
    // What a device reset or change does to the texture layer (ApplyDeviceResetFlags): release
    // the surfaces of every render texture, unload and upload every texture.
    void (*releaseAllRenderTextures)() = nullptr;
    void (*reloadAllTextures)() = nullptr;
    // Device read-back into an image: `read` fills `pixels` with the rectangle's width x height
    // pixels, rows bottom first, in the texture format it is asked for (20, RGBA floats, for an
    // image of a float or half format, first; 4, RGBA bytes, otherwise or when `read` refuses the
    // floats) and answers whether it did; the pixels are then converted into the image with
    // their first at (destX, destY). False when the image holds no pixels or nothing was read.
    bool (*readPixelsIntoImage)(ImageReference& image, int destX, int destY, int width, int height, void* context,
                                bool (*read)(void* context, int format, void* pixels)) = nullptr;
    // Decodes one level of a block-compressed texture format into width x height RGBA bytes
    // (rows in the level's order) for a device whose driver lacks the format; false for a format
    // the texture layer cannot decode. Filled by the texture layer (RegisterTextureClasses).
    bool (*decompressTextureLevel)(int format, int width, int height, const uint8_t* source, uint8_t* rgba32) = nullptr;
};

// Device reset flags of ApplyDeviceResetFlags.
enum GfxDeviceResetFlags
{
    kGfxResetReleaseRenderTextures = 1,
    kGfxResetReloadShaders = 2,
    kGfxResetReloadTextures = 4
};

// After a device change or reset (the threaded client's reset, a change of screen resolution):
// bit value 4 reloads every texture, 2 every shader, 1 releases every render texture, each
// through its hook or the shader layer's services (nothing where the layer is absent).
void ApplyDeviceResetFlags(int flags);

// The device events native plug-ins are told of.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
    kGfxDeviceEventBeforeReset = 2,
    kGfxDeviceEventAfterReset = 3
};

GfxDeviceHooks& GetGfxDeviceHooks();
