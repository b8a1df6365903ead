// The camera's part in a frame, beside its data and matrices (Camera.cpp): its place in the
// render manager's camera lists, the cull of the scene from its view (the culling parameters, the
// renderer lists, the LOD data and the shadow view record), and the choices its render follows
// (rendering path, HDR, shadow distance, skybox).
#include "Runtime/Rendering/Camera/Camera.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"

// Registers a camera with the render manager and runs its culls, gathering what the scene cull
// reads into a CullResults. Cull and StandaloneCull only build parameters and hand them to
// CustomCull, which does the work: pre-cull callbacks, terrain patches, scene rebuild,
// PrepareSceneCullingParameters, the shadow record, then CullScene. The order matters, because the
// parameters hold raw pointers into the scene's arrays and into the results' own storage, which
// must be complete before they are taken. PrepareSceneCullingParameters in turn needs the view
// values from CalculateCullingParameters before PrepareLODCullingData can select levels of detail.
// CalculateRenderingPath reduces the wanted path to one that can run, and both the cull and the
// HDR choice follow its answer.
void Camera::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    manager.AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // The last position starts at the present one and the velocity at zero, so a camera that was
    // moved while out of the lists does not carry that jump in as motion.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    // Both sides are widened to a signed 64-bit type, so the comparison goes by value whatever
    // their own types. With one display, index 0 passes and index 1 disables the camera.
    if (int64_t(m_TargetDisplay) >= int64_t(manager.GetDisplayCount()))
        SetEnabled(false);
}

void Camera::RemoveFromManager() { GetRenderManager().RemoveCamera(this); }

void Camera::MainThreadCleanup()
{
    GetRenderManager().RemoveCamera(this);
    // The target's device surfaces go with the camera (the texture makes them again when it is
    // next used), and a camera destroyed while it renders gives its depth textures back.
    if (RenderTexture* target = m_TargetTexture.GetIfLoaded())
        target->Release();
    for (RenderTexture** depth : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        // The member is cleared right after the release, so nothing later in the cleanup can reach
        // a texture that has gone back to the pool.
        ReleaseTempRenderTexture(*depth);
        *depth = nullptr;
    }
    ReleaseShadowMaps();
    // The render loop goes with the camera: the command buffers at its events drop their
    // references.
    m_RenderLoop.reset();
    Super::MainThreadCleanup();
}

Kavri::Material* Camera::GetSkyboxMaterial() const { return GetCameraSkyboxMaterial(*this); }

// Takes a listed camera out and puts it in again, so the manager places it anew from its present
// state. A camera that is not listed is left alone, so this never adds one.
void Camera::ReAddToManager()
{
    RenderManager& manager = GetRenderManager();
    if (!manager.IsAdded(this))
        return;
    // Noted before the removal, since the camera is out of the lists for a moment; it is made
    // current again below if it was so before.
    const bool wasCurrent = manager.GetCurrentCamera() == this;
    manager.RemoveCamera(this);
    manager.AddCamera(this);
    if (wasCurrent)
        manager.SetCurrentCamera(this);
}

