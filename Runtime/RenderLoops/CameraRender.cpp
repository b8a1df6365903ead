#include "Runtime/RenderLoops/CameraRender.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/Rendering/GUILayer/GUILayer.h"
#include "Runtime/RenderLoops/CommandBuffer.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/LightShadows.h"
#include "Runtime/RenderLoops/ObjectPasses.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
int HDRKeyword()
{
    static const int keyword = CreateShaderKeyword("KAVRI_HDR_ON");
    return keyword;
}

int GammaKeyword()
{
    static const int keyword = CreateShaderKeyword("KAVRI_COLORSPACE_GAMMA");
    return keyword;
}

int SoftParticlesKeyword()
{
    static const int keyword = CreateShaderKeyword("SOFTPARTICLES_ON");
    return keyword;
}

// The cull's replacement shader (loaded objects only) with its tag.
ReplacementShader CullReplacement(const CullResults& results)
{
    ReplacementShader replacement;
    if (results.replacementShaderID != 0)
    {
        replacement.shader = dynamic_pptr_cast<Shader>(Object::IDToPointer(results.replacementShaderID));
        if (replacement.shader != nullptr)
            replacement.tag = results.replacementTag;
    }
    return replacement;
}

int ScreenHeight() { return int(GetRenderManager().GetWindowRect().height); }

// Activates what the camera draws into: its current target texture, else the surfaces a script
// gave it (whose render texture becomes the current target), else the screen. Answers whether
// that is the back buffer, and the target's height.
bool ApplyCameraRenderTexture(Camera& camera, int& targetHeight)
{
    RenderTexture* target = RenderTexture::GetCreatedRenderTexture(camera.GetCurrentTargetTexture());
    int count = 0;
    RenderSurfaceHandle colors[kMaxSupportedRenderTargets], depth;
    if (target == nullptr && camera.GetTargetBufferSurfaces(count, colors, depth))
    {
        RenderTexture* owner = camera.GetTargetBuffersOriginatingRT();
        RenderTexture::SetActive(count, colors, depth, owner);
        camera.SetCurrentTargetTexture(owner);
        const bool backBuffer = !colors[0].IsValid() || colors[0].object->backBuffer;
        targetHeight = backBuffer ? ScreenHeight() : colors[0].object->height;
        return backBuffer;
    }
    RenderTexture::SetActive(target);
    targetHeight = target == nullptr ? ScreenHeight() : int(target->GetHeight());
    return target == nullptr;
}

// The background colour in the active colour space.
ColorRGBAf ClearColor(const Camera& camera)
{
    const ColorRGBAf& background = camera.GetBackgroundColor();
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpaceColor(background) : background;
}
} // namespace

RenderLoop& GetCameraRenderLoop(Camera& camera)
{
    if (camera.GetRenderLoopPtr() == nullptr)
        camera.SetRenderLoop(std::make_shared<RenderLoop>(camera));
    return *camera.GetRenderLoopPtr();
}

void InvokeCameraEvent(Camera& camera, int event)
{
    InvokeRenderEventCB(camera, event, GetDefaultPassContext());
    // A copy: a callback may add or remove callbacks.
    const std::vector<Camera::EventCallback> callbacks = camera.GetEventCallbacks();
    for (const Camera::EventCallback& entry : callbacks)
        if (entry.event == event)
            entry.callback(camera, event, entry.userData);
}

