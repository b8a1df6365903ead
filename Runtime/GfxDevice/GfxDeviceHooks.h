#pragma once
// Calls the device layer makes into layers above it. The shader layer fills destroySubProgram and
// lookupPatchValue when it starts (InitializeShaderLayer); the native plug-in loader
// (Platform/Windows/Services/NativePlugins.cpp) fills getPluginRenderEvents when the first plug-in
// with a render event loads and pluginsSetGraphicsDevice when it starts. What device selection
// asks of the machine comes from the platform table (Runtime/Foundation/Platform/PlatformServices.h),
// the settings' Direct3D 11 choice ("m_UseDX11") from the player settings directly. The texture
// layer fills releaseAllRenderTextures and reloadAllTextures (RegisterTextureClasses), the shader
// layer reloadAllShaders (InitializeShaderLayer), for ApplyDeviceResetFlags. The texture layer
// also fills readPixelsIntoImage and decompressTextureLevel (RegisterTextureClasses), through
// which devices read back and decode compressed formats their drivers lack.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ImageReference;
class MaterialPropertyBlock;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
class SubProgram;
}

typedef void (*PluginRenderEventFunc)(int eventId);

// The contents of a material property block as the threaded device copies them into its
// command stream (10035: word property count, word value count, then one data block holding the
// records of kGfxPropertyRecordSize bytes each and then the values they index).
constexpr size_t kGfxPropertyRecordSize = 16;
struct GfxPropertyBlockContents
{
    const void* properties = nullptr;
    uint32_t propertyCount = 0;
    const float* values = nullptr;
    uint32_t valueCount = 0;
};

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
    // The texture bound to a name now, for a display-list texture patch (the fallback name of the
    // recording sheet's unassigned entry when it is not -1, then the pass context's global
    // properties, the built-in values, else the default texture of the dimension); false when
    // the name is bound nowhere. Filled by the shader layer at InitializeShaderLayer; without it
    // such patches bind no texture.
    bool (*lookupPatchTexture)(int32_t name, int32_t fallback, int dimension, const Tintral::ShaderPassContext& context,
                               GfxTextureBinding& binding) = nullptr;
    // The values of a combiner set-up, resolved by the threaded client on the main thread so that
    // no property sheet reaches the render thread: for each of `count` stage records (as given to
    // CreateTextureCombiners) its texture binding, texture scale-offset and constant colour, from
    // the sheet, the default pass context's global properties and the calling device's built-in
    // textures. With `patchNames` (recording) each stage gets the texture name a display list looks
    // up at every call, or -1; false when a stage's texture is found nowhere. Filled by the shader
    // layer at InitializeShaderLayer; without it every stage binds no texture, with unit
    // scale-offsets and zero colours.
    bool (*resolveCombinerStages)(const void* stages, int count, const Tintral::PropertySheet& properties,
                                  GfxTextureBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4],
                                  int32_t* patchNames) = nullptr;
    // A material property block's contents, and a device's SetMaterialProperties with a block
    // over such contents (read in place, never grown): the threaded device copies a block into
    // its stream, so that a recorded list keeps it and the caller need not wait for the render
    // thread. Filled by the shader layer at InitializeShaderLayer; without it (no block can
    // exist) the copy is empty and nothing is set.
    void (*getPropertyBlockContents)(const MaterialPropertyBlock& block, GfxPropertyBlockContents& contents) = nullptr;
    void (*setPropertyBlockContents)(GfxDevice& device, const GfxPropertyBlockContents& contents) = nullptr;
    // What a device reset or change does to the layers above (ApplyDeviceResetFlags): release
    // the surfaces of every render texture, unload and upload every texture, reload every
    // shader's device programs.
    void (*releaseAllRenderTextures)() = nullptr;
    void (*reloadAllTextures)() = nullptr;
    void (*reloadAllShaders)() = nullptr;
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
// through its hook (nothing where the layer is absent).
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
