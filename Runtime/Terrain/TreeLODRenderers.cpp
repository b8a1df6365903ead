/*
 * Turns the trees whose prototype has a level-of-detail group into pooled renderers with scene
 * nodes and bounds for culling, and keeps their wind, light probes and billboard resources
 * current. Create gathers the prototype and billboard data first, because building a tree's nodes
 * looks both up. m_Nodes, m_LODTreeNodes and m_LODTreeBounds grow together in AddNode, so one
 * index serves all three. For a pass, RefreshForPass has to come before CollectTreeSceneNodes,
 * which copies the layers and disabled flags it updates. After the cull, a callback shared by the
 * live owners fills in the wind of the visible trees.
 */
#include "Runtime/Terrain/TreeLODRenderers.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/BillboardRuns.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeRendererPool.h"

using Kavri::Material;

namespace
{
// Scene nodes hold a level-of-detail record index in 16 bits.
constexpr int kMaxLODRecordIndex = 0xFFFF;

// True when the material draws with tree wind ("_WindQuality" above 0).
bool UsesTreeWind(Material* material)
{
    static const Tintral::FastPropertyName kWindQuality("_WindQuality");
    return material != nullptr && material->HasProperty(kWindQuality) && material->GetFloat(kWindQuality) != 0;
}

// The matrix holds the renderer's own position, turn and scale relative to its parent. Without a
// game object or transform it stays identity, which puts the mesh straight at the tree's
// placement.
Matrix4x4f LocalMatrixOf(const Renderer& renderer)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    const Kavri::GameObject* gameObject = renderer.GetGameObjectPtr();
    if (const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
        matrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
    return matrix;
}

// Gives null both for a reference that yields no renderer and for a renderer of another type, so
// callers skip both with one test. The type check is what makes the static cast valid.
MeshRenderer* AsMeshRenderer(const PPtr<Renderer>& reference)
{
    Renderer* renderer = reference;
    return renderer != nullptr && renderer->IsDerivedFrom<MeshRenderer>() ? static_cast<MeshRenderer*>(renderer)
                                                                          : nullptr;
}

// The tree wind asset of a prototype: for each level in order, the first renderer whose game
// object has a Tree component decides the level: its wind asset when set, otherwise the rest of
// the level is passed over.
PPtr<SpeedTreeWindAsset> GetPrototypeWindAsset(const LODGroup& group)
{
    for (const LOD& level : group.GetLODs())
        for (const LODRenderer& entry : level.renderers)
        {
            Renderer* renderer = entry.renderer;
            const Kavri::GameObject* gameObject = renderer != nullptr ? renderer->GetGameObjectPtr() : nullptr;
            const Tree* tree = gameObject != nullptr ? gameObject->QueryComponent<Tree>() : nullptr;
            if (tree == nullptr)
                continue;
            if (!tree->GetSpeedTreeWindAsset().IsNull())
                return tree->GetSpeedTreeWindAsset();
            break;
        }
    return PPtr<SpeedTreeWindAsset>();
}

// What the wind refresh after the cull needs of a tree renderer: its owner (checked against the
// live owners before use) and its wind record; handled once a pass (cleared when the nodes are
// collected for the next cull).
struct TreeLODWindLink
{
    TreeLODRenderers* owner = nullptr;
    int windIndex = -1; // -1: its material draws without tree wind
    bool handled = false;
};

// The live owners, and the callback the culling pass runs with its visible lists while any lives.
std::vector<const TreeLODRenderers*> gLiveLODTrees;

// A mesh level of one tree, drawn with its prefab renderer's materials, one sub-mesh each.
class TreeLODMeshRenderer final : public MeshIntermediateRenderer
{
public:
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int index) const override { return index; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override { RenderSubMesh(subsetIndex, channels); }
    // A tree with active wind carries its own block: it is drawn alone.
    bool AllowsBatching() const override { return m_Mesh != nullptr && !m_WindActive; }
    int GetLayer() const override { return *m_OwnerLayer; }

    void Setup(const TreeLODNode& node, const MeshRenderer& source, Mesh& mesh, int layer)
    {
        m_Materials.resize(size_t(source.GetMaterialCount()));
        for (int i = 0; i < source.GetMaterialCount(); ++i)
            m_Materials[size_t(i)] = source.GetMaterial(i);
        Initialize(node.worldMatrix, &mesh, node.localBounds, m_Materials.empty() ? PPtr<Material>() : m_Materials[0],
                   layer, source.GetShadowCastingMode(), source.GetReceiveShadows(), 0);
        // ApplyProbeRule reads this mode when the node is added and leaves a renderer with probes
        // off alone, so Setup has to run before AddNode.
        m_ReflectionProbeUsage = source.GetReflectionProbeUsage();
        m_LightProbeMode = source.GetLightProbeMode();
    }
    // The index goes with the mode: in the specified mode it is the tree's own probe in the baked
    // set, in the blend mode it is -1. ApplyProbeRule chooses the pair.
    void SetLightProbe(int mode, int index)
    {
        m_LightProbeMode = mode;
        m_LastLightProbeTetIndex = index;
    }
    // A null block clears the renderer's properties, so a tree that gets no wind this pass does
    // not go on drawing with the block of an earlier one.
    void SetWindBlock(const MaterialPropertyBlock* block)
    {
        if (block != nullptr)
            SetPropertyBlock(*block);
        else
            SetCustomPropertiesShared(nullptr);
    }

    std::vector<PPtr<Material>> m_Materials;
    // Points at the owner's m_Layer, so a layer change in RefreshLODState reaches the renderers
    // without visiting them. The owner must outlive the renderer; its Cleanup destroys the
    // renderers before the owner goes.
    const int* m_OwnerLayer = nullptr;
    // Written by RefreshVisibleTreeWind after the cull, so AllowsBatching gives the answer for
    // this pass only once that callback has run.
    bool m_WindActive = false;
    TreeLODWindLink m_Wind;
};

// The billboard level of one tree: the asset's card through the billboard batch manager, with
// the tree's scale, turn and wind clock as its instance values. The card mesh and the batch
// material are looked up when drawn: the manager may rebuild them between the cull that queued
// the renderer and the drawing (its per-camera update runs in between).
class TreeLODBillboardRenderer final : public IntermediateRenderer
{
public:
    void Render(int, const ChannelAssigns& channels) override { DrawSingle(channels, m_CustomProperties); }
    bool AllowsBatching() const override { return GetMesh() != nullptr; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    // Null when there is no manager or it has no mesh for the asset. AllowsBatching and DrawSingle
    // both test for this, so such a tree is neither batched nor drawn singly.
    Mesh* GetMesh() const override
    {
        const BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
        return manager != nullptr ? manager->GetRenderMesh(m_Asset) : nullptr;
    }
    int GetLayer() const override { return *m_OwnerLayer; }
    void SetLightProbe(int mode, int index)
    {
        m_LightProbeMode = mode;
        m_LastLightProbeTetIndex = index;
    }
    void SetBatchMaterial(Material* material) { m_Material = PPtr<Material>(material); }
    void SetWindBlock(const MaterialPropertyBlock* block)
    {
        if (block != nullptr)
            SetPropertyBlock(*block);
        else
            SetCustomPropertiesShared(nullptr);
    }

    // The world matrix of a billboard only moves it to the tree's foot, so its scale, turn and
    // wind clock have to travel in the instance vector. The properties are a parameter because
    // RenderMultiple passes the first item's block for the whole set, while Render passes the
    // renderer's own.
    void DrawSingle(const ChannelAssigns& channels, const MaterialPropertyBlock* custom)
    {
        Mesh* mesh = GetMesh();
        if (mesh == nullptr)
            return;
        GfxDevice& device = GetGfxDevice();
        const Vector4f instance(m_WidthScale, m_HeightScale, m_Rotation, m_WindValue);
        device.SetMaterialProperties(MakeBillboardDrawProperties(custom, &instance));
        DrawMeshSubMesh(device, channels, *mesh, 0, nullptr);
    }

    int32_t m_Asset = 0;
    const int* m_OwnerLayer = nullptr;
    TreeLODWindLink m_Wind;
    float m_WidthScale = 1;
    float m_HeightScale = 1;
    float m_Rotation = 0;
    float m_WindValue = 0;
};

// Splits the items into runs by card mesh and draws a run of one directly and a longer run through
// the batch manager. The custom properties of item 0 serve all runs, and the casts require that
// the items are renderers of this class.
void TreeLODBillboardRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.count <= 0)
        return;
    const MaterialPropertyBlock* custom = data.items[0].renderer->GetCustomProperties();
    GfxDevice& device = GetGfxDevice();
    const auto drawRun = [&](int first, int count) {
        const RenderMultipleMeshItem& head = data.items[first];
        auto& leader = *static_cast<TreeLODBillboardRenderer*>(head.renderer);
        if (count == 1)
        {
            // DrawSingle sets no world matrix, so it has to be applied here first.
            ApplyObjectWorldMatrix(device, head.matrix, head.transformType);
            leader.DrawSingle(channels, custom);
            return;
        }
        BillboardBatchManager& manager = GetBillboardBatchManager();
        // No instance vector is given here because AddInstance supplies these values tree by tree.
        device.SetMaterialProperties(MakeBillboardDrawProperties(custom, nullptr));
        Material* material = leader.GetMaterial(0);
        // When there is no material or the batch cannot begin, the run is left undrawn and neither
        // AddInstance nor FlushBatch is reached.
        if (material == nullptr || !manager.BeginBatch(material, channels))
            return;
        for (int i = first; i < first + count; ++i)
        {
            const auto& renderer = *static_cast<const TreeLODBillboardRenderer*>(data.items[i].renderer);
            manager.AddInstance(renderer.m_Asset, data.items[i].matrix.GetPosition(), renderer.m_WidthScale,
                                renderer.m_HeightScale, renderer.m_Rotation, renderer.m_WindValue);
        }
        manager.FlushBatch();
    };
    // With dynamic batching off, the items are drawn one at a time in their given order, each as a
    // run of one.
    if (!data.allowDynamicBatching)
    {
        for (int i = 0; i < data.count; ++i)
            drawRun(i, 1);
        return;
    }
    ForEachBillboardRun(
        data.count, [&](int i) { return static_cast<TreeLODBillboardRenderer*>(data.items[i].renderer)->GetMesh(); },
        drawRun);
}
} // namespace

