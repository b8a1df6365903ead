#pragma once
// What the deferred paths draw into and how their passes find it: the camera's target (its render
// texture, else the screen's surfaces), screen-sized temporary targets, the stencil states of the
// stencil layout (DeferredStencil.h), the global shader values that name the targets for the
// passes that read them, and the full-screen passes of the paths' hidden materials.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GfxDevice;
class RenderLoop;
class RenderTexture;
class Texture;
class Vector4f;
namespace Kavri
{
class Material;
}

namespace DeferredLoopImpl
{
// The camera's target: its render texture (created), else the screen's surfaces.
struct CameraTarget
{
    RenderTexture* texture = nullptr;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    int width = 0;
    int height = 0;
    float texelX = 0.0f, texelY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
};

CameraTarget GetCameraTarget(const RenderLoop& loop, GfxDevice& device);
void ActivateCameraTarget(const CameraTarget& target, uint32_t flags = 0);

// A screen-sized (width and height -1) or given-size target from the temporary pool,
// point-filtered and created; null without a pool or a texture.
RenderTexture* GetTempTarget(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                             const char* name);

// The camera target's depth texture identifier (0 without a depth surface).
TextureID DepthTextureID(const CameraTarget& target);
// "_CameraDepthTexture" from a raw depth texture identifier with the camera target's size (only
// where the device has native depth textures).
void BindCameraDepthTexture(TextureID depthID, const CameraTarget& target);

// Global shader values of the default pass context; a null render texture leaves its name alone.
void SetGlobalTexture(const char* name, RenderTexture* texture);
void SetGlobalTextureRaw(const char* name, Texture* texture);
void SetGlobalVector(const char* name, const Vector4f& value);
void SetGlobalFloat(const char* name, float value);
void SetLightmapFade(GfxDevice& device, const Vector4f& value);

// The same test and operations on front and back faces.
const DeviceStencilState* MakeStencilState(GfxDevice& device, bool enable, uint8_t readMask, uint8_t writeMask,
                                           uint8_t func, uint8_t pass, uint8_t fail, uint8_t depthFail);
// What the objects write: Always Replace, write mask 0xEF (bit 4 is the lights').
const DeviceStencilState* BaseStencilState(GfxDevice& device);
const DeviceStencilState* StencilOffState(GfxDevice& device);

// A pass of a material's shader in its active sub-shader (the light, combine and default
// materials); the channels to draw with, or null.
const ChannelAssigns* SetMaterialPass(Kavri::Material& material, int pass);
// One pass of the material over the whole active target (texture coordinates 0 to 1): the
// blit without a source, which keeps the target, its viewport and the device's matrices.
void DrawFullScreenPass(Kavri::Material& material, int pass);
} // namespace DeferredLoopImpl
