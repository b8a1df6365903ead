/*
 * Renders one camera from its culling results, from the pre-render callbacks to the release of the
 * textures it borrowed. RenderCamera sets the order: depth textures first, then the main render
 * loop, flares and render-object callbacks, the final image filters, the GUI layer and the last
 * event. The depth passes set the camera up for themselves, so the main setup has to follow them.
 * Temporary textures are kept on the camera and given back at the end, once nothing in the render
 * can read them.
 */
#include "Runtime/RenderLoops/CameraRender.h"

#include "Runtime/Rendering/Culling/SceneCulling.h"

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
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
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

void RenderCamera(Camera& camera, CullResults& results, Tintral::ShaderPassContext& context, int flags)
{
    if (!camera.IsValidToRender() || !results.isValid || !IsGfxDevice())
        return;
    // Callbacks and scripts run while the flag is set, so one that renders the same camera again
    // ends up here instead of recursing.
    if (camera.IsCurrentlyRendering())
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            camera.GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // A frame opened here is not ended by this function.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    camera.SetCurrentlyRendering(true);
    camera.UpdateVelocity();
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&camera);
    // The subsystems that prepare per-camera values (billboards) before anything is drawn.
    GlobalCallbacks::Get().beforeCameraRender.Invoke(camera);

    // An explicit shader replacement skips the pre-render and post-render messages and the GUI
    // layer.
    if ((flags & kRenderFlagExplicitShaderReplace) == 0)
    {
        if (camera.GetGameObjectPtr() != nullptr)
            camera.SendMessage(kPreRender);
        GlobalCallbacks::Get().cameraPreRender.Invoke(&camera);
    }
    // Must come before the setup below: each depth pass binds its own texture and sets the camera
    // up without preparing the filters.
    UpdateCameraDepthTextures(camera, results, context);
    SetupCameraRender(camera, context, flags | kRenderFlagPrepareImageFilters);
    DoRenderCamera(camera, results, flags);
    // Read after the main render, so a script that disables the camera in its post-render message
    // also stops the filters and the last event, unless the render is standalone.
    const bool standaloneOrEnabled = (flags & kRenderFlagStandalone) != 0 || camera.GetEnabled();
    // Flares and render-object callbacks are left out when the scene was culled for a replacement
    // shader.
    if (standaloneOrEnabled && results.replacementShaderID == 0)
        RenderCameraPostLayers(camera);
    // Shadow maps live for one render: they go back to the pool now.
    camera.ReleaseShadowMaps();
    if (standaloneOrEnabled)
        GetCameraRenderLoop(camera).RenderImageFilters(camera.GetTargetTexture(), false);
    // Moves the camera from the filters' texture back to its own target, so that what follows
    // lands on the finished image.
    camera.SetCurrentTargetTexture(camera.GetTargetTexture());
    // Callbacks of the last event therefore find the camera no longer marked as rendering.
    camera.SetCurrentlyRendering(false);
    if (standaloneOrEnabled)
    {
        // The legacy GUI elements draw over the finished image, before the last event.
        if ((flags & kRenderFlagExplicitShaderReplace) == 0)
            RenderCameraGUILayer(camera);
        InvokeCameraEvent(camera, kCameraEventAfterEverything);
    }
    // Kept ahead of the clearing, because work still running on the results could refer to the
    // renderers being dropped.
    results.SyncJobs();
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        camera.ClearIntermediateRenderers();
    // Released this late because the image filters and the last event may still sample the depth
    // textures.
    CleanupCameraDepthTextures(camera);
    CleanupCameraAfterRendering(camera);
    // A grab texture serves the passes of one camera's render.
    ReleaseGrabPassTextures();
}

