#pragma once
// Camera (class 20, final, a Behaviour): a viewpoint. It owns the projection (perspective or
// orthographic, from its settings or set explicitly), the world-to-camera matrix (from its
// transform or set explicitly), the viewport inside its target, the clear settings, the layer
// masks and per-layer cull distances, the target texture and the rendering path.
//
// Matrices are cached behind dirty flags: setters only mark them, getters rebuild what is
// dirty. Camera space looks down -Z: the implicit world-to-camera matrix is
// scale(1, 1, -1) x the transform's world-to-local matrix without scale; world-to-clip is
// projection x world-to-camera. Screen coordinates are pixels of the camera rectangle with a
// bottom-left origin; viewport coordinates are 0..1 over that rectangle; z is the distance
// along the view direction.
//
// Enabled and active cameras are in the render manager's camera list, sorted by depth.
// Culling (CustomCull and its shorthands) fills a CullResults for the scene culling pass. The
// render loops above render a camera from its cull (RenderCamera, StandaloneRender,
// Runtime/RenderLoops); the camera keeps the state of its current render for them.
//
// Camera.cpp defines the settings, the stored layout, the matrices, rectangles and conversions;
// CameraCulling.cpp the camera's place in the camera lists, its cull and the choices its render
// follows; CameraTargetBuffers.cpp its targets; CameraStereo.cpp the stereo eyes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Culling/CullingParameters.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Textures/RenderTexture.h"

class ShadowMapCache;
class Camera;
class CullResults;
class RenderLoop;
class Transform;
namespace Kavri
{
class Material;
}

// Render flags of a camera's render (RenderCamera, Runtime/RenderLoops).
enum CameraRenderFlags
{
    kRenderFlagStandalone = 0x01,
    kRenderFlagSetTargetAndViewport = 0x02,
    kRenderFlagPrepareImageFilters = 0x04,
    kRenderFlagKeepRenderState = 0x08,
    kRenderFlagTargetAfterOpaqueTexture = 0x10,
    kRenderFlagExplicitShaderReplace = 0x20,
    kRenderFlagKeepIntermediateRenderers = 0x40
};

// Bits of the camera's depth texture mode: which textures its render makes before the loop.
enum DepthTextureModeFlags
{
    kDepthTextureModeDepth = 1,
    kDepthTextureModeDepthNormals = 2
};

// The points of a camera's render where its event callbacks run, in pairs around each stage.
enum CameraEventType
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventCount = 21
};

typedef void CameraEventCallback(Camera& camera, int event, void* userData);

// Culling flags of CameraCullingParameters.
enum CullingFlags
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4
};

struct CameraCullingParameters
{
    Camera* camera = nullptr;
    int32_t replacementShaderID = 0; // instance ID, 0 for none
    int32_t replacementTag = -1;
    uint32_t cullingFlags = 0;
    uint32_t extraCullingWord = 0;
    uint32_t cullOcclusionQueryFlags = 0;
};

// What a stereo camera's two eyes are built from: the camera's position and right axis (the
// first column of its world-to-camera matrix), the eye separation, the convergence distance, the
// clip planes, the vertical field of view (degrees) and the aspect.
struct StereoProjectionParams
{
    Vector3f position;
    Vector3f right;
    float separation;
    float convergence;
    float nearPlane;
    float farPlane;
    float fieldOfView;
    float aspect;
};

// Fields a caller may swap out around a render and put back.
struct CameraTemporarySettings
{
    int32_t renderingPath;
    float fieldOfView;
    float aspect;
    bool implicitAspect;
};

class Camera : public Behaviour
{
    REGISTER_SEALED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Camera)

