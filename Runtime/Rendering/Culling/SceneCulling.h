#pragma once
// Scene culling: the records a camera fills before it renders and the pass that turns five
// lists of renderers into the visible set (CullScene).
//
// The five renderer lists, always in this order (RendererListKind): the static part of the
// renderer scene (the renderers baked into loaded occlusion data; empty without it), the
// dynamic part, the scene-wide intermediate renderers, the camera's own intermediate
// renderers and the terrain renderers. Each list is split into job ranges (at most 16, at most
// 2 x workers + 2, one more per 256 renderers; one without workers); a range keeps the nodes
// whose layer is in the culling mask, that are not holes or disabled, whose LOD level is active,
// whose bounds pass the culling planes and whose layer distance allows them; then the ranges
// are compacted in order. After the jobs, the global cull callbacks run with the five
// lists, the visible nodes are collected in list order, "OnWillRenderObject" is sent (with the
// renderer scene locked) and the visible nodes get their renderers' current transforms.
//
// What each renderer is tested against is in CullingParameters.h, the list nodes in SceneNode.h;
// the pass itself is in SceneCullingPass.cpp, one range's tests in RendererRangeCulling.cpp.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/Culling/CullingParameters.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"

struct ShadowCullData;

enum RendererListKind
{
    kStaticSceneRenderers = 0,
    kDynamicSceneRenderers,
    kSceneIntermediateRenderers,
    kCameraIntermediateRenderers,
    kTerrainRenderers,
    kRendererListCount
};

// Survivors of one list: indices into that list's node and bounds arrays.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t reservedSize = 0;
};

struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t rendererCount = 0;
};

// Active LOD masks and fades of one LOD group manager's groups, for one camera.
struct LODDataArray
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t count = 0;
};

// One visible renderer with its transform information as of the end of culling.
struct VisibleNode
{
    TransformInfo transform;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    bool receivedOffscreenLights = false;
};

typedef void CustomCullCallback(const SceneNode* nodes, const AABB* bounds, IndexList& list, void* userData);

struct SceneCullingParameters : CullingParameters
{
    RendererCullData renderers[kRendererListCount];
    const LODDataArray* lodDataArrays = nullptr;
    int32_t lodDataArrayCount = 0;
    bool isForwardPath = false;
    bool cullLights = false;
    int32_t renderingPath = -1;
    IndexList* visibleLists = nullptr;
    const void* occlusionData = nullptr; // occlusion data in use, or null (never without the module)
    const void* gateStates = nullptr;
    uint32_t extraCullingWord = 0;
    uint32_t cullOcclusionQueryFlags = 0;
    CustomCullCallback* customCullCallback = nullptr;
    void* customCullUserData = nullptr;
};

// One visible light that casts shadows into the view (made by light culling, see
// ActiveLight::shadowedLight): its shadow casters, one list per renderer list (indices into that
// list's nodes and bounds, in order), filled by culling jobs. The lists are final once job is
// waited on (CullScene does before it returns).
struct ShadowedLight
{
    int32_t activeLightIndex = -1;
    IndexList casters[kRendererListCount];
    JobGroupID job;
};

// Everything one camera's cull produces; lives for that camera's cull and render. The
// destructor waits for the jobs it still owns and frees the temporary storage.
class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Gives each of the five index lists room for its list's renderers (size stays 0); with
    // occlusion data (and the module) also the visibility that writes list 0.
    void InitSceneLists(const void* occlusionData, const RendererCullData* renderers);
    // Waits for the jobs still running.
    void SyncJobs();
    // Waits for the shadowed lights' caster culling.
    void SyncShadowCasterJobs();

    JobGroupID occlusionQueryJob;
    JobGroupID cullingJobs;
    JobGroupID collectJob;
    IndexList visibleLists[kRendererListCount];
    // Occlusion data present and requested; cleared when the query fails (frustum culling then).
    bool useOcclusionCulling = false;
    // The occlusion module's visibility that writes list 0 (null without occlusion data).
    void* occlusionVisibility = nullptr;
    dynamic_array<VisibleNode> visibleNodes;
    dynamic_array<BaseRenderer*> willRenderObjectRenderers;
    SceneCullingParameters sceneCullingParameters;
    dynamic_array<dynamic_array<uint8_t>> lodMaskStorage;
    dynamic_array<dynamic_array<float>> lodFadeStorage;
    dynamic_array<LODDataArray> lodDataArrays;
    dynamic_array<SceneNode> terrainNodes;
    dynamic_array<AABB> terrainBounds;
    int32_t replacementShaderID = 0; // instance ID of the replacement shader, 0 for none
    int32_t replacementTag = -1;
    bool isValid = false;

    // Lights (when the cull culls lights): the visible lights, their culling spheres, and each
    // visible node's lights (perObjectLights from perObjectLightOffsets[i] to [i + 1], valid
    // once perObjectLightsJob is waited on).
    ActiveLights activeLights;
    dynamic_array<LightCullSphere> lightCullingData;
    JobGroupID perObjectLightsJob;
    dynamic_array<PerObjectLight> perObjectLights;
    dynamic_array<int32_t> perObjectLightOffsets;
    ShadowCullData* shadowCullData = nullptr; // made by the camera's cull when it culls lights
    // The scene's light probes (from its lightmap settings, noted by the light culling): some can
    // be interpolated (cells), some exist at all.
    bool lightProbesTetrahedralized = false;
    bool lightProbesPresent = false;
    // The lights that cast shadows into the view, with their casters (ActiveLight::shadowedLight
    // points into this array, which does not grow once light culling has filled it).
    dynamic_array<ShadowedLight> shadowedLights;
};

// The culling pass (see the top of this file). The culling jobs run on the job queue's
// workers (on the calling thread without a queue); the pass returns with the lists, the visible
// nodes and the "OnWillRenderObject" renderers final.
void CullScene(SceneCullingParameters& parameters, CullResults& results);

// True when the node is in no LOD group (lodMask 0) or one of its LOD levels (low 8 bits of
// lodMask) is active for the camera in the group's LOD data; a group the data does not cover
// counts as active.
bool LODLevelActive(const SceneCullingParameters& parameters, const SceneNode& node);
// Keeps, in order, the indices whose node is in the culling mask, not a hole, not disabled and
// of an active LOD level. Returns the number kept (written to the front of the list).
int FilterVisibleByLayerAndLOD(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t* indices,
                               int count);
// Keeps, in order, the indices whose box passes the prepared planes.
int CullNodesAgainstPlanes(const CullingParameters& parameters, const AABB* bounds, int32_t* indices, int count);
// The three tests above in one pass over the nodes start .. start + count - 1 (what a culling
// job does with its range): writes the survivors' indices in order and returns their number.
int CullRendererRange(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, int start,
                      int count, int32_t* output);
// Keeps, in order, the indices their layer's cull distance allows.
int CullIndexListByLayerDistance(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                                 int32_t* indices, int count);
