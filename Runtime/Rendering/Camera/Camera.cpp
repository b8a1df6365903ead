/*
 * Keeps a camera's settings and turns them, together with its transform, into the view, projection
 * and clip matrices, the pixel rectangle and the conversions between world, screen and viewport
 * points. Setters store a value and raise dirty flags; const getters rebuild the mutable cached
 * matrices on the next read, so nothing is computed until it is asked for. Each of the view,
 * projection and skybox matrices also has an implicit flag: once a matrix is set explicitly, its
 * getter stops deriving it from the settings until the matching reset. The conversions rest on
 * these getters and on the viewport clamped into the target. Loading goes through Transfer, and
 * CheckConsistency and AwakeFromLoad hold the repairs and refreshes that follow a load.
 */
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/ShadowMapCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Shared by the constructor and Reset, so both start from the same colour; the divisions turn
// 8-bit channel values into the 0..1 range.
const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

// The keywords of a camera's render, registered with the class.
int s_SoftParticlesKeyword = -1;
int s_HDRKeyword = -1;
int s_GammaColorSpaceKeyword = -1;

// The static cast relies on InitializeClass registering this handler for the Camera class ID, so
// the receiver is a Camera.
void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}

// A projection whose third row carries a custom near plane.
bool IsObliqueProjection(const Matrix4x4f& m) { return m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f; }
} // namespace

// The viewport starts empty, which IsValidToRender refuses, until Reset or loaded data gives it a
// size. Every matrix starts implicit and dirty, so the identity values here are placeholders that
// the first getter call replaces.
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
    // Lets data stored under the old field name load into the field that Transfer calls
    // "orthographic".
    RegisterAllowNameConversionInDerivedTypes("Camera", "is ortho graphic", "orthographic");
    s_SoftParticlesKeyword = CreateShaderKeyword("SOFTPARTICLES_ON");
    s_HDRKeyword = CreateShaderKeyword("KAVRI_HDR_ON");
    s_GammaColorSpaceKeyword = CreateShaderKeyword("KAVRI_COLORSPACE_GAMMA");
}

int Camera::GetSoftParticlesKeyword() { return s_SoftParticlesKeyword; }

int Camera::GetHDRKeyword() { return s_HDRKeyword; }

int Camera::GetGammaColorSpaceKeyword() { return s_GammaColorSpaceKeyword; }

// Restores only the settings assigned here. The culling mask, the aspect and the implicit flags
// keep their values, so a matrix that was set explicitly stays in force: the dirty flags below
// matter only to implicit ones.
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
    // Keeps the path within -1 to 3, where -1 leaves the choice to the player's setting.
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 3)
        m_RenderingPath = 3;
    // Stored values the projection and the shadow cascades cannot work with are replaced by the
    // defaults, with a warning naming the camera; then the clip planes are ordered.
    const float anyFinite = std::numeric_limits<float>::max();
    // The wide range accepts any finite value, negative ones included, because an orthographic
    // camera may have its near plane at or behind its position. The stricter perspective limit
    // comes after this check.
    m_NearClip = CheckLoadedFloat(*this, "near clip plane", m_NearClip, -anyFinite, anyFinite, 0.3f);
    m_FarClip = CheckLoadedFloat(*this, "far clip plane", m_FarClip, -anyFinite, anyFinite, 1000.0f);
    m_FieldOfView = CheckLoadedFloat(*this, "field of view", m_FieldOfView, 1.0e-5f, 179.999f, 60.0f);
    m_OrthographicSize = CheckLoadedFloat(*this, "orthographic size", m_OrthographicSize, -anyFinite, anyFinite, 5.0f);
    // A perspective projection needs a near plane in front of the eye, so only that mode gets the
    // 0.01 minimum.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = CheckLoadedFloat(*this, "near clip plane", m_NearClip, 0.01f, anyFinite, 0.01f);
    // Must follow the near plane repairs, since the far limit is derived from the final near
    // value. A perspective camera loaded with near 0.001 and far 0.005 first gets near 0.01, then
    // far 0.02.
    if (m_NearClip + 0.01f > m_FarClip)
        m_FarClip =
            CheckLoadedFloat(*this, "far clip plane", m_FarClip, m_NearClip + 0.01f, anyFinite, m_NearClip + 0.01f);
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loads whose mode has the lowest bit set skip the re-registration in the camera list; the
    // refreshes below run for every mode.
    if ((int(mode) & 1) == 0)
        ReAddToManager();
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    // An implicit aspect is not stored and depends on the viewport just loaded, so it is worked
    // out again; an explicit one is kept.
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        DisplayHDRWarnings();
}

Camera::~Camera()
{
    // One-frame renderers queued with a camera destroyed before it drew them belong to its list.
    m_IntermediateRenderers.Clear();
    // The cache exists only if GetShadowMapCache was called, and is freed under the same memory
    // label it was allocated with.
    if (m_ShadowMapCache != nullptr)
        KAVRI_DELETE(m_ShadowMapCache, kMemShadow);
}

// Creates the cache on first use. ReleaseShadowMaps empties it but keeps the object, so the
// returned reference holds until the camera is destroyed.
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