void UpdateCameraDepthTextures(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context)
{
    // Switched off first, so the keyword does not carry over from the camera rendered before; it
    // is enabled again only for a camera that qualifies.
    context.keywords.Disable(Camera::GetSoftParticlesKeyword());
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = !camera.GetOrthographic() && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = camera.CalculateRenderingPath();
    const bool deferred = path == 2 || path == 3;
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t mode = camera.GetDepthTextureMode();
    if (soft && deferred)
        context.keywords.Enable(Camera::GetSoftParticlesKeyword());
    // Without native depth textures even the deferred paths need the separate depth pass. If both
    // bits were requested, such a device keeps depth only, while one with native support clears
    // both below.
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
    // Support for the depth format is required for both textures, so without it the depth-normals
    // pass is skipped as well.
    if (mode == 0 || !caps.supportsRenderTextureFormat[kRTFormatDepth] || !camera.IsValidToRender())
        return;
    if (!RenderTexture::IsEnabled())
        return;
    // Soft particles do not request the depth texture themselves. On a path that is not deferred,
    // with mode 0 and no directional shadows, the function has already returned with the keyword
    // off.
    if (soft && (mode & kDepthTextureModeDepth))
        context.keywords.Enable(Camera::GetSoftParticlesKeyword());
    if (mode & kDepthTextureModeDepth)
        RenderCameraDepthTexture(camera, results, context);
    if (mode & kDepthTextureModeDepthNormals)
        RenderCameraDepthNormalsTexture(camera, results, context);
    // The passes above made their own textures active; on OpenGL ES the camera's current target is
    // made active again here.
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30)
        RenderTexture::SetActive(camera.GetCurrentTargetTexture());
}

void RenderCameraDepthTexture(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    // The old texture goes back before a new one is requested, and the pointer is cleared so that
    // a failed request does not leave the camera holding a released texture.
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
    // Depth is cleared to 1, the far end, so pixels that nothing covers read as farthest away.
    device.Clear(7, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    // Flags of 0 leave out the filter preparation, which belongs to the main setup.
    SetupCameraRender(camera, context, 0);
    InvokeCameraEvent(camera, kCameraEventBeforeDepthTexture);
    RenderNodesDepthTexture(results, camera.GetWorldToCameraMatrix(), GetCullReplacement(results), false, context);
    InvokeCameraEvent(camera, kCameraEventAfterDepthTexture);
    // Drawing or the event's command buffers may have changed this device state, so it is put back
    // for the next pass.
    device.SetUserBackfaceMode(false);
    // Without a property sheet the texture is still drawn and kept on the camera, but shaders are
    // not given it by name.
    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kDepthTextureName("_CameraDepthTexture");
        context.properties->SetTexture(kDepthTextureName, texture);
    }
}

void RenderCameraDepthNormalsTexture(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context)
{
    // Looked up before anything is released, so a missing shader leaves the camera's textures
    // untouched.
    Shader* shader = FindDepthNormalsShader();
    if (shader == nullptr)
        return;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    ReleaseTempRenderTexture(camera.GetDepthNormalsTexture());
    camera.SetDepthNormalsTexture(nullptr);
    // Unlike the depth pass, this one writes its result as colour, so it asks for a four-channel
    // format.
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

Shader* FindDepthNormalsShader()
{
    Shader* shader = FindShaderByName("Hidden/Camera-DepthNormalTexture");
    // An unsupported shader counts as missing, so callers need only one null check.
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// Clearing both pointers keeps the next render, which releases the previous texture first, from
// giving the same one back twice.
void CleanupCameraDepthTextures(Camera& camera)
{
    ReleaseTempRenderTexture(camera.GetDepthTexture());
    camera.SetDepthTexture(nullptr);
    ReleaseTempRenderTexture(camera.GetDepthNormalsTexture());
    camera.SetDepthNormalsTexture(nullptr);
}

void DoRenderCamera(Camera& camera, CullResults& results, int flags)
{
    // Checked again because the pre-render scripts have run since RenderCamera tested it.
    if (!camera.IsValidToRender())
        return;
    DoRenderLoop(GetCameraRenderLoop(camera), camera.CalculateRenderingPath(), results, false);
    // Runs before the final image filters, so what scripts draw after the render is filtered too.
    // A camera without a game object gets no message, but the global callback still runs.
    if ((flags & kRenderFlagExplicitShaderReplace) == 0)
    {
        if (camera.GetGameObjectPtr() != nullptr)
            camera.SendMessage(kPostRender);
        GlobalCallbacks::Get().cameraPostRender.Invoke(&camera);
    }
    GfxDevice& device = GetGfxDevice();
    // The loop and the scripts may leave this changed, and the flares and filters come next.
    device.SetUserBackfaceMode(false);
}

void RenderCameraPostLayers(Camera& camera)
{
    const Kavri::GameObject* gameObject = camera.GetGameObjectPtr();
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    // Flares need an enabled flare layer on the camera's object; the render-object callbacks below
    // run with or without one.
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
    GetRenderManager().InvokeOnRenderObject();
}