TreeLODRenderers::TreeLODRenderers(TreeDatabase& database, const Vector3f& terrainPosition, TreeRendererPool& pool)
    : m_Database(&database), m_Pool(&pool), m_Position(terrainPosition), m_TerrainSize(database.GetHeightmapSize()),
      m_LODData(std::make_unique<LODGroupManager>(kMemTerrain)), m_LODTreeNodes(kMemTerrain),
      m_LODTreeBounds(kMemTerrain)
{
    // Tested before this owner joins the list, so only the first live owner registers. The
    // callback serves all owners in one walk over the visible nodes, and a second registration
    // would repeat that walk. Nothing is built here: the trees appear with Create.
    if (gLiveLODTrees.empty())
        GlobalCallbacks::Get().cullRenderers.Register(&TreeLODRenderers::RefreshVisibleTreeWind);
    gLiveLODTrees.push_back(this);
}

TreeLODRenderers::~TreeLODRenderers()
{
    // The renderers point back at this owner and its layer, so they are destroyed while both still
    // exist. The list is tested for empty only after this owner has left it, which lets the last
    // one unregister the callback.
    Cleanup();
    gLiveLODTrees.erase(std::find(gLiveLODTrees.begin(), gLiveLODTrees.end(), this));
    if (gLiveLODTrees.empty())
        GlobalCallbacks::Get().cullRenderers.Unregister(&TreeLODRenderers::RefreshVisibleTreeWind);
}

