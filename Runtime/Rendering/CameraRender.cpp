// The camera's render pass: what happens between its cull and its image in the target.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/BuiltinValues.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/ShadowMapCache.h"
#include "Runtime/Rendering/CameraUtil.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/LightingHooks.h"
#include "Runtime/Rendering/ObjectPasses.h"
#include "Runtime/Rendering/QualitySettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// The static creates the keyword on the first call and keeps its number for later ones.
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
        // An ID that no longer resolves to a loaded shader leaves both fields at their defaults,
        // the same result as for no replacement at all.
        replacement.shader = dynamic_pptr_cast<Shader>(Object::IDToPointer(results.replacementShaderID));
        if (replacement.shader != nullptr)
            replacement.tag = results.replacementTag;
    }
    return replacement;
}

// Takes the pointer by reference so that the caller's member is null afterwards and no longer
// names a texture the pool may hand to someone else.
void ReleaseTempTexture(RenderTexture*& texture)
{
    ReleaseTempRenderTexture(texture);
    texture = nullptr;
}

// Stands in for the target's height when the camera draws to the window. The fraction is cut off,
// not rounded: 480.9 gives 480.
int ScreenHeight() { return int(GetRenderManager().GetWindowRect().height); }
} // namespace

RenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        m_RenderLoop = std::make_shared<RenderLoop>(*this);
    return *m_RenderLoop;
}

Kavri::Material* Camera::GetSkyboxMaterial() const { return GetCameraSkyboxMaterial(*this); }

void Camera::AddEventCallback(int event, CameraEventCallback* callback, void* userData)
{
    m_EventCallbacks.push_back(EventCallback{event, callback, userData});
}

void Camera::RemoveEventCallbacks(int event)
{
    // Drops every callback of the event, whoever added it; those of other events keep their order.
    m_EventCallbacks.erase(std::remove_if(m_EventCallbacks.begin(), m_EventCallbacks.end(),
                                          [event](const EventCallback& e) { return e.event == event; }),
                           m_EventCallbacks.end());
}

// The render event callback runs first, then the camera's own callbacks in the order they were
// added. As the loop walks a copy, a callback removed meanwhile is still called this time, and one
// added meanwhile waits for the next event.
void Camera::InvokeCameraEvent(int event)
{
    InvokeRenderEventCB(event, GetDefaultPassContext());
    // A copy: a callback may add or remove callbacks.
    const std::vector<EventCallback> callbacks = m_EventCallbacks;
    for (const EventCallback& entry : callbacks)
        if (entry.event == event)
            entry.callback(*this, event, entry.userData);
}

// Takes one finished cull to an image: depth textures, then target and matrices, the render loop,
// flares, image filters and the last event. The order matters, since later steps use textures and
// state that earlier ones set up, and the temporary textures go back only after their last use.
void Camera::Render(CullResults& results, Tintral::ShaderPassContext& context, int flags)
{
    if (!IsValidToRender() || !results.isValid || !IsGfxDevice())
        return;
    // Refuses re-entry. A script that renders this same camera from its pre-render message would
    // otherwise replace the depth textures and target the outer render is still using.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    // The move since the last render times the inverse frame time: 0.5 units at an inverse of 60
    // give a velocity of 30. Without a time manager the old velocity stays, but the position is
    // still stored, so the next move is measured from here.
    if (const TimeManager* time = GetTimeManagerPtr())
        m_Velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    m_LastPosition = position;
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(this);
    // The subsystems that prepare per-camera values (billboards) before anything is drawn.
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);

    // A render with an explicit replacement shader sends neither this message nor the post-render
    // one in DoRender.
    if ((flags & kRenderFlagExplicitShaderReplace) == 0 && GetGameObjectPtr() != nullptr)
        SendMessage(kPreRender);
    // Must come before the main SetupRender: the depth passes bind their own textures and load
    // their own state, which that call then replaces with the state for the camera's image.
    UpdateDepthTextures(results, context);
    SetupRender(context, flags | kRenderFlagPrepareImageFilters);
    DoRender(results, flags);
    // A standalone render gets flares, image filters and the last event even when the camera is
    // disabled. Flares are also left out under a replacement shader.
    const bool standaloneOrEnabled = (flags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (standaloneOrEnabled && results.replacementShaderID == 0)
        DoRenderPostLayers();
    // Shadow maps live for one render: they go back to the pool now.
    if (m_ShadowMapCache != nullptr)
        m_ShadowMapCache->ReleaseAll();
    GetRenderLoop().ReleaseTempTextures();
    if (standaloneOrEnabled)
        GetRenderLoop().RenderImageFilters(GetTargetTexture(), false);
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    if (standaloneOrEnabled)
        InvokeCameraEvent(kCameraEventAfterEverything);
    results.SyncJobs();
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        ClearIntermediateRenderers();
    // Held back until here so that the render loop, the image filters and the callbacks of the
    // last event can still sample the depth textures.
    CleanupDepthTextures();
    CleanupAfterRendering();
}