void RenderCamera(Camera& camera, CullResults& results, Tintral::ShaderPassContext& context, int flags)
{
    if (!camera.IsValidToRender() || !results.isValid || !IsGfxDevice())
        return;
    if (camera.IsCurrentlyRendering())
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            camera.GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    camera.SetCurrentlyRendering(true);
    camera.UpdateVelocity();
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&camera);
    // The subsystems that prepare per-camera values (billboards) before anything is drawn.
    GlobalCallbacks::Get().beforeCameraRender.Invoke(camera);

    if ((flags & kRenderFlagExplicitShaderReplace) == 0)
    {
        if (camera.GetGameObjectPtr() != nullptr)
            camera.SendMessage(kPreRender);
        GlobalCallbacks::Get().cameraPreRender.Invoke(&camera);
    }
    UpdateCameraDepthTextures(camera, results, context);
    SetupCameraRender(camera, context, flags | kRenderFlagPrepareImageFilters);
    DoRenderCamera(camera, results, flags);
    const bool standaloneOrEnabled = (flags & kRenderFlagStandalone) != 0 || camera.GetEnabled();
    if (standaloneOrEnabled && results.replacementShaderID == 0)
        RenderCameraPostLayers(camera);
    // Shadow maps live for one render: they go back to the pool now.
    camera.ReleaseShadowMaps();
    if (standaloneOrEnabled)
        GetCameraRenderLoop(camera).RenderImageFilters(camera.GetTargetTexture(), false);
    camera.SetCurrentTargetTexture(camera.GetTargetTexture());
    camera.SetCurrentlyRendering(false);
    if (standaloneOrEnabled)
    {
        // The legacy GUI elements draw over the finished image, before the last event.
        if ((flags & kRenderFlagExplicitShaderReplace) == 0)
            RenderCameraGUILayer(camera);
        InvokeCameraEvent(camera, kCameraEventAfterEverything);
    }
    results.SyncJobs();
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        camera.ClearIntermediateRenderers();
    CleanupCameraDepthTextures(camera);
    CleanupCameraAfterRendering(camera);
    // A grab texture serves the passes of one camera's render.
    ReleaseGrabPassTextures();
}

void UpdateCameraDepthTextures(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context)
{
    context.keywords.Disable(SoftParticlesKeyword());
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = !camera.GetOrthographic() && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = camera.CalculateRenderingPath();
    const bool deferred = path == 2 || path == 3;
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t mode = camera.GetDepthTextureMode();
    if (soft && deferred)
        context.keywords.Enable(SoftParticlesKeyword());
    if (deferred && !caps.hasNativeDepthTexture)
        mode |= kDepthTextureModeDepth;
    // Directional shadows are collected in screen space from the depth texture.
    if (!deferred && caps.hasScreenSpaceShadows && results.replacementShaderID == 0 &&
        results.activeLights.hasDirectionalShadows && CalculateCanDoShadows(camera))
        mode |= kDepthTextureModeDepth;
    if (deferred)
    {
        // The deferred loops make both themselves.
        if (caps.hasNativeDepthTexture)
            mode &= ~uint32_t(kDepthTextureModeDepth);
        mode &= ~uint32_t(kDepthTextureModeDepthNormals);
    }
    if (mode == 0 || !caps.supportsRenderTextureFormat[kRTFormatDepth] || !camera.IsValidToRender())
        return;
    if (!RenderTexture::IsEnabled())
        return;
    if (soft && (mode & kDepthTextureModeDepth))
        context.keywords.Enable(SoftParticlesKeyword());
    if (mode & kDepthTextureModeDepth)
        RenderCameraDepthTexture(camera, results, context);
    if (mode & kDepthTextureModeDepthNormals)
        RenderCameraDepthNormalsTexture(camera, results, context);
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30)
        RenderTexture::SetActive(camera.GetCurrentTargetTexture());
}

void RenderCameraDepthTexture(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    ReleaseTempRenderTexture(camera.GetDepthTexture());
    camera.SetDepthTexture(nullptr);
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 2, kRTFormatDepth, 0, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return;
    camera.SetDepthTexture(texture);
    texture->SetName("Camera DepthTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    device.Clear(7, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    SetupCameraRender(camera, context, 0);
    InvokeCameraEvent(camera, kCameraEventBeforeDepthTexture);
    RenderNodesDepthTexture(results, camera.GetWorldToCameraMatrix(), CullReplacement(results), false, context);
    InvokeCameraEvent(camera, kCameraEventAfterDepthTexture);
    device.SetUserBackfaceMode(false);
    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kDepthTextureName("_CameraDepthTexture");
        context.properties->SetTexture(kDepthTextureName, texture);
    }
}