// Gives the visible tree renderers their wind block and clock, so trees that were culled cost no
// wind work. Other renderers may share the terrain list; the dynamic casts pick out the two tree
// classes and the rest are passed over.
void TreeLODRenderers::RefreshVisibleTreeWind(const IndexList* lists, const RendererCullData* renderers)
{
    // Terrains hand their trees' nodes to the cull's terrain list.
    const IndexList& visible = lists[kTerrainRenderers];
    const SceneNode* nodes = renderers[kTerrainRenderers].nodes;
    if (nodes == nullptr)
        return;
    for (int32_t i = 0; i < visible.size; ++i)
    {
        const SceneNode& node = nodes[visible.indices[i]];
        if (node.lodMask == 0 || node.renderer == nullptr)
            continue;
        // A link not yet refreshed this pass, of a tree renderer still alive, is marked and refreshed.
        const auto takes = [](TreeLODWindLink& link) {
            // The owner's address is only compared with the live list here and is not followed
            // until it has been found. A link already handled is refused, so a renderer that
            // appears more than once in the visible list is refreshed once.
            if (link.handled ||
                std::find(gLiveLODTrees.begin(), gLiveLODTrees.end(), link.owner) == gLiveLODTrees.end())
                return false;
            link.handled = true;
            return true;
        };
        bool active = false;
        float clock = 0;
        if (auto* mesh = dynamic_cast<TreeLODMeshRenderer*>(node.renderer))
        {
            if (!takes(mesh->m_Wind))
                continue;
            // GetWindProperties writes active and clock through its references, so they are read
            // only after this call. A renderer with wind index -1 gets a null block and an
            // inactive state, which leaves it free to batch.
            mesh->SetWindBlock(mesh->m_Wind.owner->GetWindProperties(mesh->m_Wind.windIndex, false, active, clock));
            mesh->m_WindActive = active;
        }
        else if (auto* billboard = dynamic_cast<TreeLODBillboardRenderer*>(node.renderer))
        {
            if (!takes(billboard->m_Wind))
                continue;
            billboard->SetWindBlock(
                billboard->m_Wind.owner->GetWindProperties(billboard->m_Wind.windIndex, true, active, clock));
            billboard->m_WindValue = clock;
        }
    }
}

// The stored position is a fraction of the terrain: (0.5, 0.1, 0.25) on a terrain of size (1000,
// 600, 1000) at the origin puts the foot at (500, 60, 250). The rotation is in radians about the
// vertical axis, and the quaternion takes half of it. Width scales both x and z, height only y.
Matrix4x4f TreeLODRenderers::TreeMatrix(const TreeInstance& tree, const Vector3f& terrainPosition,
                                        const Vector3f& terrainSize)
{
    const Vector3f foot = terrainPosition + Scale(tree.position, terrainSize);
    const float half = tree.rotation * 0.5f;
    Matrix4x4f matrix;
    matrix.SetTRS(foot, Quaternionf(0, std::sin(half), 0, std::cos(half)),
                  Vector3f(tree.widthScale, tree.heightScale, tree.widthScale));
    return matrix;
}

