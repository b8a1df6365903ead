// The camera's render pass: what happens between its cull and its image in the target.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Player/Managers/TimeManager.h"
#include "Runtime/Rendering/BuiltinValues.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraUtil.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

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
    m_EventCallbacks.erase(std::remove_if(m_EventCallbacks.begin(), m_EventCallbacks.end(),
                                          [event](const EventCallback& e) { return e.event == event; }),
                           m_EventCallbacks.end());
}

void Camera::InvokeCameraEvent(int event)
{
    InvokeRenderEventCB(event, GetDefaultPassContext());
    // A copy: a callback may add or remove callbacks.
    const std::vector<EventCallback> callbacks = m_EventCallbacks;
    for (const EventCallback& entry : callbacks)
        if (entry.event == event)
            entry.callback(*this, event, entry.userData);
}

void Camera::Render(CullResults& results, Tintral::ShaderPassContext& context, int flags)
{
    if (!IsValidToRender() || !results.isValid || !IsGfxDevice())
        return;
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
    if (const TimeManager* time = GetTimeManagerPtr())
        m_Velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    m_LastPosition = position;
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(this);

    if ((flags & kRenderFlagExplicitShaderReplace) == 0 && GetGameObjectPtr() != nullptr)
        SendMessage(kPreRender);
    SetupRender(context, flags | kRenderFlagPrepareImageFilters);
    DoRender(results, flags);
    const bool standaloneOrEnabled = (flags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (standaloneOrEnabled)
        GetRenderLoop().RenderImageFilters(GetTargetTexture(), false);
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    if (standaloneOrEnabled)
        InvokeCameraEvent(kCameraEventAfterEverything);
    results.SyncJobs();
    if ((flags & kRenderFlagKeepIntermediateRenderers) == 0)
        ClearIntermediateRenderers();
    CleanupAfterRendering();
}

void Camera::DoRender(CullResults& results, int flags)
{
    if (!IsValidToRender())
        return;
    DoRenderLoop(GetRenderLoop(), CalculateRenderingPath(), results, false);
    if ((flags & kRenderFlagExplicitShaderReplace) == 0 && GetGameObjectPtr() != nullptr)
        SendMessage(kPostRender);
    GfxDevice& device = GetGfxDevice();
    device.SetUserBackfaceMode(false);
}

void Camera::SetupRender(Tintral::ShaderPassContext& context, int flags)
{
    m_UsingHDR = false; // no HDR render textures are made for cameras yet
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
        if (m_TargetDisplay == 0)
        {
            RectInt viewport =
                target == nullptr ? RoundRectToInt(GetCameraRect(false)) : RoundRectToInt(GetCameraRect(true));
            FlipViewportRectIfNeeded(device, viewport, target == nullptr ? ScreenHeight() : int(target->GetHeight()));
            device.SetViewport(viewport);
        }
    }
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
    const float inverseFar = f != 0.0f ? 1.0f / f : 1.0f;
    SetBuiltinVector(device, kProjectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, inverseFar));
    const Rectf rect = GetCameraRect(true);
    const float w = rect.width, h = rect.height;
    SetBuiltinVector(device, kScreenParams,
                     Vector4f(w, h, 1.0f + (w != 0.0f ? 1.0f / w : 0.0f), 1.0f + (h != 0.0f ? 1.0f / h : 0.0f)));
    const float farOverNear = n != 0.0f ? f / n : 1.0f;
    SetBuiltinVector(
        device, kZBufferParams,
        Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * inverseFar, farOverNear * inverseFar));
    const Matrix4x4f& projection = GetProjectionMatrix();
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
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
        reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1, -1, 1));
        Matrix4x4f result;
        MultiplyMatrices4x4(reflection, flipY, result);
        context.properties->SetMatrix(kReflection, result);
    }
}

void Camera::ClearNoSkybox(bool colourOnly)
{
    uint32_t clear = m_ClearFlags == kDepthOnly ? 6u : m_ClearFlags == kDontClear ? 0u : 7u;
    if (colourOnly)
        clear &= ~6u;
    if (clear == 0)
        return;
    const ColorRGBAf color =
        GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpaceColor(m_BackGroundColor) : m_BackGroundColor;
    CameraClearRect(GetGfxDevice(), clear, GetCameraRect(true), color, ScreenHeight());
}

void Camera::Clear()
{
    uint32_t clear = 0;
    switch (m_ClearFlags)
    {
        case kSkybox:
        case kSolidColor: clear = 7; break;
        case kDepthOnly: clear = 6; break;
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
    InvokeCameraEvent(kCameraEventBeforeSkybox);
    DrawSkybox(material, *this);
    InvokeCameraEvent(kCameraEventAfterSkybox);
}