// Starts from the texture bits the camera asks for, adds or strips bits according to rendering
// path, shadows and device, and renders what is left in the mask. An empty mask, a missing depth
// format or disabled render textures end it early with nothing rendered.
void Camera::UpdateDepthTextures(const CullResults& results, Tintral::ShaderPassContext& context)
{
    // Switched off first, since the keyword stays in the context and could carry over from an
    // earlier render that used soft particles.
    context.keywords.Disable(SoftParticlesKeyword());
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool soft = !m_Orthographic && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = CalculateRenderingPath();
    const bool deferred = path == 2 || path == 3;
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t mode = m_DepthTextureMode;
    // On a deferred path the keyword does not depend on the mask. A forward path has to wait until
    // the mask is final, because its particles need the depth texture rendered below.
    if (soft && deferred)
        context.keywords.Enable(SoftParticlesKeyword());
    if (deferred && !caps.hasNativeDepthTexture)
        mode |= kDepthTextureModeDepth;
    // Directional shadows are collected in screen space from the depth texture.
    if (!deferred && caps.hasScreenSpaceShadows && results.replacementShaderID == 0 &&
        results.activeLights.hasDirectionalShadows)
    {
        const LightingHooks& lighting = GetLightingHooks();
        if (lighting.shadowsEnabled != nullptr && lighting.shadowsEnabled())
            mode |= kDepthTextureModeDepth;
    }
    // A camera asking for just these two textures ends with an empty mask where depth textures are
    // native, and returns below. Without native ones only the depth bit is left.
    if (deferred)
    {
        // The deferred loops make both themselves.
        if (caps.hasNativeDepthTexture)
            mode &= ~uint32_t(kDepthTextureModeDepth);
        mode &= ~uint32_t(kDepthTextureModeDepthNormals);
    }
    if (mode == 0 || !caps.supportsRenderTextureFormat[kRTFormatDepth] || !IsValidToRender())
        return;
    if (!RenderTexture::IsEnabled())
        return;
    if (soft && (mode & kDepthTextureModeDepth))
        context.keywords.Enable(SoftParticlesKeyword());
    if (mode & kDepthTextureModeDepth)
        RenderDepthTexture(results, context);
    if (mode & kDepthTextureModeDepthNormals)
        RenderDepthNormalsTexture(results, context);
    // The depth passes may leave their own texture bound; on OpenGL ES the current target is bound
    // again at once, without waiting for SetupRender.
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

// Draws the culled nodes into a temporary texture and publishes it as _CameraDepthTexture. When
// the pool has no buffer to give, the member stays null and the property keeps its previous value.
void Camera::RenderDepthTexture(const CullResults& results, Tintral::ShaderPassContext& context)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    ReleaseTempTexture(m_DepthTexture);
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 2, kRTFormatDepth, 0, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return;
    m_DepthTexture = texture;
    texture->SetName("Camera DepthTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    // Depth 1 is the far plane, so pixels that no node covers read as farthest away.
    device.Clear(7, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    // With flags 0 SetupRender loads matrices and shader values but does not bind the camera's
    // target itself, as that takes kRenderFlagSetTargetAndViewport.
    SetupRender(context, 0);
    InvokeCameraEvent(kCameraEventBeforeDepthTexture);
    RenderNodesDepthTexture(results, GetWorldToCameraMatrix(), CullReplacement(results), false, context);
    InvokeCameraEvent(kCameraEventAfterDepthTexture);
    device.SetUserBackfaceMode(false);
    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kDepthTextureName("_CameraDepthTexture");
        context.properties->SetTexture(kDepthTextureName, texture);
    }
}

// Follows the same course as RenderDepthTexture, but draws with one hidden shader, matched through
// the RenderType tag. If that shader is absent or unsupported it returns before touching the
// member or the property.
void Camera::RenderDepthNormalsTexture(const CullResults& results, Tintral::ShaderPassContext& context)
{
    Shader* shader = FindShaderByName("Hidden/Camera-DepthNormalTexture");
    if (shader == nullptr || !shader->IsSupported())
        return;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    ReleaseTempTexture(m_DepthNormalsTexture);
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 1, kRTFormatUNorm8x4, 0, kTempBufferReadWriteLinear, 1);
    if (texture == nullptr)
        return;
    m_DepthNormalsTexture = texture;
    texture->SetName("Camera DepthNormalsTexture");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    device.Clear(7, ColorRGBAf(0.5f, 0.5f, 1, 1), 1.0f, 0);
    SetupRender(context, 0);
    InvokeCameraEvent(kCameraEventBeforeDepthNormalsTexture);
    RenderNodesDepthNormalsTexture(results, GetWorldToCameraMatrix(), *shader, "RenderType", context);
    InvokeCameraEvent(kCameraEventAfterDepthNormalsTexture);
    device.SetUserBackfaceMode(false);
    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kDepthNormalsName("_CameraDepthNormalsTexture");
        context.properties->SetTexture(kDepthNormalsName, texture);
    }
}