void RenderCameraDepthNormalsTexture(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context)
{
    Shader* shader = FindShaderByName("Hidden/Camera-DepthNormalTexture");
    if (shader == nullptr || !shader->IsSupported())
        return;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    ReleaseTempRenderTexture(camera.GetDepthNormalsTexture());
    camera.SetDepthNormalsTexture(nullptr);
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 1, kRTFormatUNorm8x4, 0, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return;
    camera.SetDepthNormalsTexture(texture);
    texture->SetName("Camera DepthNormalsTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    device.Clear(7, ColorRGBAf(0.5f, 0.5f, 1, 1), 1.0f, 0);
    SetupCameraRender(camera, context, 0);
    InvokeCameraEvent(camera, kCameraEventBeforeDepthNormalsTexture);
    RenderNodesDepthNormalsTexture(results, camera.GetWorldToCameraMatrix(), *shader, "RenderType", context);
    InvokeCameraEvent(camera, kCameraEventAfterDepthNormalsTexture);
    device.SetUserBackfaceMode(false);
    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kDepthNormalsName("_CameraDepthNormalsTexture");
        context.properties->SetTexture(kDepthNormalsName, texture);
    }
}

void CleanupCameraDepthTextures(Camera& camera)
{
    ReleaseTempRenderTexture(camera.GetDepthTexture());
    camera.SetDepthTexture(nullptr);
    ReleaseTempRenderTexture(camera.GetDepthNormalsTexture());
    camera.SetDepthNormalsTexture(nullptr);
}

void DoRenderCamera(Camera& camera, CullResults& results, int flags)
{
    if (!camera.IsValidToRender())
        return;
    DoRenderLoop(GetCameraRenderLoop(camera), camera.CalculateRenderingPath(), results, false);
    if ((flags & kRenderFlagExplicitShaderReplace) == 0)
    {
        if (camera.GetGameObjectPtr() != nullptr)
            camera.SendMessage(kPostRender);
        GlobalCallbacks::Get().cameraPostRender.Invoke(&camera);
    }
    GfxDevice& device = GetGfxDevice();
    device.SetUserBackfaceMode(false);
}

void RenderCameraPostLayers(Camera& camera)
{
    const Kavri::GameObject* gameObject = camera.GetGameObjectPtr();
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
    GetRenderManager().InvokeOnRenderObject();
}

void SetupCameraRender(Camera& camera, Tintral::ShaderPassContext& context, int flags)
{
    // Every path renders HDR when it can: the forward paths through the image filters' floating-point
    // intermediate texture, the deferred paths through their own targets.
    camera.SetUsingHDR(camera.CalculateUsingHDR());
    if (camera.GetUsingHDR())
        context.keywords.Enable(HDRKeyword());
    else
        context.keywords.Disable(HDRKeyword());
    if (GetActiveColorSpace() == kLinearColorSpace)
        context.keywords.Disable(GammaKeyword());
    else
        context.keywords.Enable(GammaKeyword());

    SetupImageFilterTarget(camera, flags);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentViewport(RoundRectToInt(camera.GetCameraRect(false)));
    GfxDevice& device = GetGfxDevice();
    if (flags & kRenderFlagSetTargetAndViewport)
    {
        int targetHeight = 0;
        const bool backBuffer = ApplyCameraRenderTexture(camera, targetHeight);
        if (camera.GetTargetDisplay() == 0)
        {
            RectInt viewport =
                backBuffer ? RoundRectToInt(camera.GetCameraRect(false)) : RoundRectToInt(camera.GetRenderRectangle());
            FlipViewportRectIfNeeded(device, viewport, targetHeight);
            device.SetViewport(viewport);
        }
    }
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetCameraShaderProps(camera, context);
}

