/*
 * Keeps the list of enabled terrains and runs, for one camera at a time, the pass that chooses and
 * queues their patches, trees and details. The first step of CullAllTerrains fills
 * m_CulledTerrains; the later steps and CollectTreeSceneNodes work from that list, which stays as
 * it is until the next pass or until a terrain is removed. The renderers themselves are kept per
 * camera by the terrains. Apart from the pass, a material and a mesh per terrain are made for
 * realtime GI and cached by instance ID. SetupTerrainModule publishes the one manager and
 * registers the lightmap shift, and CleanupTerrainModule undoes both.
 */
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainLightmapShift.h"
#include <algorithm>
#include <limits>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainGI.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
bool DrawsTrees(const Terrain& terrain)
{
    // Both the editor render flag and the terrain's own setting must allow trees; either one alone
    // turns them off.
    return (terrain.GetEditorRenderFlags() & kTerrainDrawTrees) != 0 && terrain.GetDrawTreesAndFoliage();
}

bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.GetEditorRenderFlags() & kTerrainDrawHeightmap) != 0 && terrain.GetDrawHeightmap();
}

// Returns null for ID 0, for an ID whose terrain no longer resolves, and for a terrain that has no
// renderer for this camera, so callers can pass the result on as "no neighbour".
TerrainRenderer* NeighborRenderer(int terrainID, const Camera& camera)
{
    Terrain* neighbor = terrainID != 0 ? PPtr<Terrain>(terrainID) : nullptr;
    return neighbor != nullptr ? neighbor->GetTerrainRendererForCamera(camera) : nullptr;
}
} // namespace

bool TerrainManager::SampleTerrainHeight(const Object* object, const Vector3f& terrainPosition,
                                         const Vector3f& worldPosition, float& height)
{
    // The caller hands over a plain Object, so its class is checked before the static cast; null
    // or another class fails.
    if (object == nullptr || !object->IsDerivedFrom(ClassID(TerrainData)))
        return false;
    const TerrainData* data = static_cast<const TerrainData*>(object);
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    float sampled;
    // The world position becomes a fraction of the terrain's size: with the terrain at x = 100 and
    // a size of 500, a world x of 225 samples at 0.25. Terrain rotation and scale play no part.
    if (!heightmap.SampleHeight((worldPosition.x - terrainPosition.x) * (1.0f / size.x),
                                (worldPosition.z - terrainPosition.z) * (1.0f / size.z), sampled))
        return false;
    // The sampled height is relative to the terrain's base, so its y is added. The output is
    // written only on success.
    height = sampled + terrainPosition.y;
    return true;
}

void TerrainManager::AddTerrain(Terrain& terrain)
{
    // Adding a terrain twice keeps one entry, so it is culled and queued once per pass and one
    // removal is enough.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(&terrain);
}

void TerrainManager::RemoveTerrain(Terrain& terrain)
{
    const auto at = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain);
    if (at != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(at);
    // A terrain disabled between two passes must not stay reachable through the last pass.
    std::erase(m_CulledTerrains, &terrain);
}

Terrain* TerrainManager::GetActiveTerrain() const
{
    // The front entry is the terrain that was added earliest among those still enabled.
    return m_ActiveTerrains.empty() ? nullptr : m_ActiveTerrains.front();
}

AABB TerrainManager::GetTerrainBounds(const Terrain& terrain) const { return terrain.GetWorldBounds(); }

namespace
{
// Hidden and not saved, as the terrain's other run-time objects.
constexpr int kTerrainGIHideFlags = 61;
constexpr const char* kTerrainGIShaderName = "Kavri/Diffuse";
} // namespace

TerrainManager::~TerrainManager()
{
    // The manager made these materials and meshes itself, so it destroys the ones still recorded
    // when it goes.
    for (auto& entry : m_GIRecords)
        DestroyGIRecord(entry.second);
}