public:
    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    // Registers the transform-changed handler, the old field name "is ortho graphic" and the
    // keywords a camera's render sets, so their indices are fixed before any script or shader
    // makes keywords of its own.
    static void InitializeClass();
    // Those keywords: "SOFTPARTICLES_ON", "KAVRI_HDR_ON" and "KAVRI_COLORSPACE_GAMMA" (-1 before
    // the class is initialised).
    static int GetSoftParticlesKeyword();
    static int GetHDRKeyword();
    static int GetGammaColorSpaceKeyword();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Leaves the camera list, wherever the camera still is in it.
    void MainThreadCleanup() override;

    // --- Plain accessors ---
    float GetFov() const { return m_FieldOfView; }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    float GetAspect() const { return m_Aspect; }
    float GetDepth() const { return m_Depth; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float* distances);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float convergence) { m_StereoConvergence = convergence; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    bool IsCurrentlyRendering() const { return m_IsRendering; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    Vector3f GetPosition() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    int32_t GetReplacementShaderID() const { return m_ReplacementShaderID; }
    void SetReplacementShader(int32_t shaderInstanceID, const std::string& tag);

    // --- Setters that mark matrices dirty ---
    void SetFov(float fov);
    void SetNear(float nearPlane);
    void SetFar(float farPlane);
    void SetOrthographicSize(float size);
    void SetOrthographic(bool orthographic);
    void SetAspect(float aspect);
    void ResetAspect();
    void WindowSizeHasChanged();
    void SetDepth(float depth);
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetScreenViewportRect(const Rectf& pixels);
    void GetTemporarySettings(CameraTemporarySettings& settings) const;
    void SetTemporarySettings(const CameraTemporarySettings& settings);
    // Marks the world-to-camera and world-to-clip matrices dirty ("OnTransformChanged").
    void TransformChanged();

    // --- Target ---
    RenderTexture* GetTargetTexture() const { return m_TargetTexture.GetIfLoaded(); }
    // Stores the texture (null: the screen) and moves the camera to the matching camera list.
    void SetTargetTexture(RenderTexture* texture);
    // Colour surfaces (1 to 8) and a depth surface to render into instead of a target texture;
    // originatingRT is the render texture they come from (null: the screen's surfaces).
    void SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                          RenderTexture* originatingRT);
    // The script's form (a buffer whose render texture resolves to nothing is the screen's; a null
    // surface stands for the back buffer's): every buffer from the screen or every one from render
    // textures, all of one size, none kept from before its texture was released; anything else is
    // refused with an error and changes nothing, as is a count outside 1 to 8.
    void SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth);
    // The surfaces set by SetTargetBuffers while every one still belongs to its live render
    // texture; false for the screen, a target texture, or surfaces whose texture was destroyed or
    // recreated since (the camera then renders to the screen rather than to freed surfaces).
    bool GetTargetBufferSurfaces(int& count, RenderSurfaceHandle* colors, RenderSurfaceHandle& depth) const;
    RenderTexture* GetTargetBuffersOriginatingRT() const { return m_TargetBuffersOriginatingRT.GetIfLoaded(); }
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer() const { return m_TargetColorBuffers[0]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    bool HasOffscreenTarget() const
    {
        return GetTargetTexture() != nullptr || GetTargetBuffersOriginatingRT() != nullptr;
    }

    // --- Stereo ---
    // A camera renders both eyes when the screen is stereoscopic and it has no target texture.
    bool GetStereoEnabled() const;
    StereoProjectionParams GetStereoProjectionParams() const;
    // One eye's matrices from the camera's (eyeSign -1 for the first eye, +1 for the second): the
    // view moved sideways by half the separation, the projection's frustum sheared so that both
    // eyes' images meet at the convergence distance.
    static void BuildMatricesForStereo(const StereoProjectionParams& params, float eyeSign, Matrix4x4f& worldToCamera,
                                       Matrix4x4f& projection);

    // --- Matrices and rectangles ---
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void GetClipToWorldMatrix(Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    void GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // The target's rectangle: the texture's size, else the window rectangle (x and y forced
    // to 0 with zeroOrigin).
    Rectf GetCameraTargetRect(bool zeroOrigin) const;
    // The viewport inside the target, clamped into it.
    Rectf GetCameraRect(bool zeroOrigin) const;
    // What a render of the camera covers: the whole of an intermediate texture it draws into
    // (one that is not its target texture), else its pixel rectangle.
    Rectf GetRenderRectangle() const;
    Rectf GetScreenViewportRect() const { return GetCameraRect(true); }
    Rectf GetPhysicalViewportRect() const { return GetCameraRect(false); }
    RectInt GetScreenViewportRectInt() const;
    bool IsValidToRender() const;

    // --- Conversions ---
    Vector3f WorldToScreenPoint(const Vector3f& world, bool* ok = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    Vector3f WorldToViewportPoint(const Vector3f& world) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ViewportToScreenPoint(const Vector3f& viewport) const;
    Ray ScreenPointToRay(const Vector2f& screen) const;
    Ray ViewportPointToRay(const Vector2f& viewport) const;
    Vector3f ViewportToCameraPoint(const Vector3f& viewport) const;
    float CalculateFarPlaneWorldSpaceLength() const;
    float CalculateNearPlaneWorldSpaceLength() const;

    // Copies the other camera's transform placement, layer and settings (not its HDR request,
    // skybox projection or intermediate renderers).
    void CopyFrom(const Camera& other);

    // --- State of the camera's current render ---
    // The render loops render a camera (Runtime/RenderLoops); what a render reads and leaves
    // behind stays here with the camera.
    // Set while a render of this camera runs (a second render is refused meanwhile).
    void SetCurrentlyRendering(bool rendering) { m_IsRendering = rendering; }
    // At the start of a render: the velocity since the previous render (when a time manager gives
    // the frame time) and the position the next one measures from.
    void UpdateVelocity();
    void SetUsingHDR(bool usingHDR) { m_UsingHDR = usingHDR; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    // The target of an off-loop render for its length, without moving the camera between the
    // camera lists or touching its aspect; returns the previous one for the caller to put back.
    PPtr<RenderTexture> SwapTargetTextureForRender(PPtr<RenderTexture> texture);
    Kavri::Material* GetSkyboxMaterial() const;
    // Callbacks run at a camera event, in the order added (what command buffers attach to).
    struct EventCallback
    {
        int event;
        CameraEventCallback* callback;
        void* userData;
    };
    void AddEventCallback(int event, CameraEventCallback* callback, void* userData);
    void RemoveEventCallbacks(int event);
    const std::vector<EventCallback>& GetEventCallbacks() const { return m_EventCallbacks; }
    // The depth and depth-normals textures the depth texture mode asks for, made before the loop
    // and kept until the render ends ("_CameraDepthTexture", "_CameraDepthNormalsTexture").
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    void SetDepthTexture(RenderTexture* texture) { m_DepthTexture = texture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void SetDepthNormalsTexture(RenderTexture* texture) { m_DepthNormalsTexture = texture; }
    // The texture the camera draws into during this render (an image filter's intermediate
    // texture, its target texture, or null for the screen).
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // The render loops' state of this camera (its object lists, image filters and the command
    // buffers at its events): made by the render loops on first use, opaque here, dropped when
    // the camera goes away (which gives the command buffers' references back).
    RenderLoop* GetRenderLoopPtr() const { return m_RenderLoop.get(); }
    void SetRenderLoop(std::shared_ptr<RenderLoop> loop) { m_RenderLoop = std::move(loop); }

    // --- Culling ---
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // The shadow maps rendered so far in the current render (emptied after each render).
    ShadowMapCache& GetShadowMapCache();
    // Gives the current render's shadow maps back to the temporary pool.
    void ReleaseShadowMaps();
    void ClearIntermediateRenderers(size_t from = 0) { m_IntermediateRenderers.Clear(from); }
    // A cull of this camera while one already runs is refused with "Recursive culling with the
    // same camera is not possible.".
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    // Flags 4 (6 with occlusion culling).
    void Cull(CullResults& results);
    // Flags 5 (7 with occlusion culling); the replacement shader with the tag's ID.
    void StandaloneCull(int32_t replacementShaderID, const std::string& tag, CullResults& results);
    static void PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath,
                                              CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters) const;
    void CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int count) const;
    void CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& matrix, float farDistance, float& farPlaneBase,
                                bool forceViewAxis) const;
    void CalculateFarCullDistances(float* out, float farPlaneBase) const;
    // The smaller of the current quality level's shadow distance and the far clip.
    float CalculateShadowDistance() const;
    static void PrepareLODCullingData(CullResults& results, bool skipTerrainManagers);
    // The rendering path in effect: the camera's, the player's for -1; the two deferred paths
    // fall back to forward (1) where the device cannot run them, for orthographic or oblique
    // projections and without render textures.
    int CalculateRenderingPath() const;
    // Whether the camera renders into HDR targets: it asks for HDR, the device has its default
    // HDR format, anti-aliasing is off or the path deferred, and the G-buffer path has mixed
    // bit-depth targets.
    bool CalculateUsingHDR() const;
    // Why an HDR camera will render without HDR buffers (each a warning naming the camera): the
    // quality level's anti-aliasing on the forward path, no HDR render-texture format, the
    // G-buffer path without mixed bit-depth targets. Issued when the camera loads.
    void DisplayHDRWarnings() const;

private:
    Transform* GetTransformPtr() const;
    void MarkProjectionDirty();
    // Removes and re-adds the camera to the render manager when it is there.
    void ReAddToManager();
    // The one store of SetTargetTexture and SetTargetBuffers (texture null for surfaces).
    void SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                                 RenderSurfaceHandle depth, RenderTexture* originatingRT,
                                 const int32_t* bufferTextureIDs);

    // Serialized settings.
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    uint32_t m_CullingMask;
    int32_t m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    uint32_t m_TargetDisplay;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    // Run-time state.
    uint32_t m_EventMask;
    float m_Aspect;
    bool m_ImplicitAspect;
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_SkyboxProjectionMatrix;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    mutable bool m_DirtySkyboxProjectionMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitSkyboxProjectionMatrix;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_LayerCullDistances[kLayerCount];
    bool m_LayerCullSpherical;
    int32_t m_SortMode;
    uint32_t m_DepthTextureMode;
    bool m_ClearStencilAfterLightingPass;
    bool m_UsingHDR;
    bool m_IsRendering;
    bool m_IsCulling;
    int32_t m_ReplacementShaderID;
    std::string m_ReplacementTag;
    IntermediateRenderers m_IntermediateRenderers;
    ShadowMapCache* m_ShadowMapCache = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    // Surfaces rendered to without a target texture; empty handles stand for the back buffer's.
    static constexpr int kMaxTargetColorBuffers = 8;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetColorBuffers];
    int m_TargetColorBufferCount = 1;
    RenderSurfaceHandle m_TargetDepthBuffer;
    PPtr<RenderTexture> m_TargetBuffersOriginatingRT;
    // The render texture each stored surface came from (colours, then depth), checked before the
    // surfaces are used.
    int32_t m_TargetBufferTextureIDs[kMaxTargetColorBuffers + 1] = {};
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    std::shared_ptr<RenderLoop> m_RenderLoop;
    std::vector<EventCallback> m_EventCallbacks;
};

// Fills the class-table rows of the rendering library's classes (the camera, the settings, the
// skybox, projector, reflection probe, flares, halos and occlusion classes); called before the
// classes are registered.
void RegisterRenderingCoreClasses();