void SetCameraShaderProps(Camera& camera, Tintral::ShaderPassContext& context)
{
    Tintral::SetupGlobalShaderProperties(-1.0f);
    GfxDevice& device = GetGfxDevice();
    static const BuiltinName kCameraPos("_WorldSpaceCameraPos"), kProjectionParams("_ProjectionParams"),
        kScreenParams("_ScreenParams"), kZBufferParams("_ZBufferParams"), kOrthoParams("kavri_OrthoParams"),
        kWorldToCamera("_WorldToCamera"), kCameraToWorld("_CameraToWorld"), kCameraProjection("kavri_CameraProjection"),
        kCameraInvProjection("kavri_CameraInvProjection");
    const Vector3f position = camera.GetPosition();
    SetBuiltinVector(device, kCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    // The view matrix looks down -z; these two look down +z, as the camera's transform does (for
    // an implicit view matrix, its world-to-local matrix without scale).
    Matrix4x4f flipZ, worldToCamera;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(flipZ, camera.GetWorldToCameraMatrix(), worldToCamera);
    SetBuiltinMatrix(device, kWorldToCamera, worldToCamera);
    Matrix4x4f cameraToWorld;
    Matrix4x4f::Invert_General3D(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, kCameraToWorld, cameraToWorld);

    const float n = camera.GetProjectionNear(), f = camera.GetProjectionFar();
    const float inverseFar = f != 0.0f ? 1.0f / f : 1.0f;
    SetBuiltinVector(device, kProjectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, inverseFar));
    const Rectf rect = camera.GetCameraRect(true);
    const float w = rect.width, h = rect.height;
    SetBuiltinVector(device, kScreenParams,
                     Vector4f(w, h, 1.0f + (w != 0.0f ? 1.0f / w : 0.0f), 1.0f + (h != 0.0f ? 1.0f / h : 0.0f)));
    // 1/n is taken as 1 at a near plane of 0 (as 1/f at a far plane of 0).
    const float farOverNear = f * (n != 0.0f ? 1.0f / n : 1.0f);
    SetBuiltinVector(
        device, kZBufferParams,
        Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * inverseFar, farOverNear * inverseFar));
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    const float size = camera.GetOrthographicSize();
    SetBuiltinVector(device, kOrthoParams, Vector4f(size * camera.GetAspect(), size, 0.0f, orthographic ? 1.0f : 0.0f));
    SetBuiltinMatrix(device, kCameraProjection, projection);
    Matrix4x4f inverseProjection;
    Matrix4x4f::Invert_Full(projection, inverseProjection);
    SetBuiltinMatrix(device, kCameraInvProjection, inverseProjection);
    RecalculateDeviceFrustumPlanes(device);

    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kReflection("_Reflection");
        Matrix4x4f reflection = worldToCamera;
        reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1, -1, 1));
        Matrix4x4f result;
        MultiplyMatrices4x4(reflection, flipY, result);
        context.properties->SetMatrix(kReflection, result);
    }
}

void ClearCameraNoSkybox(const Camera& camera, bool colourOnly)
{
    const uint32_t mode = camera.GetClearFlags();
    uint32_t clear = mode == Camera::kDepthOnly ? 6u : mode == Camera::kDontClear ? 0u : 7u;
    if (colourOnly)
        clear &= ~6u;
    if (clear == 0)
        return;
    CameraClearRect(GetGfxDevice(), clear, camera.GetRenderRectangle(), ClearColor(camera), ScreenHeight());
}

uint32_t CameraClearBits(const Camera& camera)
{
    switch (camera.GetClearFlags())
    {
        // The sky covers the colour: only devices that ask for it clear the colour under it.
        case Camera::kSkybox:
            return camera.GetSkyboxMaterial() != nullptr && !GetGraphicsCaps().needsColorClearUnderSkybox ? 6u : 7u;
        case Camera::kSolidColor: return 7;
        case Camera::kDepthOnly: return 6;
        default: return 0;
    }
}

void ClearCamera(Camera& camera)
{
    if (const uint32_t clear = CameraClearBits(camera))
        CameraClearRect(GetGfxDevice(), clear, camera.GetRenderRectangle(), ClearColor(camera), ScreenHeight());
    RenderCameraSkybox(camera);
}

void RenderCameraSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != Camera::kSkybox)
        return;
    Kavri::Material* material = camera.GetSkyboxMaterial();
    if (material == nullptr)
        return;
    InvokeCameraEvent(camera, kCameraEventBeforeSkybox);
    DrawSkybox(material, camera);
    InvokeCameraEvent(camera, kCameraEventAfterSkybox);
}