void TerrainManager::DestroyGIRecord(GIRecord& record)
{
    // Objects are held by ID, so one that was already destroyed elsewhere resolves to null and is
    // skipped. The record is then emptied, which keeps a second call from doing anything.
    for (const int id : {record.materialID, record.meshID})
        if (Object* object = id != 0 ? Object::IDToPointer(id) : nullptr)
            DestroySingleObject(object);
    record = GIRecord();
}

// Every lookup first walks all records and drops those whose terrain is gone, because terrains do
// not report their destruction here. A terrain asked for the first time gets an empty record with
// both IDs 0.
TerrainManager::GIRecord& TerrainManager::GetGIRecord(const Terrain& terrain)
{
    for (auto it = m_GIRecords.begin(); it != m_GIRecords.end();)
        if (Object::IDToPointer(it->first) == nullptr)
        {
            DestroyGIRecord(it->second);
            // erase returns the following entry, so the iterator advances by itself only in the
            // other branch.
            it = m_GIRecords.erase(it);
        }
        else
            ++it;
    return m_GIRecords[terrain.GetInstanceID()];
}

// Reuses the recorded material or makes one, then brings it up to date on every call. Null comes
// back for an object that is not a terrain, for a terrain without data, and when neither the
// shader nor the default material can be found.
Kavri::Material* TerrainManager::GetTerrainGIMaterial(const Object& object)
{
    const auto* terrainPointer = dynamic_cast<const Terrain*>(&object);
    TerrainData* data = terrainPointer != nullptr ? terrainPointer->GetTerrainData() : nullptr;
    if (data == nullptr)
        return nullptr;
    const Terrain& terrain = *terrainPointer;
    if (data == nullptr)
        return nullptr;
    GIRecord& record = GetGIRecord(terrain);
    // A recorded material that was destroyed in the meantime resolves to null and is made again
    // below, with its new ID replacing the old one.
    auto* material =
        record.materialID != 0 ? dynamic_cast<Kavri::Material*>(Object::IDToPointer(record.materialID)) : nullptr;
    if (material == nullptr)
    {
        // The built-in diffuse shader has the meta pass realtime GI draws; without it, a copy of
        // the default diffuse material.
        if (Shader* diffuse = FindShaderByName(kTerrainGIShaderName))
            material = Kavri::Material::CreateMaterial(*diffuse, kTerrainGIHideFlags);
        else if (Kavri::Material* fallback = Kavri::Material::GetDefaultDiffuseMaterial())
            material = Kavri::Material::CreateMaterial(*fallback, kTerrainGIHideFlags);
        else
            return nullptr;
        material->SetName("Terrain GI");
        record.materialID = material->GetInstanceID();
    }
    UpdateTerrainGIMaterial(*data, *material);
    return material;
}

// Rebuilds the cached mesh only when the terrain's sampled heights or grid differ from those it
// was built from. The heights are sampled on every call to find out, so even an unchanged terrain
// costs that sampling and a comparison.
Mesh* TerrainManager::GetTerrainGIMesh(const Object& object)
{
    const auto* terrainPointer = dynamic_cast<const Terrain*>(&object);
    const TerrainData* data = terrainPointer != nullptr ? terrainPointer->GetTerrainData() : nullptr;
    if (data == nullptr)
        return nullptr;
    const Terrain& terrain = *terrainPointer;
    if (data == nullptr)
        return nullptr;
    GIRecord& record = GetGIRecord(terrain);
    Mesh* mesh = record.meshID != 0 ? dynamic_cast<Mesh*>(Object::IDToPointer(record.meshID)) : nullptr;
    const Heightmap& heightmap = data->GetHeightmap();
    std::vector<float> heights = TerrainGIMeshHeights(*data);
    // Equal heights are not enough: a flat terrain gives the same samples after its scale changes,
    // yet its vertices would lie elsewhere. Width, height and scale are therefore compared as
    // well.
    if (mesh != nullptr && heights == record.meshHeights && heightmap.GetWidth() == record.meshWidth &&
        heightmap.GetHeight() == record.meshHeight && heightmap.GetScale() == record.meshScale)
        return mesh;
    if (mesh == nullptr)
    {
        mesh = dynamic_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject));
        if (mesh == nullptr)
            return nullptr;
        mesh->Reset();
        mesh->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        mesh->SetHideFlags(kTerrainGIHideFlags);
        mesh->SetName("Terrain GI");
        record.meshID = mesh->GetInstanceID();
    }
    // An outdated mesh is refilled in place, so its instance ID, and pointers callers hold to it,
    // stay the same.
    BuildTerrainGIMesh(*data, *mesh);
    // The record is updated together with the mesh, since the next call judges by it whether the
    // mesh is still current. The heights are moved, so the local vector must not be read after
    // this.
    record.meshHeights = std::move(heights);
    record.meshWidth = heightmap.GetWidth();
    record.meshHeight = heightmap.GetHeight();
    record.meshScale = heightmap.GetScale();
    return mesh;
}