// Velocity is the displacement since the last call times the inverse frame time: 0.5 units at 60
// frames per second gives 30 units per second. Without a time manager the old velocity stays, but
// the position is still recorded, so the next call measures from here.
void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    if (const TimeManager* time = GetTimeManagerPtr())
        m_Velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    m_LastPosition = position;
}

PPtr<RenderTexture> Camera::SwapTargetTextureForRender(PPtr<RenderTexture> texture)
{
    // The by-value parameter serves as the temporary: after the swap it holds the previous target.
    std::swap(m_TargetTexture, texture);
    return texture;
}

void Camera::AddEventCallback(int event, CameraEventCallback* callback, void* userData)
{
    m_EventCallbacks.push_back(EventCallback{event, callback, userData});
}

// Matches on the event alone, so callbacks from every owner go, and the rest keep their order.
// Like AddEventCallback it changes the vector, so neither may run while GetEventCallbacks is being
// iterated.
void Camera::RemoveEventCallbacks(int event)
{
    m_EventCallbacks.erase(std::remove_if(m_EventCallbacks.begin(), m_EventCallbacks.end(),
                                          [event](const EventCallback& e) { return e.event == event; }),
                           m_EventCallbacks.end());
}

// Returns null for a camera without a game object; callers then fall back to the origin or to an
// identity matrix.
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

// The source must hold kLayerCount floats, as the whole array is copied without a null or length
// check.
void Camera::SetLayerCullDistances(const float* distances)
{
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

void Camera::SetReplacementShader(int32_t shaderInstanceID, const std::string& tag)
{
    m_ReplacementShaderID = shaderInstanceID;
    m_ReplacementTag = tag;
}

// The clip matrix is marked too because it is a product of the projection. The skybox flag can be
// left alone, since the implicit skybox result is always built from the current settings.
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

// Pins the aspect: window and viewport changes leave it alone until ResetAspect makes it implicit
// again.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
}

// Takes the aspect from the clamped pixel rectangle, so a half-width viewport on a 1920 by 1080
// target gives 960 / 1080, about 0.89. A rectangle of zero height gives 1 instead of a division by
// zero.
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
    // The camera list is sorted by depth, so a listed camera has to leave and re-enter to reach
    // its new place. An inactive or disabled camera only stores the value.
    if (GetGameObjectPtr() != nullptr && IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

// From here on moving the transform no longer changes the view, though GetPosition still reports
// the transform's position.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    // The cache still holds the explicit matrix, so it must be marked dirty or the getter would go
    // on returning it.
    m_DirtyWorldToCameraMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // A matrix with a custom near plane is not taken over for the skybox, which keeps the
    // projection it had. GetSkyboxProjectionMatrix rebuilds a plain frustum with a different near
    // plane and could not carry the slant over.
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

// The inverse of GetCameraRect with a zero origin: on an 800 by 600 target, pixels (400, 0, 400,
// 600) become (0.5, 0, 0.5, 1). An empty target gives an empty viewport, which IsValidToRender
// refuses.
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

// The aspect and its implicit flag are put back directly, not through SetAspect or ResetAspect, so
// the saved pair returns exactly. The projection depends on field of view and aspect, hence the
// marking.
void Camera::SetTemporarySettings(const CameraTemporarySettings& settings)
{
    m_RenderingPath = settings.renderingPath;
    m_FieldOfView = settings.fieldOfView;
    m_Aspect = settings.aspect;
    m_ImplicitAspect = settings.implicitAspect;
    MarkProjectionDirty();
}

void Camera::TransformChanged() { m_DirtyWorldToCameraMatrix = m_DirtyWorldToClipMatrix = true; }

// The transform looks along +Z and camera space along -Z, so a point 5 units ahead has local z 5
// and view z -5. Leaving out the scale keeps a scaled game object from distorting the view. The
// cache is written from a const method, so threads sharing the camera need the matrix built
// beforehand.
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

// Inverts on every call without caching, so code that needs the matrix repeatedly should hold on
// to the result. The full inverse is used because an explicit view matrix may be more than a
// rotation and translation.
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

// The orthographic size is half the view's height: size 5 with aspect 2 covers 20 by 10 units.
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
    // The clip matrix needs its own flag because an earlier GetProjectionMatrix or
    // GetWorldToCameraMatrix call may already have cleared theirs, leaving the product stale. The
    // other two tests count only for implicit matrices, whose dirty flags mean a rebuild is due.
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
        // Built straight from the settings with the requested near plane, so it is current
        // whatever the stored matrix holds.
        GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
        return;
    }
    // The stored matrix read as a frustum at the camera's near plane, rescaled to nearPlane.
    const Matrix4x4f& s = m_SkyboxProjectionMatrix;
    // For a frustum matrix, entry (0, 2) is (right + left) / (right - left), so a is the share of
    // the width lying right of the axis; e is the same for the height above it.
    const float a = (s.Get(0, 2) + 1.0f) * 0.5f;
    const float e = (s.Get(1, 2) + 1.0f) * 0.5f;
    // The frustum's full width at the near clip. With entry (0, 0) at 1, entry (0, 2) at 0 and
    // near 0.3, the width is 0.6 and the edges are -0.3 and 0.3; for nearPlane 0.6, d is 2 and
    // they become -0.6 and 0.6. The near clip cancels out of the product with d, so the stored
    // opening angle is kept, but it must not be zero.
    const float hx = 2.0f * m_NearClip / s.Get(0, 0);
    const float hy = 2.0f * m_NearClip / s.Get(1, 1);
    const float d = nearPlane / m_NearClip;
    out.SetPerspective((a - 1.0f) * hx * d, a * hx * d, e * hy * d, (e - 1.0f) * hy * d, nearPlane, m_FarClip);
}

