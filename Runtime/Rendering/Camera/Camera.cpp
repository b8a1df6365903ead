#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Camera/ShadowMapCache.h"
#include "Runtime/Meshes/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Camera/GrabPassScreen.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

namespace
{
const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}

// A projection whose third row carries a custom near plane.
bool IsObliqueProjection(const Matrix4x4f& m) { return m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f; }

Vector3f ColumnXYZ(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}
} // namespace

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ClearFlags(kSkybox), m_BackGroundColor(kDefaultBackground),
      m_NormalizedViewPortRect(0, 0, 0, 0), m_NearClip(0.3f), m_FarClip(1000.0f), m_FieldOfView(60.0f),
      m_Orthographic(false), m_OrthographicSize(5.0f), m_Depth(0.0f), m_CullingMask(0xFFFFFFFFu), m_RenderingPath(-1),
      m_TargetDisplay(0), m_HDR(false), m_OcclusionCulling(true), m_StereoConvergence(10.0f),
      m_StereoSeparation(0.022f), m_EventMask(0xFFFFFFFFu), m_Aspect(1.0f), m_ImplicitAspect(true),
      m_WorldToCameraMatrix(Matrix4x4f::identity), m_ProjectionMatrix(Matrix4x4f::identity),
      m_WorldToClipMatrix(Matrix4x4f::identity), m_SkyboxProjectionMatrix(Matrix4x4f::identity),
      m_DirtyWorldToCameraMatrix(true), m_DirtyProjectionMatrix(true), m_DirtyWorldToClipMatrix(true),
      m_DirtySkyboxProjectionMatrix(true), m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true),
      m_ImplicitSkyboxProjectionMatrix(true), m_Velocity(0, 0, 0), m_LastPosition(0, 0, 0), m_LayerCullDistances(),
      m_LayerCullSpherical(false), m_SortMode(0), m_DepthTextureMode(0), m_ClearStencilAfterLightingPass(false),
      m_UsingHDR(false), m_IsRendering(false), m_IsCulling(false), m_ReplacementShaderID(0)
{
}

void Camera::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Camera), kTransformChanged, &OnCameraTransformChanged,
                                              kIntMessageParameter);
    RegisterAllowNameConversionInDerivedTypes("Camera", "is ortho graphic", "orthographic");
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = kDefaultBackground;
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_HDR = false;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 3)
        m_RenderingPath = 3;
    // Stored values the projection and the shadow cascades cannot work with are replaced by the
    // defaults, with a warning naming the camera; then the clip planes are ordered.
    const float anyFinite = std::numeric_limits<float>::max();
    m_NearClip = CheckLoadedFloat(*this, "near clip plane", m_NearClip, -anyFinite, anyFinite, 0.3f);
    m_FarClip = CheckLoadedFloat(*this, "far clip plane", m_FarClip, -anyFinite, anyFinite, 1000.0f);
    m_FieldOfView = CheckLoadedFloat(*this, "field of view", m_FieldOfView, 1.0e-5f, 179.999f, 60.0f);
    m_OrthographicSize = CheckLoadedFloat(*this, "orthographic size", m_OrthographicSize, -anyFinite, anyFinite, 5.0f);
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = CheckLoadedFloat(*this, "near clip plane", m_NearClip, 0.01f, anyFinite, 0.01f);
    if (m_NearClip + 0.01f > m_FarClip)
        m_FarClip =
            CheckLoadedFloat(*this, "far clip plane", m_FarClip, m_NearClip + 0.01f, anyFinite, m_NearClip + 0.01f);
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((int(mode) & 1) == 0)
        ReAddToManager();
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        DisplayHDRWarnings();
}

void Camera::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    manager.AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    if (int64_t(m_TargetDisplay) >= int64_t(manager.GetDisplayCount()))
        SetEnabled(false);
}

void Camera::RemoveFromManager() { GetRenderManager().RemoveCamera(this); }

Camera::~Camera()
{
    if (m_ShadowMapCache != nullptr)
        KAVRI_DELETE(m_ShadowMapCache, kMemShadow);
}

ShadowMapCache& Camera::GetShadowMapCache()
{
    if (m_ShadowMapCache == nullptr)
        m_ShadowMapCache = KAVRI_NEW(ShadowMapCache, kMemShadow)();
    return *m_ShadowMapCache;
}