// Returns false and leaves scaleOffset untouched when the object is not a terrain.
bool TerrainManager::GetTerrainRealtimeLightmapST(const Object& object, Vector4f& scaleOffset) const
{
    const auto* terrain = dynamic_cast<const Terrain*>(&object);
    if (terrain == nullptr)
        return false;
    scaleOffset = terrain->GetRealtimeLightmapST();
    return true;
}

bool TerrainManager::GetTerrainGIBounds(const Object& object, AABB& bounds) const
{
    const auto* terrain = dynamic_cast<const Terrain*>(&object);
    if (terrain == nullptr)
        return false;
    bounds = GetTerrainBounds(*terrain);
    return true;
}

// The culling mask matters only to the first step; the others take whatever terrains it put in the
// list.
void TerrainManager::CullAllTerrains(Camera& camera, uint32_t cullingMask)
{
    ChooseLevelsOfDetail(camera, cullingMask);
    LinkNeighbors(camera);
    EnforceNeighborConstraints(camera);
    QueuePatches(camera);
    QueueTrees(camera);
    QueueDetails(camera);
}

void TerrainManager::ChooseLevelsOfDetail(Camera& camera, uint32_t cullingMask)
{
    m_CulledTerrains.clear();
    for (Terrain* terrain : m_ActiveTerrains)
    {
        if ((terrain->GetGameObject().GetLayerMask() & cullingMask) == 0)
            continue;
        // The terrain is listed before the renderer and heightmap tests below, so one whose
        // heightmap is not drawn still reaches the tree and detail steps.
        m_CulledTerrains.push_back(terrain);
        terrain->FollowTransformPosition();
        terrain->CollectUnusedRenderers();
        terrain->ApplyDelayedChanges();
        // The base map is recalculated before the splat materials are updated, and both happen
        // before QueuePatches reads those materials.
        if (TerrainData* data = terrain->GetTerrainData())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (SplatMaterials* materials = terrain->GetSplatMaterials())
            materials->Update();
        Terrain::CameraRenderers* record = terrain->GetCameraRenderers(camera);
        if (record == nullptr || !DrawsHeightmap(*terrain))
            continue;
        // With only the heightmap drawn, every patch is near: the base map is never used.
        const float baseMapDistance = terrain->GetEditorRenderFlags() == kTerrainDrawHeightmap
                                          ? std::numeric_limits<float>::max()
                                          : terrain->GetBasemapDistance();
        // The flags were compared whole, not masked: heightmap plus trees, for example, uses the
        // terrain's own base map distance again.
        record->terrainRenderer->ComputeLevelOfDetail(camera, terrain->GetHeightmapMaximumLOD(),
                                                      terrain->GetHeightmapPixelError(), baseMapDistance);
    }
}