void Camera::CleanupDepthTextures()
{
    ReleaseTempTexture(m_DepthTexture);
    ReleaseTempTexture(m_DepthNormalsTexture);
}

void Camera::DoRender(CullResults& results, int flags)
{
    // Asked again although Render has checked it, because scripts and callbacks have run since
    // then and may have changed the camera.
    if (!IsValidToRender())
        return;
    DoRenderLoop(GetRenderLoop(), CalculateRenderingPath(), results, false);
    if ((flags & kRenderFlagExplicitShaderReplace) == 0 && GetGameObjectPtr() != nullptr)
        SendMessage(kPostRender);
    GfxDevice& device = GetGfxDevice();
    device.SetUserBackfaceMode(false);
}

void Camera::DoRenderPostLayers()
{
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
}

// Runs once for each depth pass with flags 0 and once more for the image itself, so it has to set
// its whole state every time and rely on nothing from the call before.
void Camera::SetupRender(Tintral::ShaderPassContext& context, int flags)
{
    // Only the deferred paths make HDR targets of their own so far (the forward paths draw into
    // the camera's target as it is).
    const int path = CalculateRenderingPath();
    m_UsingHDR = (path == 2 || path == 3) && CalculateUsingHDR();
    // Both branches write the keyword, as the context may still hold the choice of another camera.
    // The gamma keyword below follows the same rule.
    if (m_UsingHDR)
        context.keywords.Enable(HDRKeyword());
    else
        context.keywords.Disable(HDRKeyword());
    if (GetActiveColorSpace() == kLinearColorSpace)
        context.keywords.Disable(GammaKeyword());
    else
        context.keywords.Enable(GammaKeyword());

    SetupImageFilterTarget(flags);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentViewport(RoundRectToInt(GetCameraRect(false)));
    GfxDevice& device = GetGfxDevice();
    if (flags & kRenderFlagSetTargetAndViewport)
    {
        RenderTexture* target = RenderTexture::GetCreatedRenderTexture(m_CurrentTargetTexture);
        RenderTexture::SetActive(target);
        // A camera aimed at another display gets no viewport from this method.
        if (m_TargetDisplay == 0)
        {
            RectInt viewport =
                target == nullptr ? RoundRectToInt(GetCameraRect(false)) : RoundRectToInt(GetCameraRect(true));
            // A flip is measured against the height of the whole target, not of the viewport:
            // mirrored in a window 480 high, a viewport 120 high at y 0 starts at 360.
            FlipViewportRectIfNeeded(device, viewport, target == nullptr ? ScreenHeight() : int(target->GetHeight()));
            device.SetViewport(viewport);
        }
    }
    // Both matrices go to the device before SetCameraShaderProps, which recalculates the frustum
    // planes from the device.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps(context);
}