void Camera::ReleaseShadowMaps()
{
    if (m_ShadowMapCache != nullptr)
        m_ShadowMapCache->ReleaseAll();
}

void Camera::MainThreadCleanup()
{
    GetRenderManager().RemoveCamera(this);
    ReleaseShadowMaps();
    // The render loop goes with the camera: the command buffers at its events drop their
    // references.
    m_RenderLoop.reset();
    Super::MainThreadCleanup();
}

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    if (const TimeManager* time = GetTimeManagerPtr())
        m_Velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    m_LastPosition = position;
}

PPtr<RenderTexture> Camera::SwapTargetTextureForRender(PPtr<RenderTexture> texture)
{
    std::swap(m_TargetTexture, texture);
    return texture;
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

void Camera::ReAddToManager()
{
    RenderManager& manager = GetRenderManager();
    if (!manager.IsAdded(this))
        return;
    const bool wasCurrent = manager.GetCurrentCamera() == this;
    manager.RemoveCamera(this);
    manager.AddCamera(this);
    if (wasCurrent)
        manager.SetCurrentCamera(this);
}

Transform* Camera::GetTransformPtr() const
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

void Camera::SetLayerCullDistances(const float* distances)
{
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

void Camera::SetReplacementShader(int32_t shaderInstanceID, const std::string& tag)
{
    m_ReplacementShaderID = shaderInstanceID;
    m_ReplacementTag = tag;
}

void Camera::MarkProjectionDirty() { m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true; }

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    MarkProjectionDirty();
}
void Camera::SetNear(float nearPlane)
{
    m_NearClip = nearPlane;
    MarkProjectionDirty();
}
void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    MarkProjectionDirty();
}
void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}
void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetScreenViewportRect();
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (GetGameObjectPtr() != nullptr && IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    if (!IsObliqueProjection(matrix))
    {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjectionMatrix = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = m_DirtySkyboxProjectionMatrix = true;
    m_ImplicitProjectionMatrix = m_ImplicitSkyboxProjectionMatrix = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    const Rectf target = GetCameraTargetRect(true);
    if (target.width > 0.0f && target.height > 0.0f)
        m_NormalizedViewPortRect = Rectf((pixels.x - target.x) / target.width, (pixels.y - target.y) / target.height,
                                         pixels.width / target.width, pixels.height / target.height);
    else
        m_NormalizedViewPortRect = Rectf(0, 0, 0, 0);
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::GetTemporarySettings(CameraTemporarySettings& settings) const
{
    settings.renderingPath = m_RenderingPath;
    settings.fieldOfView = m_FieldOfView;
    settings.aspect = m_Aspect;
    settings.implicitAspect = m_ImplicitAspect;
}

void Camera::SetTemporarySettings(const CameraTemporarySettings& settings)
{
    m_RenderingPath = settings.renderingPath;
    m_FieldOfView = settings.fieldOfView;
    m_Aspect = settings.aspect;
    m_ImplicitAspect = settings.implicitAspect;
    MarkProjectionDirty();
}

void Camera::TransformChanged() { m_DirtyWorldToCameraMatrix = m_DirtyWorldToClipMatrix = true; }

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Transform* transform = GetTransformPtr();
        const Matrix4x4f worldToLocal =
            transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        MultiplyMatrices4x4(flip, worldToLocal, m_WorldToCameraMatrix);
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    Matrix4x4f::Invert_Full(GetWorldToCameraMatrix(), result);
    return result;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix || (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix) ||
        (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix))
    {
        MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::GetClipToWorldMatrix(Matrix4x4f& out) const { Matrix4x4f::Invert_Full(GetWorldToClipMatrix(), out); }

void Camera::GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjectionMatrix)
    {
        if (m_DirtySkyboxProjectionMatrix)
        {
            GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_SkyboxProjectionMatrix);
            m_DirtySkyboxProjectionMatrix = false;
        }
        GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
        return;
    }
    // The stored matrix read as a frustum at the camera's near plane, rescaled to nearPlane.
    const Matrix4x4f& s = m_SkyboxProjectionMatrix;
    const float a = (s.Get(0, 2) + 1.0f) * 0.5f;
    const float e = (s.Get(1, 2) + 1.0f) * 0.5f;
    const float hx = 2.0f * m_NearClip / s.Get(0, 0);
    const float hy = 2.0f * m_NearClip / s.Get(1, 1);
    const float d = nearPlane / m_NearClip;
    out.SetPerspective((a - 1.0f) * hx * d, a * hx * d, e * hy * d, (e - 1.0f) * hy * d, nearPlane, m_FarClip);
}

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 || m.Get(1, 2) != 0 || m.Get(2, 0) != 0 ||
        m.Get(2, 1) != 0)
        return m_NearClip;
    const Vector3f n(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(n);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 || m.Get(1, 2) != 0 || m.Get(2, 0) != 0 ||
        m.Get(2, 1) != 0)
        return m_FarClip;
    const Vector3f n(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(n);
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    const Rectf t = GetCameraTargetRect(zeroOrigin);
    const Rectf& v = m_NormalizedViewPortRect;
    const Rectf r(t.x + v.x * t.width, t.y + v.y * t.height, v.width * t.width, v.height * t.height);
    Rectf result;
    result.x = std::max(r.x, t.x);
    result.y = std::max(r.y, t.y);
    result.width = std::max(std::min(r.x + r.width, t.x + t.width) - result.x, 0.0f);
    result.height = std::max(std::min(r.y + r.height, t.y + t.height) - result.y, 0.0f);
    return result;
}