// Fills the results for one cull. Every early return comes before isValid is set, so a caller must
// look at that flag before using the lists. The results keep pointers into themselves and into the
// scene, so they must stay in place while those are in use.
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
    // Tested after the callbacks, so a script that disables the camera in its pre-cull message
    // stops this cull, unless the force flag is given.
    const bool active = GetGameObjectPtr() != nullptr && IsActive() && GetEnabled();
    if (!active && (parameters.cullingFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;

    m_IsCulling = true;
    // Terrains choose their patches for this camera before the scene is culled.
    // Their trees drawn as renderers of their own join the scene's nodes.
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    // A culling mask of 0 selects no layer, so the terrain work is skipped; the lists cleared
    // above then stay empty instead of holding the previous cull's nodes.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && GetCullingMask() != 0)
    {
        terrains->CullAllTerrains(*this, GetCullingMask());
        terrains->CollectTreeSceneNodes(*this, results);
    }
    if (RendererScene* scene = GetRendererScenePtr())
    {
        // Scene settings that loaded or went away since the last cull: rebuild the static part.
        scene->RebuildIfNeeded();
        // The rebuild and the bounds update must come before PrepareSceneCullingParameters, which
        // takes the addresses and counts of the scene's arrays.
        scene->RecalculateDirtyBounds();
    }
    PrepareSceneCullingParameters(parameters, CalculateRenderingPath(), results);
    // A replacement shader in the parameters wins over the camera's own, and its tag comes with
    // it; the two sources are never mixed. A tag of -1 means that no tag was given.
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
    // This flag was set from kCullFlagNeedsLighting by the preparation above, so the test cannot
    // move before it.
    if (results.sceneCullingParameters.cullLights)
    {
        // Allocated at the first lit cull and kept in the results, so a later cull with the same
        // results fills the same record again.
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

// The ordinary cull: lighting is always asked for, occlusion only if the camera has it switched
// on. Without the force flag, an inactive or disabled camera gets no results.
void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = kCullFlagNeedsLighting | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    CustomCull(parameters, results);
}

// Culls even when the camera is inactive or disabled. A shader ID of 0 leaves the parameters
// without a replacement, the tag is then ignored, and CustomCull falls back to the camera's own
// replacement.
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

// Builds the input of CullScene in the results. It expects parameters.camera to be set, and takes
// the view and the camera's intermediate renderers from that camera. The terrain lists must
// already be filled, because their data pointers are stored here and would dangle if the arrays
// grew later.
void Camera::PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath,
                                           CullResults& results)
{
    SceneCullingParameters& scene = results.sceneCullingParameters;
    // The scene's occlusion data, only for a cull that asks for occlusion culling.
    RendererScene* rendererScene = GetRendererScenePtr();
    const void* occlusionData = nullptr;
    // The data stays null unless the cull asks for occlusion, a scene exists and the occlusion
    // module is present.
    if ((parameters.cullingFlags & kCullFlagOcclusionCull) != 0 && rendererScene != nullptr && GetIUmbra() != nullptr)
        occlusionData = rendererScene->GetOcclusionData();
    RendererCullData* renderers = scene.renderers;
    // Each list is reset first, so without a scene the static, dynamic and scene intermediate
    // lists are empty rather than left from an earlier cull.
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
    // Writes the planes, the mask and the LOD view values. It must run before
    // PrepareLODCullingData below, which reads the projection type, size, field of view and LOD
    // position from the same structure.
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

// Fills the parameters for the camera's own view. With an implicit view matrix, the near and far
// planes are rebuilt from the camera's axis and clip distances instead of being read from the
// projection; the side planes come from the matrix in both cases.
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
        Vector3f v = cameraToWorld.GetAxisZ();
        const float length = Magnitude(v);
        // An axis of almost no length becomes the zero vector, which avoids a division by zero.
        v = length > 1.0e-5f ? v * (1.0f / length) : Vector3f(0, 0, 0);
        const Vector3f position = cameraToWorld.GetPosition();
        const Vector3f forward = -v;
        // The Z axis v points backwards, so the near normal is -v and the far normal is v. For a
        // camera at z = 5 looking down -Z with a far clip of 100, base is -5 and the far distance
        // is 95, which puts the plane at z = -95.
        planes[kPlaneFrustumNear].Set(forward, Dot(v, position) - m_NearClip);
        planes[kPlaneFrustumFar].Set(v, -Dot(v, position) + m_FarClip);
        base = -Dot(v, position);
    }
    else
    {
        // Taking the far clip back out of the extracted plane gives the same kind of base as the
        // other branch: the far distance for a clip of zero, to which a layer's distance can be
        // added.
        base = planes[kPlaneFrustumFar].distance - m_FarClip;
    }
    // Must come before the layer settings below, since it sets layerCullMode to kLayerCullNone and
    // would undo them.
    CalculateCustomCullingParameters(parameters, planes, kPlaneFrustumNum);
    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied as they stand, with no base added and zeros kept.
        std::memcpy(parameters.layerCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(parameters.layerCullDistances, base);
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// Fills the parameters for planes chosen by the caller, with per-layer distances off. The LOD
// values still come from this camera, so levels of detail follow its view and not the planes.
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

// Extracts the planes of a given matrix and returns the base that CalculateFarCullDistances adds
// to each layer's distance. An explicit view matrix keeps the extracted near and far planes unless
// forceViewAxis asks for the camera's axis; then the far plane uses farDistance, but the near
// plane still uses the camera's own near clip.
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
    Vector3f v = cameraToWorld.GetAxisZ();
    const float length = Magnitude(v);
    v = length > 1.0e-5f ? v * (1.0f / length) : Vector3f(0, 0, 0);
    const Vector3f position = cameraToWorld.GetPosition();
    planes[kPlaneFrustumNear].Set(-v, Dot(v, position) - m_NearClip);
    planes[kPlaneFrustumFar].Set(v, -Dot(v, position) + farDistance);
    farPlaneBase = -Dot(v, position);
}

// Turns layer distances into far plane distances; a layer set to 0 uses the far clip. With a base
// of -5 and a far clip of 1000, a layer at 0 gets 995 and one at 50 gets 45.
void Camera::CalculateFarCullDistances(float* out, float farPlaneBase) const
{
    for (int i = 0; i < kLayerCount; ++i)
        out[i] = (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip) + farPlaneBase;
}

// Shadows never reach past the far clip: a quality setting of 150 with a far clip of 100 gives
// 100. Without quality settings, the far clip itself is the answer.
float Camera::CalculateShadowDistance() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float shadowDistance = quality != nullptr ? quality->GetShadowDistance() : m_FarClip;
    return std::min(shadowDistance, m_FarClip);
}

