/*
 * Resolves the surfaces a camera draws into, makes temporary targets beside them and publishes
 * textures and values to the passes that read them. A CameraTarget is a snapshot that later calls
 * take as an argument, so it has to be fetched again if the camera's target or the window size
 * changes. The global setters share the default pass context's property sheet, where a value stays
 * until something overwrites it. Full-screen passes draw into whatever target is active, so
 * activation comes first.
 */
#include "Runtime/RenderLoops/DeferredTargets.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// Looked up afresh on each use and may be null, in which case the setters below drop their value
// silently.
Tintral::PropertySheet* GlobalSheet() { return GetDefaultPassContext().properties; }
} // namespace

namespace DeferredLoopImpl
{
CameraTarget GetCameraTarget(const RenderLoop& loop, GfxDevice& device)
{
    CameraTarget target;
    target.texture = RenderTexture::GetCreatedRenderTexture(loop.m_Camera.GetCurrentTargetTexture());
    if (target.texture != nullptr)
    {
        target.color = target.texture->GetColorSurfaceHandle();
        target.depth = target.texture->GetDepthSurfaceHandle();
        target.width = target.texture->GetWidth();
        target.height = target.texture->GetHeight();
        target.texelX = target.texture->GetTexelSizeX();
        target.texelY = target.texture->GetTexelSizeY();
        target.scaleX = target.texture->GetUVScaleX();
        target.scaleY = target.texture->GetUVScaleY();
    }
    else
    {
        // The UV scale keeps its default of 1 here, since only the render texture branch replaces
        // it.
        target.color = device.GetBackBufferColorSurface();
        target.depth = device.GetBackBufferDepthSurface();
        const Rectf window = GetRenderManager().GetWindowRect();
        target.width = int(window.width);
        target.height = int(window.height);
        // A window of zero width or height gives a texel size of 0 instead of a division by zero;
        // a width of 1920 gives about 0.00052.
        target.texelX = target.width > 0 ? 1.0f / float(target.width) : 0.0f;
        target.texelY = target.height > 0 ? 1.0f / float(target.height) : 0.0f;
    }
    return target;
}

void ActivateCameraTarget(const CameraTarget& target, uint32_t flags)
{
    RenderTexture::SetActive(1, &target.color, target.depth, target.texture, 0, -1, flags);
}

RenderTexture* GetTempTarget(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                             const char* name)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags, readWrite, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(TextureSettings::kFilterPoint);
    texture->Create();
    return texture;
}

TextureID DepthTextureID(const CameraTarget& target)
{
    // The surface's object is read only after IsValid, so a target without depth yields 0 and no
    // null access.
    return target.depth.IsValid() ? target.depth.object->textureID : TextureID(0);
}

void BindCameraDepthTexture(TextureID depthID, const CameraTarget& target)
{
    // Without native depth textures the global keeps whatever it held before.
    if (!GetGraphicsCaps().hasNativeDepthTexture)
        return;
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetTextureWithTexel(Tintral::FastPropertyName("_CameraDepthTexture"), depthID, target.width,
                                   target.height, target.texelX, target.texelY, target.scaleX, target.scaleY);
}

void SetGlobalTexture(const char* name, RenderTexture* texture)
{
    if (texture != nullptr)
        texture->SetGlobalProperty(Tintral::FastPropertyName(name));
}

void SetGlobalTextureRaw(const char* name, Texture* texture)
{
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetTextureWithScaleOffset(Tintral::FastPropertyName(name), texture, 1.0f, 1.0f, 0.0f, 0.0f);
}

void SetGlobalVector(const char* name, const Vector4f& value)
{
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetVector(Tintral::FastPropertyName(name), value);
}

void SetGlobalFloat(const char* name, float value)
{
    if (Tintral::PropertySheet* sheet = GlobalSheet())
        sheet->SetFloat(Tintral::FastPropertyName(name), value);
}

void SetLightmapFade(GfxDevice& device, const Vector4f& value)
{
    // Built on the first call and reused, so the name is not looked up again each time.
    static const BuiltinName kLightmapFade("kavri_LightmapFade");
    SetBuiltinVector(device, kLightmapFade, value);
}

const DeviceStencilState* MakeStencilState(GfxDevice& device, bool enable, uint8_t readMask, uint8_t writeMask,
                                           uint8_t func, uint8_t pass, uint8_t fail, uint8_t depthFail)
{
    GfxStencilState state;
    state.stencilEnable = enable;
    state.readMask = readMask;
    state.writeMask = writeMask;
    // Light volumes are drawn with front or back faces depending on the camera's position, so
    // sharing one setting keeps the test the same when culling flips.
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = depthFail;
    return device.CreateStencilState(state);
}

const DeviceStencilState* BaseStencilState(GfxDevice& device)
{
    // Replace under mask 0xEF keeps the old bit 4: writing 0xC8 over 0x10 leaves 0xD8. Keep on
    // depth fail means a hidden object leaves the byte of the nearer surface intact.
    return MakeStencilState(device, true, 0xFF, 0xEF, kFuncAlways, kStencilOpReplace, kStencilOpKeep, kStencilOpKeep);
}

const DeviceStencilState* StencilOffState(GfxDevice& device)
{
    return MakeStencilState(device, false, 0xFF, 0xFF, kFuncAlways, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
}

const ChannelAssigns* SetMaterialPass(Kavri::Material& material, int pass)
{
    const RuntimeShader* shader = GetMaterialRuntimeShader(material);
    if (shader == nullptr)
        return nullptr;
    // The pass index counts within the shader's active sub-shader, so the same number can mean
    // another pass if that sub-shader changes.
    return SetPassWithShader(material, pass, *shader, GetDefaultPassContext(), shader->activeSubShader);
}

void DrawFullScreenPass(Kavri::Material& material, int pass)
{
    // The destination is read at the moment of the call, so the caller must have activated its
    // target already.
    BlitWithMaterial(nullptr, RenderTexture::GetActive(), material, pass, false, -1);
}
} // namespace DeferredLoopImpl