RectInt Camera::GetScreenViewportRectInt() const { return RoundRectToInt(GetScreenViewportRect()); }

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 1.0e-5f || v.height <= 1.0e-5f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1.0e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1.0e-6f;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& world, bool* ok) const
{
    Vector3f out;
    const bool success =
        CameraProject(world, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetScreenViewportRectInt(), out);
    if (ok != nullptr)
        *ok = success;
    return out;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    Vector3f out;
    CameraUnProject(screen, GetCameraToWorldMatrix(), clipToWorld, GetScreenViewportRectInt(), out);
    return out;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const Rectf r = GetScreenViewportRect();
    return Vector3f((screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& viewport) const
{
    const Rectf r = GetScreenViewportRect();
    return Vector3f(viewport.x * r.width + r.x, viewport.y * r.height + r.y, viewport.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& world) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(world));
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewport) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(viewport));
}

Ray Camera::ScreenPointToRay(const Vector2f& screen) const
{
    const Ray fallback(GetPosition(), Vector3f(0, 0, 1));
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const RectInt pixels = GetScreenViewportRectInt();
    Vector3f nearPoint;
    if (!CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip), cameraToWorld, clipToWorld, pixels, nearPoint))
        return fallback;
    if (m_Orthographic)
        return Ray(nearPoint, Normalize(-ColumnXYZ(cameraToWorld, 2)));
    Vector3f farPoint;
    if (!CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, pixels,
                         farPoint))
        return fallback;
    return Ray(nearPoint, Normalize(farPoint - nearPoint));
}

Ray Camera::ViewportPointToRay(const Vector2f& viewport) const
{
    const Rectf r = GetScreenViewportRect();
    return ScreenPointToRay(Vector2f(r.x + viewport.x * r.width, r.y + viewport.y * r.height));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewport) const
{
    Matrix4x4f inverse;
    Matrix4x4f::Invert_Full(GetProjectionMatrix(), inverse);
    const float x = 2.0f * viewport.x - 1.0f;
    const float y = 2.0f * viewport.y - 1.0f;
    const float z = 2.0f * ((viewport.z - m_NearClip) / m_FarClip) - 1.0f;
    const float* m = inverse.m_Data;
    const float qx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float qy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float qw = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(qw) > 1.0e-7f)
        return Vector3f(qx / qw, qy / qw, viewport.z);
    return Vector3f(0, 0, viewport.z);
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetScreenViewportRect();
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip)) -
                     ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip)));
}

float Camera::CalculateNearPlaneWorldSpaceLength() const
{
    const Rectf r = GetScreenViewportRect();
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x, r.y, m_NearClip)) -
                     ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_NearClip)));
}