void TreeLODRenderers::Create()
{
    Cleanup();
    // The size is read again because the heightmap may have been resized since the constructor
    // ran, and TreeMatrix places the trees with it.
    m_TerrainSize = m_Database->GetHeightmapSize();
    BuildLODPrototypes();
    CreateBillboardAssetEntries();
    const int count = m_Database->GetTreeInstanceCount();
    // The map needs its full length before the loop, since CreateLODTreeRenderers writes into it
    // by tree index. A tree that is skipped there keeps -1.
    m_InstanceToNode.assign(size_t(count), -1);
    for (int i = 0; i < count; ++i)
        CreateLODTreeRenderers(i);
}

// Returns the object to its empty state, and may be called when it is already empty. The
// destructor loop must come before the lists are cleared, because m_Nodes tells which class lies
// behind each node's renderer and therefore which destructor to run.
void TreeLODRenderers::Cleanup()
{
    m_LODData->ClearAllLODGroups();
    // The renderers live in the pool's blocks: destroyed here, their memory freed with the blocks.
    for (size_t i = 0; i < m_LODTreeNodes.size(); ++i)
    {
        if (m_Nodes[i].kind == kTreeLODMesh)
            static_cast<TreeLODMeshRenderer*>(m_LODTreeNodes[i].renderer)->~TreeLODMeshRenderer();
        else
            static_cast<TreeLODBillboardRenderer*>(m_LODTreeNodes[i].renderer)->~TreeLODBillboardRenderer();
    }
    m_LODTreeNodes.clear();
    m_LODTreeBounds.clear();
    m_Nodes.clear();
    m_InstanceToNode.clear();
    // There is one removal per entry, as there was one AddBillboard per entry, so an asset shared
    // by two prototypes is added twice and removed twice.
    if (BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        for (const TreeBillboardAssetEntry& entry : m_BillboardAssets)
            manager->RemoveBillboard(entry.asset);
    m_BillboardAssets.clear();
    m_WindRecords.clear();
    m_LODPrototypes.clear();
}

// Takes the short way only when the database holds exactly one tree more than were built. With 10
// trees mapped and 11 present, the tree at index 10 is added and the others stay as they are; with
// 12 present, or 10, everything is rebuilt. The new tree is taken to be the last, which is where
// AddTree appends.
void TreeLODRenderers::InjectTree()
{
    const int count = m_Database->GetTreeInstanceCount();
    if (count == 0 || size_t(count) != m_InstanceToNode.size() + 1)
    {
        Create();
        return;
    }
    m_InstanceToNode.push_back(-1);
    CreateLODTreeRenderers(count - 1);
}

// Fills one entry per prototype at the prototype's own index, so a tree's index works for both
// lists. Prototypes without a level-of-detail group keep a default entry, which
// CreateLODTreeRenderers does not use.
void TreeLODRenderers::BuildLODPrototypes()
{
    const std::vector<TreeDatabase::Prototype>& records = m_Database->GetPrototypes();
    m_LODPrototypes.clear();
    m_LODPrototypes.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const TreeDatabase::Prototype& record = records[i];
        LODGroup* group = record.kind == kTreeKindLOD ? static_cast<LODGroup*>(record.lodGroup) : nullptr;
        if (group == nullptr)
            continue;
        TreeLODPrototypeData& entry = m_LODPrototypes[i];
        const std::vector<LOD>& levels = group->GetLODs();
        // The levels of a renderer are bits of a 32-bit mask, so shifting for a level past 31
        // would be undefined.
        for (size_t k = 0; k < levels.size() && k < 32; ++k)
            for (const LODRenderer& listed : levels[k].renderers)
            {
                const MeshRenderer* renderer = AsMeshRenderer(listed.renderer);
                if (renderer == nullptr)
                    continue;
                const int32_t id = renderer->GetInstanceID();
                // The list stays sorted by instance ID without duplicates, which this search and
                // the one in CreateLODTreeRenderers rely on.
                auto at =
                    std::lower_bound(entry.m_Renderers.begin(), entry.m_Renderers.end(), id,
                                     [](const TreeLODRendererEntry& e, int32_t value) { return e.m_Renderer < value; });
                if (at == entry.m_Renderers.end() || at->m_Renderer != id)
                {
                    TreeLODRendererEntry added;
                    added.m_Renderer = id;
                    added.m_LocalMatrix = LocalMatrixOf(*renderer);
                    // Inserting may move the storage, so the iterator is replaced by the one
                    // insert returns before the mask is written through it.
                    at = entry.m_Renderers.insert(at, added);
                }
                // A renderer listed in levels 0 and 2 ends with mask 1 + 4 = 5 in a single entry.
                at->m_LODMask |= 1u << k;
            }
        entry.m_WindAsset = GetPrototypeWindAsset(*group);
        // The reference is kept next to the object it gives now, so that
        // RefreshPrototypeWindAssets can notice when the two no longer agree.
        entry.m_WindAssetObject = entry.m_WindAsset;
        entry.m_Valid = true;
        const Kavri::GameObject* gameObject = group->GetGameObjectPtr();
        if (const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
            entry.m_Scale = transform->GetWorldScaleLossy();
    }
}

// Makes an entry per prototype with a billboard asset, even when two share one; the lookup by
// asset then files the nodes of both under the first. Material and mesh may still be null here, in
// which case the nodes start disabled until RefreshLODState sees them arrive.
void TreeLODRenderers::CreateBillboardAssetEntries()
{
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    for (const TreeDatabase::Prototype& record : m_Database->GetPrototypes())
    {
        const BillboardRenderer* renderer = record.billboardRenderer;
        const BillboardAsset* asset =
            renderer != nullptr ? static_cast<BillboardAsset*>(renderer->GetBillboard()) : nullptr;
        if (asset == nullptr)
            continue;
        TreeBillboardAssetEntry entry;
        entry.asset = asset->GetInstanceID();
        if (manager != nullptr)
        {
            manager->AddBillboard(entry.asset);
            entry.material = manager->GetTreeMaterial(entry.asset);
            entry.mesh = manager->GetRenderMesh(entry.asset);
        }
        m_BillboardAssets.push_back(entry);
    }
}

// Builds all that one tree needs: a wind record if its prototype has a wind asset, a
// level-of-detail record, one node per distinct mesh renderer and, last, the billboard node. It
// requires the prototype and billboard entries to be in place and the instance map to be long
// enough for this index.
void TreeLODRenderers::CreateLODTreeRenderers(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const std::vector<TreeDatabase::Prototype>& records = m_Database->GetPrototypes();
    // The conversion turns a negative index into a huge one, so the same test rejects it. The
    // second comparison covers prototypes that joined the database after the entries were built.
    if (size_t(tree.index) >= records.size() || size_t(tree.index) >= m_LODPrototypes.size())
        return;
    const TreeDatabase::Prototype& record = records[size_t(tree.index)];
    const TreeLODPrototypeData& entry = m_LODPrototypes[size_t(tree.index)];
    const LODGroup* group = record.kind == kTreeKindLOD ? static_cast<LODGroup*>(record.lodGroup) : nullptr;
    if (group == nullptr || !entry.m_Valid || m_LODData->GetLODGroupCount() > kMaxLODRecordIndex)
        return;
    // Taken before a node is added, so it is the index the tree's first node will get. The tree's
    // further nodes follow directly after it.
    m_InstanceToNode[size_t(instance)] = int(m_Nodes.size());

    const Matrix4x4f placement = TreeMatrix(tree, m_Position, m_TerrainSize);
    const bool zero = tree.widthScale == 0 || tree.heightScale == 0;
    const BillboardRenderer* billboard = record.billboardRenderer;
    const BillboardAsset* asset =
        billboard != nullptr ? static_cast<BillboardAsset*>(billboard->GetBillboard()) : nullptr;
    const int levelCount = std::min(group->GetLODCount(), int(kMaximumLODLevels));
    // With a billboard renderer the last level belongs to the card. Of 4 levels, 0 to 2 are
    // searched for meshes and the billboard gets mask 1 << 3 = 8. With no levels at all this is -1
    // and the mesh loop does not run.
    const int meshLevels = billboard != nullptr ? levelCount - 1 : levelCount;

    // Stays -1 when the prototype has no wind asset. Otherwise all the tree's renderers share one
    // record, so they sway from the same state; a property layout is set up only for the forms,
    // mesh or card, that the tree can have.
    int wind = -1;
    if (entry.m_WindAssetObject != nullptr)
    {
        TreeWindRecord added;
        added.m_PrototypeIndex = uint16_t(tree.index);
        TransformAABB(record.bounds, placement, added.m_Bounds);
        added.m_WindAsset = entry.m_WindAssetObject;
        m_WindRecords.push_back(std::move(added));
        TreeWindRecord& stored = m_WindRecords.back();
        if (meshLevels > 0)
        {
            SetupWindPropertyBlockLayout(stored.m_MeshProperties, false);
            stored.m_HasMeshLayout = true;
        }
        if (asset != nullptr)
        {
            SetupWindPropertyBlockLayout(stored.m_BillboardProperties, true);
            stored.m_HasBillboardLayout = true;
        }
        wind = int(m_WindRecords.size()) - 1;
    }

    // The tree's record: the group's levels at the tree's foot, its size grown with the tree.
    const float factor =
        std::max(tree.heightScale * entry.m_Scale.y, tree.widthScale * std::max(entry.m_Scale.x, entry.m_Scale.z));
    LODLevelSettings levels[kMaximumLODLevels];
    for (int k = 0; k < levelCount; ++k)
    {
        const LOD& level = group->GetLODs()[size_t(k)];
        levels[k].screenRelativeHeight = level.screenRelativeHeight;
        levels[k].fadeMode = level.fadeMode;
        levels[k].fadeTransitionWidth = level.fadeTransitionWidth;
    }
    // The larger growth decides: height scale 1.2 and width scale 0.8 on an unscaled prefab give a
    // factor of 1.2, so a group of size 10 is recorded with size 12 and changes level as a bigger
    // object would.
    const int lodIndex =
        m_LODData->AddLODGroup(nullptr, placement.GetPosition(), group->GetSize() * factor, levels, levelCount);

    const auto describe = [&](TreeLODNode& node) {
        node.instance = instance;
        node.windIndex = wind;
        node.lodIndex = lodIndex;
        node.zeroScale = zero;
    };

    // One renderer per listed mesh renderer, with every level that lists it: a renderer in two
    // levels is drawn once while either is active.
    std::vector<bool> placed(entry.m_Renderers.size(), false);
    for (int k = 0; k < meshLevels; ++k)
        for (const LODRenderer& listed : group->GetLODs()[size_t(k)].renderers)
        {
            const MeshRenderer* renderer = AsMeshRenderer(listed.renderer);
            Mesh* mesh = renderer != nullptr ? static_cast<Mesh*>(renderer->GetSharedMesh()) : nullptr;
            if (mesh == nullptr)
                continue;
            const int32_t id = renderer->GetInstanceID();
            const auto at =
                std::lower_bound(entry.m_Renderers.begin(), entry.m_Renderers.end(), id,
                                 [](const TreeLODRendererEntry& e, int32_t value) { return e.m_Renderer < value; });
            // Skips a renderer that is absent from the prototype's list, which can happen if the
            // group was edited after the list was built, and one that an earlier level already
            // placed. Its single node carries the full mask, so a second node would draw it twice.
            if (at == entry.m_Renderers.end() || at->m_Renderer != id || placed[size_t(at - entry.m_Renderers.begin())])
                continue;
            placed[size_t(at - entry.m_Renderers.begin())] = true;
            TreeLODNode node;
            node.kind = kTreeLODMesh;
            node.renderer = id;
            // The prefab renderer's local matrix applies first and the tree's placement after it,
            // so an offset within the prefab is turned and scaled with the tree.
            MultiplyMatrices4x4(placement, at->m_LocalMatrix, node.worldMatrix);
            node.localBounds = mesh->GetLocalAABB();
            node.lodMask = at->m_LODMask;
            node.disabled = zero;
            describe(node);
            // The pool supplies only memory. The object is constructed in place and ended by the
            // explicit destructor call in Cleanup, so it must not be deleted.
            void* place = m_Pool->Allocate(sizeof(TreeLODMeshRenderer), alignof(TreeLODMeshRenderer));
            auto* made = ::new (place) TreeLODMeshRenderer();
            made->Setup(node, *renderer, *mesh, m_Layer);
            made->m_OwnerLayer = &m_Layer;
            made->m_Wind.owner = this;
            // The first material alone decides for the whole renderer. Without tree wind the link
            // gets -1, although the node keeps the tree's record index.
            const bool noWind = made->m_Materials.empty() || !UsesTreeWind(made->m_Materials[0]);
            made->m_Wind.windIndex = noWind ? -1 : wind;
            AddNode(node, *made);
        }

    if (asset != nullptr && levelCount > 0)
    {
        const auto found =
            std::find_if(m_BillboardAssets.begin(), m_BillboardAssets.end(),
                         [&](const TreeBillboardAssetEntry& e) { return e.asset == asset->GetInstanceID(); });
        if (found != m_BillboardAssets.end())
        {
            TreeLODNode node;
            node.kind = kTreeLODBillboard;
            node.billboardEntry = int(found - m_BillboardAssets.begin());
            node.worldMatrix.SetTranslate(placement.GetPosition());
            // As the node's matrix only translates, the tree's scale has to go into the bounds
            // themselves. Extents take the absolute scale because they must not turn negative: an
            // extent of 4 with width scale -0.5 becomes 2.
            node.localBounds =
                AABB(Scale(record.bounds.GetCenter(), Vector3f(tree.widthScale, tree.heightScale, tree.widthScale)),
                     Scale(record.bounds.GetExtent(), Vector3f(std::fabs(tree.widthScale), std::fabs(tree.heightScale),
                                                               std::fabs(tree.widthScale))));
            node.lodMask = 1u << (levelCount - 1);
            node.disabled = zero || found->material == nullptr || found->mesh == nullptr;
            describe(node);
            // The node is not in m_Nodes yet, so the current size is the index AddNode will give
            // it. RefreshLODState uses this list to reach the card's nodes when its material or
            // mesh changes.
            found->nodes.push_back(int(m_Nodes.size()));
            void* place = m_Pool->Allocate(sizeof(TreeLODBillboardRenderer), alignof(TreeLODBillboardRenderer));
            auto* made = ::new (place) TreeLODBillboardRenderer();
            made->Initialize(node.worldMatrix, node.localBounds, PPtr<Material>(found->material), m_Layer,
                             kShadowCastingOff, false);
            made->m_Asset = found->asset;
            made->m_OwnerLayer = &m_Layer;
            made->m_WidthScale = tree.widthScale;
            made->m_HeightScale = tree.heightScale;
            made->m_Rotation = tree.rotation;
            // Any prefab mode other than off becomes blend here, which marks the card as taking
            // probes. AddNode then applies the probe rule, which may replace it with the tree's
            // own baked probe.
            if (billboard->GetLightProbeMode() != kLightProbeModeOff)
                made->SetLightProbe(kLightProbeModeBlend, -1);
            made->m_Wind.owner = this;
            made->m_Wind.windIndex = UsesTreeWind(found->material) ? wind : -1;
            AddNode(node, *made);
        }
    }
}

// Compares what each prototype's reference gives now with the object last seen, and walks the
// trees' records only when one differs. An asset that has gone leaves null in the records, and
// GetWindProperties then reports no wind. No records are added here, so a tree built without one
// gets wind only when it is built again.
void TreeLODRenderers::RefreshPrototypeWindAssets()
{
    bool changed = false;
    for (TreeLODPrototypeData& entry : m_LODPrototypes)
    {
        SpeedTreeWindAsset* now = entry.m_WindAsset;
        if (now != entry.m_WindAssetObject)
        {
            entry.m_WindAssetObject = now;
            changed = true;
        }
    }
    if (changed)
        for (TreeWindRecord& record : m_WindRecords)
            record.m_WindAsset = m_LODPrototypes[record.m_PrototypeIndex].m_WindAssetObject;
}

void TreeLODRenderers::RefreshLODState(int layer)
{
    // The trees have a level-of-detail manager of their own, so the global bias and maximum level
    // are copied into it before the cull; otherwise the trees would choose levels by other
    // settings than the rest of the scene.
    if (const LODGroupManager* global = GetLODGroupManagerPtr())
    {
        m_LODData->SetLODBias(global->GetLODBias());
        m_LODData->SetMaximumLOD(global->GetMaximumLOD());
    }
    // Compared before m_Layer is overwritten, so the nodes are walked only on a change. The
    // renderers need no visit, as they read m_Layer through their pointer.
    if (layer != m_Layer)
        for (SceneNode& node : m_LODTreeNodes)
            node.layer = layer;
    m_Layer = layer;
    BillboardBatchManager* manager = GetBillboardBatchManagerPtr();
    for (TreeBillboardAssetEntry& entry : m_BillboardAssets)
    {
        Material* material = manager != nullptr ? manager->GetTreeMaterial(entry.asset) : nullptr;
        Mesh* mesh = manager != nullptr ? manager->GetRenderMesh(entry.asset) : nullptr;
        // The manager may replace its material or mesh between passes. Entries where both are
        // unchanged are skipped, so the usual pass touches no billboard nodes.
        if (material == entry.material && mesh == entry.mesh)
            continue;
        entry.material = material;
        entry.mesh = mesh;
        for (int index : entry.nodes)
        {
            TreeLODNode& node = m_Nodes[size_t(index)];
            // A tree of zero width or height stays disabled even when the resources arrive. The
            // flag is written to both node lists, since the scene node is the one handed to the
            // cull.
            node.disabled = node.zeroScale || material == nullptr || mesh == nullptr;
            m_LODTreeNodes[size_t(index)].disabled = node.disabled;
            auto& renderer = *static_cast<TreeLODBillboardRenderer*>(m_LODTreeNodes[size_t(index)].renderer);
            renderer.SetBatchMaterial(material);
            // The new material may differ in whether it uses tree wind, so the link is chosen
            // again from the index kept in the node.
            renderer.m_Wind.windIndex = UsesTreeWind(material) ? node.windIndex : -1;
        }
    }
}

// Returns the mesh or card block of a tree's wind record, computing it on the first request after
// CollectTreeSceneNodes cleared the flags. A tree with three visible mesh renderers thus asks the
// wind manager once and reuses the result twice. The pointer leads into the record and is good
// only while m_WindRecords is unchanged.
const MaterialPropertyBlock* TreeLODRenderers::GetWindProperties(int windIndex, bool billboard, bool& active,
                                                                 float& clock)
{
    active = false;
    clock = 0;
    if (windIndex < 0 || size_t(windIndex) >= m_WindRecords.size())
        return nullptr;
    TreeWindRecord& record = m_WindRecords[size_t(windIndex)];
    if (record.m_WindAsset == nullptr)
        return nullptr;
    if ((record.m_Flags & TreeWindRecord::kUpdatedThisFrame) == 0)
    {
        SpeedTreeWindManager::WindData* data = nullptr;
        if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
            data = manager->GetWindDataForTree(record.m_Times, record.m_Bounds, *record.m_WindAsset);
        // The updated flag is set even when no wind data came back, so the manager is not asked
        // again in this pass. The blocks are then still filled, with a null wind, in place of the
        // values of an earlier pass.
        record.m_Flags = uint16_t(TreeWindRecord::kUpdatedThisFrame | (data != nullptr ? TreeWindRecord::kHasWind : 0));
        const SpeedTreeWind* wind = data != nullptr ? &data->wind : nullptr;
        if (record.m_HasMeshLayout)
            FillWindPropertyBlock(record.m_MeshProperties, true, false, wind, record.m_Times);
        if (record.m_HasBillboardLayout)
            FillWindPropertyBlock(record.m_BillboardProperties, true, true, wind, record.m_Times);
    }
    active = (record.m_Flags & TreeWindRecord::kHasWind) != 0;
    // Read after the update above, because the wind manager is handed these times and may advance
    // them.
    clock = record.m_Times.times[0];
    if (billboard)
        return record.m_HasBillboardLayout ? &record.m_BillboardProperties : nullptr;
    return record.m_HasMeshLayout ? &record.m_MeshProperties : nullptr;
}

void TreeLODRenderers::RefreshForPass(int layer, bool refreshWindAssets)
{
    if (refreshWindAssets)
        RefreshPrototypeWindAssets();
    RefreshLODState(layer);
}

// Appends to both arrays in the same order, so a node and its bounds keep matching indices if the
// caller's arrays were equally long before. Clearing the record flags and the links' handled marks
// is what makes the next visible refresh compute wind anew; without it the trees would keep the
// state of the previous pass.
void TreeLODRenderers::CollectTreeSceneNodes(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    nodes.insert(nodes.end(), m_LODTreeNodes.begin(), m_LODTreeNodes.end());
    bounds.insert(bounds.end(), m_LODTreeBounds.begin(), m_LODTreeBounds.end());
    for (TreeWindRecord& record : m_WindRecords)
        record.m_Flags = 0;
    for (size_t i = 0; i < m_LODTreeNodes.size(); ++i)
    {
        if (m_Nodes[i].kind == kTreeLODMesh)
            static_cast<TreeLODMeshRenderer*>(m_LODTreeNodes[i].renderer)->m_Wind.handled = false;
        else
            static_cast<TreeLODBillboardRenderer*>(m_LODTreeNodes[i].renderer)->m_Wind.handled = false;
    }
}

// Sets which part of the baked probes belongs to these trees; a negative offset means there is
// none. The values are kept for trees added later, and an unchanged range returns early because
// the rule would give the same result.
void TreeLODRenderers::SetLightProbeRange(int offset, int count)
{
    if (offset == m_ProbeOffset && count == m_ProbeCount)
        return;
    m_ProbeOffset = offset;
    m_ProbeCount = count;
    for (size_t i = 0; i < m_LODTreeNodes.size(); ++i)
        ApplyProbeRule(i);
}

void TreeLODRenderers::ApplyProbeRule(size_t index)
{
    // Renderers that take no probes are left alone; the others take their tree's probe of the
    // baked set, or blend the scene's probes beyond it (or without one).
    BaseRenderer& renderer = *m_LODTreeNodes[index].renderer;
    if (renderer.GetLightProbeMode() == kLightProbeModeOff)
        return;
    const int instance = m_Nodes[index].instance;
    // With offset 100 and count 50, tree 7 takes probe 107, while tree 50 lies past the set and
    // blends with index -1. The instance number is the tree's place in the database, so the baked
    // set must be in that same order.
    const bool inSet = m_ProbeOffset >= 0 && instance < m_ProbeCount;
    const int mode = inSet ? kLightProbeModeSpecified : kLightProbeModeBlend;
    const int probe = inSet ? m_ProbeOffset + instance : -1;
    if (m_Nodes[index].kind == kTreeLODMesh)
        static_cast<TreeLODMeshRenderer&>(renderer).SetLightProbe(mode, probe);
    else
        static_cast<TreeLODBillboardRenderer&>(renderer).SetLightProbe(mode, probe);
}

// The one place where nodes are added, which keeps the three lists in step. The caller must have
// set the renderer's probe mode and the node's matrix, bounds and level data beforehand, since
// they are read or copied here.
void TreeLODRenderers::AddNode(TreeLODNode& node, BaseRenderer& renderer)
{
    TransformAABB(node.localBounds, node.worldMatrix, node.worldBounds);
    SceneNode scene;
    scene.renderer = &renderer;
    scene.layer = m_Layer;
    // The manager's ID and the record index together tell the cull which level-of-detail record
    // the node's mask is tested against.
    scene.lodArrayIndex = uint16_t(m_LODData->GetManagerID());
    scene.lodGroupIndex = uint16_t(node.lodIndex);
    scene.lodMask = node.lodMask;
    scene.disabled = node.disabled;
    m_Nodes.push_back(node);
    m_LODTreeNodes.push_back(scene);
    m_LODTreeBounds.push_back(node.worldBounds);
    // Runs after the pushes because the rule looks up the renderer and its tree through the lists
    // by index.
    ApplyProbeRule(m_LODTreeNodes.size() - 1);
}