void Camera::SetCameraShaderProps(Tintral::ShaderPassContext& context)
{
    Tintral::SetupGlobalShaderProperties(-1.0f);
    GfxDevice& device = GetGfxDevice();
    static const BuiltinName kCameraPos("_WorldSpaceCameraPos"), kProjectionParams("_ProjectionParams"),
        kScreenParams("_ScreenParams"), kZBufferParams("_ZBufferParams"), kOrthoParams("kavri_OrthoParams"),
        kWorldToCamera("_WorldToCamera"), kCameraToWorld("_CameraToWorld"), kCameraProjection("kavri_CameraProjection"),
        kCameraInvProjection("kavri_CameraInvProjection");
    const Vector3f position = GetPosition();
    SetBuiltinVector(device, kCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    Matrix4x4f worldToCamera = GetWorldToCameraMatrix();
    SetBuiltinMatrix(device, kWorldToCamera, worldToCamera);
    Matrix4x4f cameraToWorld;
    Matrix4x4f::Invert_Full(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, kCameraToWorld, cameraToWorld);

    const float n = GetProjectionNear(), f = GetProjectionFar();
    // A far plane of 0, like a near plane of 0 further down, falls back to 1 instead of dividing
    // by zero.
    const float inverseFar = f != 0.0f ? 1.0f / f : 1.0f;
    SetBuiltinVector(device, kProjectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, inverseFar));
    const Rectf rect = GetCameraRect(true);
    const float w = rect.width, h = rect.height;
    // The last two components are one plus the size of a pixel: 640 by 480 gives 1.0015625 and
    // about 1.00208. An empty rectangle gives 1 for both.
    SetBuiltinVector(device, kScreenParams,
                     Vector4f(w, h, 1.0f + (w != 0.0f ? 1.0f / w : 0.0f), 1.0f + (h != 0.0f ? 1.0f / h : 0.0f)));
    const float farOverNear = n != 0.0f ? f / n : 1.0f;
    // Lets a shader turn depth d into distance. With near 0.5 and far 100 the values are -199,
    // 200, -1.99 and 2: 1 / (z * d + w) gives 0.5 at d = 0 and 100 at d = 1, while 1 / (x * d + y)
    // gives the same distances as fractions of far, 0.005 and 1.
    SetBuiltinVector(
        device, kZBufferParams,
        Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * inverseFar, farOverNear * inverseFar));
    const Matrix4x4f& projection = GetProjectionMatrix();
    // A bottom row of 0, 0, 0, 1 means no perspective divide. The test reads the matrix in use and
    // not m_Orthographic, so a custom projection is classed by what it does.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    // Size 5 with aspect 1.5 gives 7.5 and 5. A perspective camera writes these too, so shaders
    // must check the last component.
    SetBuiltinVector(device, kOrthoParams,
                     Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));
    SetBuiltinMatrix(device, kCameraProjection, projection);
    Matrix4x4f inverseProjection;
    Matrix4x4f::Invert_Full(projection, inverseProjection);
    SetBuiltinMatrix(device, kCameraInvProjection, inverseProjection);
    RecalculateDeviceFrustumPlanes(device);

    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kReflection("_Reflection");
        Matrix4x4f reflection = worldToCamera;
        // Without its translation the view matrix keeps only direction, so moving the camera does
        // not change _Reflection.
        reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1, -1, 1));
        Matrix4x4f result;
        MultiplyMatrices4x4(reflection, flipY, result);
        context.properties->SetMatrix(kReflection, result);
    }
}

// Clears for a caller that does not want the sky drawn: a skybox camera gets its background colour
// instead.
void Camera::ClearNoSkybox(bool colourOnly)
{
    uint32_t clear = m_ClearFlags == kDepthOnly ? 6u : m_ClearFlags == kDontClear ? 0u : 7u;
    // Bit 1 is colour and the bits of 6 are the rest, so a mask of 7 becomes 1, while a depth-only
    // camera drops to 0 and clears nothing.
    if (colourOnly)
        clear &= ~6u;
    if (clear == 0)
        return;
    // The background colour is held as a gamma value, so it is converted before a clear in linear
    // space.
    const ColorRGBAf color =
        GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpaceColor(m_BackGroundColor) : m_BackGroundColor;
    CameraClearRect(GetGfxDevice(), clear, GetCameraRect(true), color, ScreenHeight());
}

void Camera::Clear()
{
    uint32_t clear = 0;
    switch (m_ClearFlags)
    {
        // A skybox camera clears colour as well, so the background colour shows if there is no sky
        // material to draw.
        case kSkybox:
        case kSolidColor: clear = 7; break;
        case kDepthOnly: clear = 6; break;
        // Other flags leave the mask at 0, and RenderSkybox then returns at once too, so the
        // target keeps its contents.
        default: break;
    }
    if (clear != 0)
    {
        const ColorRGBAf color =
            GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpaceColor(m_BackGroundColor) : m_BackGroundColor;
        CameraClearRect(GetGfxDevice(), clear, GetCameraRect(true), color, ScreenHeight());
    }
    RenderSkybox();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kSkybox)
        return;
    Kavri::Material* material = GetSkyboxMaterial();
    if (material == nullptr)
        return;
    // Raised only when a sky is really drawn: without a material, callbacks get neither the event
    // before it nor the one after.
    InvokeCameraEvent(kCameraEventBeforeSkybox);
    DrawSkybox(material, *this);
    InvokeCameraEvent(kCameraEventAfterSkybox);
}