void Camera::CopyFrom(const Camera& other)
{
    Transform* transform = GetTransformPtr();
    const Transform* otherTransform = other.GetTransformPtr();
    if (transform != nullptr && otherTransform != nullptr)
    {
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetPosition(otherTransform->GetPosition());
        transform->SetRotation(Normalize(otherTransform->GetRotation()));
    }
    if (GetGameObjectPtr() != nullptr && other.GetGameObjectPtr() != nullptr)
        GetGameObject().SetLayer(other.GetGameObject().GetLayer());
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    std::copy(std::begin(other.m_TargetColorBuffers), std::end(other.m_TargetColorBuffers), m_TargetColorBuffers);
    std::copy(std::begin(other.m_TargetBufferTextureIDs), std::end(other.m_TargetBufferTextureIDs),
              m_TargetBufferTextureIDs);
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetBuffersOriginatingRT = other.m_TargetBuffersOriginatingRT;
    m_ReplacementShaderID = other.m_ReplacementShaderID;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    std::memcpy(m_LayerCullDistances, other.m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_SortMode = other.m_SortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
}

// --- Culling ---

void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    if (GetGameObjectPtr() != nullptr)
        SendMessage(kPreCull);
    GlobalCallbacks::Get().cameraPreCull.Invoke(this);
    const bool active = GetGameObjectPtr() != nullptr && IsActive() && GetEnabled();
    if (!active && (parameters.cullingFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;

    m_IsCulling = true;
    if (RendererScene* scene = GetRendererScenePtr())
    {
        // Scene settings that loaded or went away since the last cull: rebuild the static part.
        scene->RebuildIfNeeded();
        scene->RecalculateDirtyBounds();
    }
    PrepareSceneCullingParameters(parameters, CalculateRenderingPath(), results);
    if (parameters.replacementShaderID != 0)
    {
        results.replacementShaderID = parameters.replacementShaderID;
        results.replacementTag = parameters.replacementTag;
    }
    else
    {
        results.replacementShaderID = m_ReplacementShaderID;
        results.replacementTag = m_ReplacementTag.empty() ? -1 : GetShaderTagID(m_ReplacementTag.c_str());
    }
    if (results.sceneCullingParameters.cullLights)
    {
        if (results.shadowCullData == nullptr)
            results.shadowCullData = KAVRI_NEW(ShadowCullData, kMemTempAlloc)();
        PrepareShadowCullData(*this, *results.shadowCullData);
        results.shadowCullData->sceneCulling = &results.sceneCullingParameters;
        results.shadowCullData->cullResults = &results;
    }
    CullScene(results.sceneCullingParameters, results);
    results.isValid = true;
    m_IsCulling = false;
}

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = kCullFlagNeedsLighting | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    CustomCull(parameters, results);
}

void Camera::StandaloneCull(int32_t replacementShaderID, const std::string& tag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = kCullFlagNeedsLighting | kCullFlagForceEvenIfCameraIsNotActive |
                              (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    if (replacementShaderID != 0)
    {
        parameters.replacementShaderID = replacementShaderID;
        parameters.replacementTag = tag.empty() ? -1 : GetShaderTagID(tag.c_str());
    }
    CustomCull(parameters, results);
}

void Camera::PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath,
                                           CullResults& results)
{
    SceneCullingParameters& scene = results.sceneCullingParameters;
    // The scene's occlusion data, only for a cull that asks for occlusion culling.
    RendererScene* rendererScene = GetRendererScenePtr();
    const void* occlusionData = nullptr;
    if ((parameters.cullingFlags & kCullFlagOcclusionCull) != 0 && rendererScene != nullptr && GetIUmbra() != nullptr)
        occlusionData = rendererScene->GetOcclusionData();
    RendererCullData* renderers = scene.renderers;
    for (int k = 0; k < kRendererListCount; ++k)
        renderers[k] = RendererCullData();
    if (rendererScene != nullptr)
    {
        const int staticCount = rendererScene->GetStaticRendererCount();
        renderers[kStaticSceneRenderers] = {rendererScene->GetBounds(), rendererScene->GetNodes(), staticCount};
        renderers[kDynamicSceneRenderers] = {rendererScene->GetDynamicBounds(), rendererScene->GetDynamicNodes(),
                                             rendererScene->GetDynamicCount()};
        IntermediateRenderers& sceneIntermediate = rendererScene->GetIntermediateRenderers();
        renderers[kSceneIntermediateRenderers] = {sceneIntermediate.bounds.data(), sceneIntermediate.nodes.data(),
                                                  sceneIntermediate.Count()};
    }
    IntermediateRenderers& cameraIntermediate = parameters.camera->m_IntermediateRenderers;
    renderers[kCameraIntermediateRenderers] = {cameraIntermediate.bounds.data(), cameraIntermediate.nodes.data(),
                                               cameraIntermediate.Count()};
    renderers[kTerrainRenderers] = {results.terrainBounds.data(), results.terrainNodes.data(),
                                    int(results.terrainNodes.size())};
    results.InitSceneLists(occlusionData, renderers);
    parameters.camera->CalculateCullingParameters(scene);
    scene.visibleLists = results.visibleLists;
    scene.extraCullingWord = parameters.extraCullingWord;
    scene.cullOcclusionQueryFlags = parameters.cullOcclusionQueryFlags;
    scene.occlusionData = occlusionData;
    scene.gateStates = rendererScene != nullptr ? rendererScene->GetGateStates() : nullptr;
    scene.cullLights = (parameters.cullingFlags & kCullFlagNeedsLighting) != 0;
    scene.isForwardPath = renderingPath == 1;
    scene.renderingPath = renderingPath;
    PrepareLODCullingData(results, false);
}

void Camera::CalculateCullingParameters(CullingParameters& parameters) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(GetWorldToClipMatrix(), planes);
    float base;
    if (m_ImplicitWorldToCameraMatrix)
    {
        const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
        Vector3f v = ColumnXYZ(cameraToWorld, 2);
        const float length = Magnitude(v);
        v = length > 1.0e-5f ? v * (1.0f / length) : Vector3f(0, 0, 0);
        const Vector3f position = ColumnXYZ(cameraToWorld, 3);
        const Vector3f forward = -v;
        planes[kPlaneFrustumNear].Set(forward, Dot(v, position) - m_NearClip);
        planes[kPlaneFrustumFar].Set(v, -Dot(v, position) + m_FarClip);
        base = -Dot(v, position);
    }
    else
    {
        base = planes[kPlaneFrustumFar].distance - m_FarClip;
    }
    CalculateCustomCullingParameters(parameters, planes, kPlaneFrustumNum);
    if (m_LayerCullSpherical)
    {
        std::memcpy(parameters.layerCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(parameters.layerCullDistances, base);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

void Camera::CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int count) const
{
    parameters.isOrthographic = m_Orthographic;
    parameters.lodPosition = GetPosition();
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthoSize = m_OrthographicSize;
    parameters.cameraPixelHeight = std::max(int(GetCameraRect(false).height), 0);
    SetCustomCullingPlanes(parameters, planes, count);
    parameters.layerCullMode = kLayerCullNone;
    parameters.cullingMask = m_CullingMask;
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.position = GetPosition();
}

void Camera::CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& matrix, float farDistance, float& farPlaneBase,
                                    bool forceViewAxis) const
{
    ExtractProjectionPlanes(matrix, planes);
    if (!m_ImplicitWorldToCameraMatrix && !forceViewAxis)
    {
        farPlaneBase = planes[kPlaneFrustumFar].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f v = ColumnXYZ(cameraToWorld, 2);
    const float length = Magnitude(v);
    v = length > 1.0e-5f ? v * (1.0f / length) : Vector3f(0, 0, 0);
    const Vector3f position = ColumnXYZ(cameraToWorld, 3);
    planes[kPlaneFrustumNear].Set(-v, Dot(v, position) - m_NearClip);
    planes[kPlaneFrustumFar].Set(v, -Dot(v, position) + farDistance);
    farPlaneBase = -Dot(v, position);
}

void Camera::CalculateFarCullDistances(float* out, float farPlaneBase) const
{
    for (int i = 0; i < kLayerCount; ++i)
        out[i] = (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip) + farPlaneBase;
}

float Camera::CalculateShadowDistance() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float shadowDistance = quality != nullptr ? quality->GetShadowDistance() : m_FarClip;
    return std::min(shadowDistance, m_FarClip);
}

void Camera::PrepareLODCullingData(CullResults& results, bool /*skipTerrainManagers*/)
{
    // The LOD group managers hand in their groups' active masks and fades, indexed by manager
    // ID; the global manager (ID 0) holds the LOD group components' records. Terrain managers
    // are not made in this player yet.
    results.lodMaskStorage.clear();
    results.lodFadeStorage.clear();
    results.lodDataArrays.clear();
    if (const LODGroupManager* manager = GetLODGroupManagerPtr())
    {
        const SceneCullingParameters& p = results.sceneCullingParameters;
        const size_t count = size_t(manager->GetLODGroupCount());
        results.lodMaskStorage.push_back(dynamic_array<uint8_t>(kMemTempAlloc));
        results.lodFadeStorage.push_back(dynamic_array<float>(kMemTempAlloc));
        results.lodMaskStorage.back().resize_uninitialized(count);
        results.lodFadeStorage.back().resize_uninitialized(count);
        manager->CalculateLODMasks(p.isOrthographic, p.orthoSize, p.fieldOfView, p.lodPosition,
                                   results.lodMaskStorage.back().data(), results.lodFadeStorage.back().data());
        LODDataArray data;
        data.masks = results.lodMaskStorage.back().data();
        data.fades = results.lodFadeStorage.back().data();
        data.count = int32_t(count);
        results.lodDataArrays.push_back(data);
    }
    results.sceneCullingParameters.lodDataArrays = results.lodDataArrays.data();
    results.sceneCullingParameters.lodDataArrayCount = int(results.lodDataArrays.size());
}

template<class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kMetaStoredHint);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kMetaStoredHint);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kMetaStoredHint);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path < 0)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetRenderingPath() : 1;
    }
    if (path != 2 && path != 3)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == 2 ? caps.hasAdvancedRendering : caps.hasAdvancedRenderingMRT;
    const Matrix4x4f& projection = GetProjectionMatrix();
    const bool oblique = projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    if (!supported || m_Orthographic || !RenderTexture::IsEnabled() || oblique)
        return 1;
    return path;
}

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return false;
    const int path = CalculateRenderingPath();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    if (antiAliasing != 0 && path != 2 && path != 3)
        return false;
    return path != 3 || caps.hasMixedBitDepthMRTs;
}