void TerrainManager::LinkNeighbors(Camera& camera)
{
    for (Terrain* terrain : m_CulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererForCamera(camera);
        if (renderer == nullptr || !DrawsHeightmap(*terrain))
            continue;
        // The four IDs are in the order left, top, right, bottom that SetNeighborRenderers
        // expects. A neighbour is found by ID, not through the culled list, and a missing one is
        // passed as null, which clears a link left from an earlier pass.
        const int* neighbors = terrain->GetNeighborIDs();
        renderer->SetNeighborRenderers(NeighborRenderer(neighbors[0], camera), NeighborRenderer(neighbors[1], camera),
                                       NeighborRenderer(neighbors[2], camera), NeighborRenderer(neighbors[3], camera));
    }
}

void TerrainManager::EnforceNeighborConstraints(Camera& camera)
{
    for (Terrain* terrain : m_CulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererForCamera(camera);
        // These are the same tests as in LinkNeighbors, so the rule is enforced just for renderers
        // that were linked in this pass.
        if (renderer != nullptr && DrawsHeightmap(*terrain))
            renderer->EnforceNeighborConstraint();
    }
}

namespace
{
TerrainManager* gTerrainManager = nullptr;
} // namespace

void SetupTerrainModule()
{
    gTerrainManager = KAVRI_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(gTerrainManager);
    SceneAwakeCallbackArray& afterAwake = GlobalCallbacks::Get().afterAwakeFromLoad;
    // A callback registered twice would add the offset twice to each loaded terrain's lightmap
    // index.
    if (!afterAwake.IsRegistered(&ShiftLoadedTerrainLightmaps))
        afterAwake.Register(&ShiftLoadedTerrainLightmaps);
}

void CleanupTerrainModule()
{
    // The callback and the published interface are withdrawn before the manager is deleted, so
    // neither leads to a destroyed object. Deleting it also destroys the GI materials and meshes
    // it still holds.
    GlobalCallbacks::Get().afterAwakeFromLoad.Unregister(&ShiftLoadedTerrainLightmaps);
    SetITerrainManager(nullptr);
    KAVRI_DELETE(gTerrainManager, kMemTerrain);
    gTerrainManager = nullptr;
}

void TerrainManager::QueuePatches(Camera& camera)
{
    for (Terrain* terrain : m_CulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererForCamera(camera);
        if (renderer == nullptr || !DrawsHeightmap(*terrain))
            continue;
        // Without splat materials both members stay empty; otherwise near pass i holds splat
        // material i, keeping the pass order.
        PatchMaterials materials;
        if (const SplatMaterials* splat = terrain->GetSplatMaterials())
        {
            for (int pass = 0; pass < splat->GetSplatMaterialCount(); ++pass)
                materials.nearPasses.push_back(PPtr<Kavri::Material>(splat->GetSplatMaterial(pass)));
            materials.baseMap = PPtr<Kavri::Material>(splat->GetBaseMapMaterial());
        }
        renderer->RenderPatches(camera, static_cast<int>(terrain->GetGameObject().GetLayer()),
                                terrain->GetCastShadows(), materials);
    }
}

std::pair<int, int> TerrainManager::FindTreeProbeRange(const Terrain& terrain)
{
    // The baked set of one probe per tree is stored under the terrain's hash in the scene mapping.
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    // probes can be non-null only if settings is, so this one test also covers the use of settings
    // below.
    if (!terrain.GetBakeLightProbesForTrees() || terrain.GetTerrainData() == nullptr || probes == nullptr)
        return {-1, 0};
    const GIRendererInformation* entry = settings->GetSceneMapping().FindRenderer(terrain.GetInstanceID());
    if (entry == nullptr)
        return {-1, 0};
    return probes->FindNonTetrahedralizedProbeSet(entry->instanceHash);
}