void Camera::PrepareLODCullingData(CullResults& results, bool skipTerrainManagers)
{
    // The LOD group managers hand in their groups' active masks and fades, indexed by manager
    // ID: the global manager (ID 0) holds the LOD group components' records, the others a
    // terrain's trees with levels of detail. An ID without a manager gets empty data (its nodes,
    // if any, are not selected against).
    results.lodMaskStorage.clear();
    results.lodFadeStorage.clear();
    results.lodDataArrays.clear();
    const SceneCullingParameters& p = results.sceneCullingParameters;
    // Skipping the terrain managers leaves ID 0 alone; the minimum keeps the count at 0 when there
    // are no IDs at all.
    const int managers = skipTerrainManagers ? std::min(GetLODGroupManagerIDCount(), 1) : GetLODGroupManagerIDCount();
    for (int id = 0; id < managers; ++id)
    {
        // An entry is added even for an ID without a manager, so that the position in the storage
        // stays equal to the manager ID.
        results.lodMaskStorage.push_back(dynamic_array<uint8_t>(kMemTempAlloc));
        results.lodFadeStorage.push_back(dynamic_array<float>(kMemTempAlloc));
        if (const LODGroupManager* manager = GetLODGroupManagerByID(id))
        {
            const size_t count = size_t(manager->GetLODGroupCount());
            results.lodMaskStorage.back().resize_uninitialized(count);
            results.lodFadeStorage.back().resize_uninitialized(count);
            manager->CalculateLODMasks(p.isOrthographic, p.orthoSize, p.fieldOfView, p.lodPosition,
                                       results.lodMaskStorage.back().data(), results.lodFadeStorage.back().data());
        }
    }
    // The storage has stopped growing: its buffers stay where they are from here on.
    for (size_t id = 0; id < results.lodMaskStorage.size(); ++id)
    {
        // Pointers are taken only in this second loop, because growing the outer arrays in the
        // first could move the entries. They hold until the storage is next cleared or resized.
        LODDataArray data;
        data.masks = results.lodMaskStorage[id].data();
        data.fades = results.lodFadeStorage[id].data();
        data.count = int32_t(results.lodMaskStorage[id].size());
        results.lodDataArrays.push_back(data);
    }
    results.sceneCullingParameters.lodDataArrays = results.lodDataArrays.data();
    results.sceneCullingParameters.lodDataArrayCount = int(results.lodDataArrays.size());
}

// A negative path on the camera defers to the player settings, or to 1 (forward) if there are
// none. Paths 2 and 3 need device support, a perspective camera, enabled render textures and a
// projection that is not oblique; otherwise the result is 1. Other values pass through unchanged.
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
    // A nonzero value in either place makes clip depth depend on view X or Y, as with a near plane
    // tilted to a custom clip plane.
    const bool oblique = projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    if (!supported || m_Orthographic || !RenderTexture::IsEnabled() || oblique)
        return 1;
    return path;
}

// Tells whether this camera really renders in HDR: it must ask for it, and the device, the format,
// the antialiasing and the path must all allow it.
bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    // The range tests come first because the format indexes the support table.
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return false;
    const int path = CalculateRenderingPath();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    // Antialiasing rules out HDR except on paths 2 and 3: a setting of 4 on path 1 gives false,
    // while on path 2 it has no effect here.
    if (antiAliasing != 0 && path != 2 && path != 3)
        return false;
    return path != 3 || caps.hasMixedBitDepthMRTs;
}

// Reports what stands in the way of HDR. The conditions are tested separately, so one call can log
// several warnings, and m_HDR is not read, so they appear whether or not the camera asks for HDR.
void Camera::DisplayHDRWarnings() const
{
    if (!IsGfxDevice())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // This is the path after any fallback, so a camera set to path 3 that falls back to 1 gets the
    // forward warning and not the one about mixed bit depths.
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