void Camera::DisplayHDRWarnings() const
{
    if (!IsGfxDevice())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int path = CalculateRenderingPath();
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrent().antiAliasing > 0 && path == 1)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                            "to use HDR.",
                            GetInstanceID());
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        WarningStringObject(
            "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.",
            GetInstanceID());
    if (path == 3 && !caps.hasMixedBitDepthMRTs)
        WarningStringObject("HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, "
                            "which are not available on this platform. This camera will render without HDR buffers.",
                            GetInstanceID());
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

void RegisterClass_QualitySettings();
void RegisterClass_RenderSettings();
void RegisterClass_GraphicsSettings();
void RegisterClass_Skybox();
void RegisterClass_Projector();
void RegisterClass_ReflectionProbe();
void RegisterClass_GUILayer();
void RegisterClass_GUIElement();
void RegisterClass_GUITexture();

void RegisterRenderingCoreClasses()
{
    SetClassRegistrations({
        {ClassID(Camera), &RegisterClass_Camera},
        {ClassID(QualitySettings), &RegisterClass_QualitySettings},
        {ClassID(RenderSettings), &RegisterClass_RenderSettings},
        {ClassID(GraphicsSettings), &RegisterClass_GraphicsSettings},
        {ClassID(Skybox), &RegisterClass_Skybox},
        {ClassID(Projector), &RegisterClass_Projector},
        {ClassID(ReflectionProbe), &RegisterClass_ReflectionProbe},
        {ClassID(GUILayer), &RegisterClass_GUILayer},
        {ClassID(GUIElement), &RegisterClass_GUIElement},
        {ClassID(GUITexture), &RegisterClass_GUITexture},
    });
    RegisterFlareAndHaloClasses();
    RegisterOcclusionModule();
    InstallRenderTextureHooks();
    InstallRenderObjectHooks();
    InstallGrabPassHooks();
}