void TerrainManager::QueueTrees(Camera& camera)
{
    for (Terrain* terrain : m_CulledTerrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        Terrain::CameraRenderers* record = terrain->GetCameraRenderers(camera);
        // Terrains without tree instances leave here, before a tree renderer is made for them.
        if (data == nullptr || record == nullptr || !DrawsTrees(*terrain) ||
            data->GetTreeDatabase().GetTreeInstanceCount() == 0)
            continue;
        // The tree renderer is kept in this terrain's record for this camera, so later passes
        // reuse it. The position is read only when it is made, with the origin standing in when
        // there is no Transform.
        if (record->treeRenderer == nullptr)
        {
            const Transform* placement = terrain->GetGameObject().QueryComponent<Transform>();
            const Vector3f position = placement != nullptr ? placement->GetPosition() : Vector3f(0, 0, 0);
            record->treeRenderer = std::make_shared<TreeRenderer>(data->GetTreeDatabase(), position);
        }
        const int layer = static_cast<int>(terrain->GetGameObject().GetLayer());
        std::vector<TreeLight> lights;
        const LightManager* lightManager = GetLightManagerPtr();
        // Only directional lights for the terrain's layer are gathered. Without a light manager
        // the loop runs over an empty vector and the trees are rendered with no lights.
        for (const Light* light :
             lightManager != nullptr ? lightManager->GetLights(kLightDirectional, layer) : std::vector<Light*>())
        {
            const Transform* transform = light->GetGameObject().QueryComponent<Transform>();
            // A light points along its local z axis: unrotated that is (0, 0, 1), and a 90 degree
            // turn about y makes it (1, 0, 0).
            const Vector3f forward = transform != nullptr
                                         ? RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1))
                                         : Vector3f(0, 0, 1);
            lights.push_back({forward, light->GetFinalColor()});
        }
        const std::pair<int, int> probes = FindTreeProbeRange(*terrain);
        // The range is set on every pass, so a tree renderer kept from an earlier one follows
        // changed probes; (-1, 0) tells it there are none.
        record->treeRenderer->SetLightProbeRange(probes.first, probes.second);
        record->treeRenderer->Render(camera, lights, terrain->GetTreeDistance(), terrain->GetTreeBillboardDistance(),
                                     terrain->GetTreeCrossFadeLength(), layer);
    }
}

// Reads what QueueTrees left in the tree renderers, so it belongs after CullAllTerrains for the
// same camera. It makes no renderer itself: a terrain without one adds no nodes.
void TerrainManager::CollectTreeSceneNodes(Camera& camera, CullResults& results)
{
    // The terrains of this camera's pass (a terrain it did not take keeps an older pass's trees).
    for (Terrain* terrain : m_CulledTerrains)
    {
        // The negated comparison skips a NaN distance as well as one of 0.001 or less.
        if (!DrawsTrees(*terrain) || !(terrain->GetTreeDistance() > 0.001f))
            continue;
        Terrain::CameraRenderers* record = terrain->GetCameraRenderers(camera);
        if (record != nullptr && record->treeRenderer != nullptr)
            record->treeRenderer->CollectTreeSceneNodes(results.terrainNodes, results.terrainBounds);
    }
}

void TerrainManager::QueueDetails(Camera& camera)
{
    for (Terrain* terrain : m_CulledTerrains)
    {
        // The flag, setting and distance are tested first, so no detail renderer is requested for
        // a terrain that draws no details.
        if ((terrain->GetEditorRenderFlags() & kTerrainDrawDetails) == 0 || !terrain->GetDrawTreesAndFoliage() ||
            !(terrain->GetDetailObjectDistance() > 0.001f))
            continue;
        if (DetailRenderer* details = terrain->GetDetailRendererForCamera(camera))
            details->Render(camera, terrain->GetDetailObjectDistance(),
                            static_cast<int>(terrain->GetGameObject().GetLayer()), terrain->GetDetailObjectDensity(),
                            terrain->GetCollectDetailPatches());
    }
}