// Reads the near distance out of an explicit matrix. Matrices with skew, off-centre or oblique
// terms are not analysed and give the near setting instead.
float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0 || m.Get(0, 2) != 0 || m.Get(1, 0) != 0 || m.Get(1, 2) != 0 || m.Get(2, 0) != 0 ||
        m.Get(2, 1) != 0)
        return m_NearClip;
    // The near clip plane is the fourth matrix row plus the third; dividing by its normal's length
    // gives a distance. For near 1 and far 3 the third row ends in -2, -3 and the fourth in -1, 0,
    // so the result is 3 / 3 = 1.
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
    // The far plane is the fourth row minus the third: the same matrix gives a normal of length 1
    // and an offset of 3, so far is 3.
    const Vector3f n(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(n);
}

// Clamps by edges, so a viewport hanging over the target loses its outer part instead of being
// shifted. On an 800 pixel wide target, x -0.25 with width 1 spans -200 to 600 and becomes 0 to
// 600. A viewport wholly outside gets size 0, never a negative one.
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
    // A viewport that only touches the target's edge covers no pixels and is refused as well.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    // An orthographic camera may have a negative size or near plane; only a size close to zero,
    // which would collapse the projection, is refused. Perspective also needs a near plane in
    // front of the eye.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1.0e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1.0e-6f;
}

// The point is returned whether or not the projection succeeded, so a caller that must tell the
// two apart has to pass ok.
Vector3f Camera::WorldToScreenPoint(const Vector3f& world, bool* ok) const
{
    Vector3f out;
    const bool success =
        CameraProject(world, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetScreenViewportRectInt(), out);
    if (ok != nullptr)
        *ok = success;
    return out;
}

// The z of the input is the depth at which to place the point. Failure is not reported here, which
// is why ScreenPointToRay calls CameraUnProject itself and checks it.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    Vector3f out;
    CameraUnProject(screen, GetCameraToWorldMatrix(), clipToWorld, GetScreenViewportRectInt(), out);
    return out;
}

// With a viewport at (400, 0) of 400 by 600 pixels, screen point (600, 300) becomes (0.5, 0.5),
// and z passes through. The viewport must not be empty, since its size is the divisor.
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
    // Returned when a point cannot be unprojected, so callers always get a usable ray: from the
    // camera's position along the world's +Z, not along the view.
    const Ray fallback(GetPosition(), Vector3f(0, 0, 1));
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const RectInt pixels = GetScreenViewportRectInt();
    Vector3f nearPoint;
    if (!CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip), cameraToWorld, clipToWorld, pixels, nearPoint))
        return fallback;
    // Orthographic rays are all parallel, so the view direction serves each pixel. It is the
    // negated Z axis because camera space looks down -Z.
    if (m_Orthographic)
        return Ray(nearPoint, Normalize(-cameraToWorld.GetAxisZ()));
    Vector3f farPoint;
    // A perspective ray fans out from the eye, so its direction comes from a second point on the
    // same pixel 1000 units deeper. The ray itself starts on the near plane, not at the camera.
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

// Unprojects x and y only; the depth is returned as given, so the z row of the inverse is not
// evaluated. The matrix data is column-major, hence the steps of four in the indices.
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
    // A w close to zero would blow up the division, so such a point falls back to the view axis at
    // the given depth.
    if (std::fabs(qw) > 1.0e-7f)
        return Vector3f(qx / qw, qy / qw, viewport.z);
    return Vector3f(0, 0, viewport.z);
}

// Measures the viewport's bottom edge at the far clip. At aspect 1, a 60 degree field of view and
// far 1000, that is 2 x 1000 x tan(30), about 1155 units.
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
        // Scale is copied as a local value but position and rotation as world values, so under
        // different parents the placement matches while the world scale may differ.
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
    // The cached matrices must travel with the dirty and implicit flags copied below: a clean flag
    // beside an old matrix would make the getters return this camera's former view.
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
    // The IDs record which texture each surface came from, with one extra entry for depth, so they
    // must be copied along with the surfaces they vouch for.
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

// The order and names of these calls are the stored layout, including the names with spaces.
// Renaming a field cuts it off from existing data unless a conversion is registered as in
// InitializeClass. The aspect, event mask and layer cull distances are run-time state and are not
// stored.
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
    // A single bool precedes a float, so the stream is padded here; the same happens after the two
    // bools further down.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask goes through a BitField wrapper. The same code serves reading and writing, so the
    // bits are copied back afterwards: a read delivers its value that way, and a write leaves the
    // mask unchanged.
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

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)
