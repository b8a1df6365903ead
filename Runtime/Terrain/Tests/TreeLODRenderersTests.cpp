// Trees whose prefab has levels of detail: one renderer per listed mesh renderer and tree (with
// the levels that list it), a billboard for the last level, placed with the tree's turn and
// scale, kept with their scene nodes in the tree renderer's blocks from pass to pass; one LOD
// record per tree that the camera's cull reads to keep one level; wind records for trees with a
// wind asset, filled after the cull for the trees it found visible, once a pass; trees of no
// width culled by nobody until they grow again; the terrain's baked probe set; billboards of many
// trees in runs within the limits.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Tests/TreeTestSupport.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeLODRenderers.h"
#include "Runtime/Terrain/TreeRenderer.h"

using namespace TerrainTests;
using Kavri::GameObject;

namespace
{
class TreeLODRenderersTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        m_Data->GetHeightmap().SetSize(Vector3f(1000, 10, 1000));
    }
    void TearDown() override
    {
        TerrainSceneTest::TearDown();
        m_Data->GetTreeDatabase().DestroyPrototypeMaterials();
        if (m_Asset != nullptr)
            DestroySingleObject(m_Asset);
        if (m_Wind != nullptr)
        {
            DestroySingleObject(m_Wind);
            // The wind records asked for belong to this test: the next starts without them.
            SpeedTreeWindManager::StaticDestroy();
            SpeedTreeWindManager::StaticInitialize();
        }
    }

    // A part of the prefab with a mesh renderer at a local position (the group lists it; the
    // part's own transform is all that is read of it).
    MeshRenderer& MakePart(const char* name, const Vector3f& localPosition, Kavri::Material& material)
    {
        GameObject& part =
            m_Maker.MakeMeshTree(name, &m_Maker.MakeMesh(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1))), {&material});
        part.QueryComponent<Transform>()->SetLocalPosition(localPosition);
        return *part.QueryComponent<MeshRenderer>();
    }

    // LOD0: parts A (at x 1) and B (at z 1); LOD1: part C; LOD2: a billboard when asked for.
    // The group is 4 units across.
    GameObject& MakeGroupTree(bool billboard, Kavri::Material& material)
    {
        GameObject& prefab = m_Maker.Own(CreateGameObject("Oak", "Transform", "LODGroup", nullptr));
        prefab.SetIsPersistent(true);
        m_A = &MakePart("A", Vector3f(1, 0, 0), material);
        m_B = &MakePart("B", Vector3f(0, 0, 1), material);
        m_C = &MakePart("C", Vector3f(0, 0, 0), material);
        std::vector<std::vector<Renderer*>> levels = {{m_A, m_B}, {m_C}};
        if (billboard)
        {
            GameObject& far = m_Maker.Own(CreateGameObject("Far", "Transform", "BillboardRenderer", nullptr));
            far.SetIsPersistent(true);
            m_Asset = static_cast<BillboardAsset*>(Object::Produce(ClassID(BillboardAsset)));
            m_Asset->Reset();
            BillboardData& data = m_Asset->GetWritableData();
            data.width = 4;
            data.height = 8;
            data.imageTexCoords.push_back(Vector4f(0, 0, 1, 1));
            data.rotated.push_back(0);
            data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
            data.indices = {0, 1, 2, 0, 2, 3};
            data.material = &material;
            far.QueryComponent<BillboardRenderer>()->SetBillboard(m_Asset);
            levels.push_back({far.QueryComponent<BillboardRenderer>()});
        }
        std::vector<LOD> lods(levels.size());
        const float heights[] = {0.5f, 0.2f, 0.01f};
        for (size_t i = 0; i < levels.size(); ++i)
        {
            lods[i].screenRelativeHeight = heights[i];
            for (Renderer* renderer : levels[i])
            {
                LODRenderer entry;
                entry.renderer = renderer;
                lods[i].renderers.push_back(entry);
            }
        }
        LODGroup& group = *prefab.QueryComponent<LODGroup>();
        group.SetLODs(lods);
        group.SetSize(4);
        return prefab;
    }

    void Plant(GameObject& prefab, const std::vector<TreeInstance>& trees)
    {
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = &prefab;
        m_Data->GetTreeDatabase().SetTreePrototypes(prototypes);
        ASSERT_EQ(m_Data->GetTreeDatabase().GetPrototypes()[0].kind, kTreeKindLOD);
        m_Data->GetTreeDatabase().GetInstances() = trees;
        m_Data->GetTreeDatabase().UpdateTreeInstances();
    }

    static TreeInstance At(float x, float z, float width = 1, float height = 1, float rotation = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0, z);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.rotation = rotation;
        return tree;
    }

    // A camera at (500, 5, z) looking along +z toward the trees at z 600.
    Camera& CameraAt(float z)
    {
        Camera& camera = MakeCamera(Vector3f(500, 5, z));
        camera.SetFar(10000);
        return camera;
    }

    const TreeLODRenderers& LODTreesOf(Terrain& terrain, Camera& camera)
    {
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        Terrain::CameraRenderers* record = terrain.GetCameraRenderers(camera);
        EXPECT_NE(record, nullptr);
        EXPECT_NE(record->treeRenderer, nullptr);
        return *record->treeRenderer->GetLODTrees();
    }

    // The tree renderers the camera's whole cull keeps: (kind, level mask) in node order.
    static std::vector<std::pair<int, uint32_t>> Culled(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        std::vector<std::pair<int, uint32_t>> found;
        const IndexList& visible = results.visibleLists[kTerrainRenderers];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            const SceneNode& node = results.terrainNodes[size_t(visible.indices[i])];
            if (node.lodMask == 0)
                continue;
            found.push_back(
                {dynamic_cast<MeshIntermediateRenderer*>(node.renderer) != nullptr ? kTreeLODMesh : kTreeLODBillboard,
                 node.lodMask});
        }
        return found;
    }

    TreePrefabMaker m_Maker;
    MeshRenderer* m_A = nullptr;
    MeshRenderer* m_B = nullptr;
    MeshRenderer* m_C = nullptr;
    BillboardAsset* m_Asset = nullptr;
    SpeedTreeWindAsset* m_Wind = nullptr;
};
} // namespace

TEST_F(TreeLODRenderersTest, GivesEachTreeARendererPerListedMeshAndABillboardPlacedWithItsTurnAndScale)
{
    Kavri::Material& bark = m_Maker.MakeMaterial("Tests/Tree Bark");
    GameObject& prefab = MakeGroupTree(true, bark);
    // A quarter turn about y, twice as wide and three times as high.
    Plant(prefab, {At(0.5f, 0.6f), At(0.25f, 0.75f, 2, 3, 1.5707963f)});
    Terrain& terrain = MakeTerrain(Vector3f(10, 0, 20));
    Camera& camera = CameraAt(0);
    const TreeLODRenderers& trees = LODTreesOf(terrain, camera);

    const std::vector<TreeLODNode>& nodes = trees.GetNodes();
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(trees.GetFirstNodeOf(0), 0);
    EXPECT_EQ(trees.GetFirstNodeOf(1), 4);
    struct Expected
    {
        int kind;
        uint32_t mask;
    };
    const Expected expected[] = {{kTreeLODMesh, 1}, {kTreeLODMesh, 1}, {kTreeLODMesh, 2}, {kTreeLODBillboard, 4}};
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i].kind, expected[i % 4].kind);
        EXPECT_EQ(nodes[i].lodMask, expected[i % 4].mask);
        EXPECT_EQ(nodes[i].instance, int(i / 4));
        EXPECT_EQ(nodes[i].lodIndex, int(i / 4) + 1);
        EXPECT_FALSE(nodes[i].disabled && nodes[i].kind == kTreeLODMesh);
    }
    EXPECT_EQ(nodes[0].renderer, m_A->GetInstanceID());
    EXPECT_EQ(nodes[1].renderer, m_B->GetInstanceID());

    // The second tree's foot is (10 + 250, 0, 20 + 750). Part A sits at x 1 in the prefab: scaled
    // by 2 and turned a quarter about y, x becomes -z: its origin lands 2 units toward -z.
    const Vector3f foot(260, 0, 770);
    const Vector3f a = nodes[4].worldMatrix.MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(a.x, foot.x, 1e-3f);
    EXPECT_NEAR(a.z, foot.z - 2, 1e-3f);
    // A point 1 up in the part is 3 up in the world.
    EXPECT_NEAR(nodes[4].worldMatrix.MultiplyPoint3(Vector3f(0, 1, 0)).y - a.y, 3, 1e-4f);
    // Part B at z 1 lands 2 units toward +x; the billboard stands on the foot, unturned.
    const Vector3f b = nodes[5].worldMatrix.MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(b.x, foot.x + 2, 1e-3f);
    EXPECT_NEAR(b.z, foot.z, 1e-3f);
    EXPECT_EQ(nodes[7].worldMatrix.GetPosition(), foot);
    // The untouched first tree: part A exactly one unit along x from its foot.
    EXPECT_EQ(nodes[0].worldMatrix.GetPosition(), Vector3f(511, 0, 620));

    // One record per tree at its foot, the group's 4 units grown by the larger scale (3).
    const LODGroupManager& data = trees.GetLODData();
    ASSERT_EQ(data.GetLODGroupCount(), 3);
    EXPECT_EQ(data.GetLODGroupData(2).worldReferencePoint, foot);
    EXPECT_FLOAT_EQ(data.GetLODGroupData(1).worldSize, 4);
    EXPECT_FLOAT_EQ(data.GetLODGroupData(2).worldSize, 12);
    EXPECT_EQ(data.GetLODGroupData(2).lodCount, 3);
    EXPECT_NE(data.GetManagerID(), 0);
    EXPECT_EQ(GetLODGroupManagerByID(data.GetManagerID()), &data);

    // Each description has its scene node (renderer, record, levels) and world bounds, the
    // renderers in the tree renderer's blocks; the camera's cull takes them after the mesh trees'.
    const dynamic_array<SceneNode>& scene = trees.GetLODTreeNodes();
    ASSERT_EQ(scene.size(), nodes.size());
    ASSERT_EQ(trees.GetLODTreeBounds().size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene[i].lodArrayIndex, data.GetManagerID());
        EXPECT_EQ(scene[i].lodGroupIndex, nodes[i].lodIndex);
        EXPECT_EQ(scene[i].lodMask, nodes[i].lodMask);
        EXPECT_EQ(scene[i].disabled, nodes[i].disabled);
        EXPECT_EQ(trees.GetLODTreeBounds()[i].GetCenter(),
                  scene[i].renderer->GetTransformInfoDoNotUpdate().worldAABB.GetCenter());
    }
    // Part A of the second tree (bounds 2 up, 1 across) stands 2 units toward -z of the foot,
    // three times as high and twice as wide: its world centre is 6 up.
    EXPECT_EQ(trees.GetLODTreeBounds()[4].GetCenter(), Vector3f(260, 6, 768));
    TreeRenderer& owner = *terrain.GetCameraRenderers(camera)->treeRenderer;
    EXPECT_EQ(owner.GetRendererPool().GetBlockCount(), 1u);
    CullResults results;
    manager().CollectTreeSceneNodes(camera, results);
    ASSERT_EQ(results.terrainNodes.size(), nodes.size());
    EXPECT_EQ(results.terrainNodes[0].renderer, scene[0].renderer);

    // The next pass keeps them; removing a tree makes them again for the tree that is left.
    const BaseRenderer* kept = scene[0].renderer;
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(trees.GetLODTreeNodes()[0].renderer, kept);
    EXPECT_EQ(m_Data->GetTreeDatabase().RemoveTrees(0.5f, 0.6f, 0.001f, -1), 1);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    const TreeLODRenderers& left = *terrain.GetCameraRenderers(camera)->treeRenderer->GetLODTrees();
    EXPECT_EQ(left.GetLODTreeNodes().size(), 4u);
    EXPECT_EQ(left.GetLODData().GetLODGroupCount(), 2);
}

TEST_F(TreeLODRenderersTest, TheCameraCullKeepsOnlyTheLevelItChoosesByTheTreesRecord)
{
    Kavri::Material& bark = m_Maker.MakeMaterial("Tests/Tree Bark");
    GameObject& prefab = MakeGroupTree(false, bark);
    Plant(prefab, {At(0.5f, 0.6f)});
    MakeTerrain();
    // The tree is 4 units across. At 60 degrees of view, level 0 (half the screen) holds up to
    // 4 / (0.5 x 2 tan 30) = 6.9 units from its foot, level 1 (a fifth) up to 17.3, then nothing;
    // the cameras stand 5 up and 3, 10 and 30 units before it.
    struct Case
    {
        float z;
        std::vector<std::pair<int, uint32_t>> queued;
    };
    const Case cases[] = {{597, {{kTreeLODMesh, 1}, {kTreeLODMesh, 1}}}, {590, {{kTreeLODMesh, 2}}}, {570, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        Camera& camera = CameraAt(c.z);
        camera.SetFov(60);
        EXPECT_EQ(Culled(camera), c.queued);
        // No tree is queued with the camera itself (only the terrain's patches are).
        const IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.nodes[size_t(i)].lodMask, 0u) << i;
    }
}

TEST_F(TreeLODRenderersTest, ATreeOfNoWidthIsDrawnByNobodyUntilItGrowsAgain)
{
    Kavri::Material& bark = m_Maker.MakeMaterial("Tests/Tree Bark");
    GameObject& prefab = MakeGroupTree(false, bark);
    Plant(prefab, {At(0.5f, 0.6f, 0, 1)});
    Terrain& terrain = MakeTerrain();
    Camera& camera = CameraAt(597);
    const TreeLODRenderers& flat = LODTreesOf(terrain, camera);
    ASSERT_EQ(flat.GetNodes().size(), 3u);
    for (const TreeLODNode& node : flat.GetNodes())
        EXPECT_TRUE(node.disabled);
    EXPECT_TRUE(Culled(camera).empty());

    m_Data->GetTreeDatabase().SetTreeInstance(0, At(0.5f, 0.6f));
    const TreeLODRenderers& grown = LODTreesOf(terrain, camera);
    for (const TreeLODNode& node : grown.GetNodes())
        EXPECT_FALSE(node.disabled);
    EXPECT_EQ(Culled(camera).size(), 2u);
}

TEST_F(TreeLODRenderersTest, VisibleTreesTakeTheirWindAfterTheCullOneRecordPerTree)
{
    for (const bool withAsset : {false, true})
    {
        SCOPED_TRACE(withAsset ? "with a wind asset" : "without");
        Kavri::Material& bark = m_Maker.MakeMaterial("Tests/Tree Bark");
        bark.SetFloat(Tintral::FastPropertyName("_WindQuality"), 1);
        GameObject& prefab = MakeGroupTree(false, bark);
        // Part A's Tree component decides level 0.
        Tree& tree = *static_cast<Tree*>(AddComponentByClassName(m_A->GetGameObject(), "Tree", nullptr));
        if (withAsset)
        {
            m_Wind = static_cast<SpeedTreeWindAsset*>(Object::Produce(ClassID(SpeedTreeWindAsset)));
            m_Wind->Reset();
            tree.SetSpeedTreeWindAsset(m_Wind);
        }
        Plant(prefab, {At(0.5f, 0.6f), At(0.502f, 0.6f)});
        Terrain& terrain = MakeTerrain();
        Camera& camera = CameraAt(597);
        const TreeLODRenderers& trees = LODTreesOf(terrain, camera);
        ASSERT_EQ(trees.GetWindRecords().size(), withAsset ? 2u : 0u);
        for (const TreeLODNode& node : trees.GetNodes())
            EXPECT_EQ(node.windIndex, withAsset ? node.instance : -1);

        // The cull found the first tree's two level-0 parts visible, the second tree's not.
        CullResults results;
        manager().CollectTreeSceneNodes(camera, results);
        const dynamic_array<SceneNode>& list = results.terrainNodes;
        std::vector<int32_t> visible;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].lodMask == 1 && list[i].lodGroupIndex == 1)
                visible.push_back(int32_t(i));
        ASSERT_EQ(visible.size(), 2u);
        for (int32_t index : visible)
            EXPECT_EQ(list[size_t(index)].renderer->GetCustomProperties(), nullptr) << "no wind before the cull";
        IndexList lists[kRendererListCount];
        lists[kTerrainRenderers].indices = visible.data();
        lists[kTerrainRenderers].size = int32_t(visible.size());
        RendererCullData data[kRendererListCount];
        data[kTerrainRenderers] = {results.terrainBounds.data(), list.data(), int(list.size())};
        GlobalCallbacks::Get().cullRenderers.Invoke(lists, data);

        const BaseRenderer* first = list[size_t(visible[0])].renderer;
        const BaseRenderer* second = list[size_t(visible[1])].renderer;
        if (withAsset)
        {
            // One request for the tree, shared by both parts; none for the tree not seen.
            EXPECT_EQ(trees.GetWindRecords()[0].m_Flags & TreeWindRecord::kUpdatedThisFrame,
                      TreeWindRecord::kUpdatedThisFrame);
            EXPECT_EQ(trees.GetWindRecords()[1].m_Flags, 0);
            ASSERT_NE(first->GetCustomProperties(), nullptr);
            ASSERT_NE(second->GetCustomProperties(), nullptr);
            EXPECT_EQ(first->GetCustomProperties()->GetHash(), second->GetCustomProperties()->GetHash());
            EXPECT_NE(first->GetCustomProperties()->FindFloat(Tintral::FastPropertyName("_WindEnabled")), nullptr);
            // A shadow caster's cull finding them again asks nothing more; the next pass asks
            // again (the kept records' flags start over when the nodes are collected).
            GlobalCallbacks::Get().cullRenderers.Invoke(lists, data);
            EXPECT_EQ(trees.GetWindRecords()[0].m_Flags & TreeWindRecord::kUpdatedThisFrame,
                      TreeWindRecord::kUpdatedThisFrame);
            CullResults next;
            manager().CollectTreeSceneNodes(camera, next);
            EXPECT_EQ(trees.GetWindRecords()[0].m_Flags, 0);
            data[kTerrainRenderers] = {next.terrainBounds.data(), next.terrainNodes.data(),
                                       int(next.terrainNodes.size())};
            GlobalCallbacks::Get().cullRenderers.Invoke(lists, data);
            EXPECT_EQ(trees.GetWindRecords()[0].m_Flags & TreeWindRecord::kUpdatedThisFrame,
                      TreeWindRecord::kUpdatedThisFrame);
        }
        else
        {
            // Nothing of their own to carry: they may batch.
            for (const BaseRenderer* renderer : {first, second})
            {
                EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
                EXPECT_TRUE(renderer->AllowsBatching());
            }
        }
        terrain.SetEnabled(false);
    }
}

// Lightmap settings installed as the scene's for the test's length, whose probes hold the
// terrain's baked set: 3 probes at 10 under the terrain's hash in the scene mapping.
class ScopedTreeProbeSet
{
public:
    explicit ScopedTreeProbeSet(const Terrain& terrain)
        : m_Terrain(terrain.GetInstanceID()), m_Saved(GetManagerPtrFromContext(ManagerContext::kLightmapSettings))
    {
        LightProbeData data;
        data.m_Positions.resize(13);
        ProbeSetIndex set;
        set.m_Hash = hash;
        set.m_Offset = 10;
        set.m_Size = 3;
        data.m_ProbeSets.push_back(set);
        data.m_NonTetrahedralizedProbeSetIndexMap[hash] = 0;
        m_Probes->SetData(data);
        Install();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings.Get());
    }
    // The terrain's mapping entry and the probes, again.
    void Install()
    {
        GIRendererInformation entry;
        entry.renderer = PPtr<Object>(m_Terrain);
        entry.instanceHash = hash;
        m_Settings->GetSceneMapping().m_Renderers.assign(1, entry);
        m_Settings->GetSceneMapping().RebuildRendererLookup();
        m_Settings->SetLightProbes(m_Probes.Get());
    }
    ~ScopedTreeProbeSet() { SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved); }
    ScopedTreeProbeSet(const ScopedTreeProbeSet&) = delete;
    ScopedTreeProbeSet& operator=(const ScopedTreeProbeSet&) = delete;

    LightmapSettings& settings() { return *m_Settings; }

private:
    const Hash128 hash = Hash128(0x7EE5, 0x5E7);
    int32_t m_Terrain;
    Scoped<LightmapSettings> m_Settings;
    Scoped<LightProbes> m_Probes;
    Object* m_Saved;
};

// The manager finds the terrain's set through the scene mapping; the renderers that use probes
// (here parts A and C and the billboard; part B uses none) take their tree's probe of the set, trees
// past the set and terrains without one blend the scene's probes.
TEST_F(TreeLODRenderersTest, ProbeUsingRenderersTakeTheirTreesProbeOfTheTerrainsBakedSet)
{
    Kavri::Material& bark = m_Maker.MakeMaterial("Tests/Tree Bark");
    GameObject& prefab = MakeGroupTree(true, bark);
    m_A->SetLightProbeModeInternal(kLightProbeModeBlend);
    m_B->SetLightProbeModeInternal(kLightProbeModeOff);
    m_C->SetLightProbeModeInternal(kLightProbeModeBlend);
    Renderer* far = prefab.QueryComponent<LODGroup>()->GetLODs().back().renderers[0].renderer;
    far->SetLightProbeModeInternal(kLightProbeModeBlend);
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 4; ++i)
        trees.push_back(At(0.5f + 0.001f * float(i), 0.6f));
    Plant(prefab, trees);
    Terrain& terrain = MakeTerrain();
    Camera& camera = CameraAt(597);
    ScopedTreeProbeSet set(terrain);

    // (mode, probe) of tree i's parts A, B, C and billboard (nodes 4i .. 4i + 3).
    const auto probesOf = [&](const TreeLODRenderers& lodTrees, int tree) {
        std::vector<std::pair<int, int>> found;
        for (int k = 0; k < 4; ++k)
        {
            const BaseRenderer& renderer = *lodTrees.GetLODTreeNodes()[size_t(4 * tree + k)].renderer;
            found.push_back({renderer.GetLightProbeMode(), renderer.GetSpecifiedLightProbeIndex()});
        }
        return found;
    };
    const std::pair<int, int> off(kLightProbeModeOff, -1);
    const std::pair<int, int> blend(kLightProbeModeBlend, -1);
    const auto probe = [](int index) { return std::make_pair(int(kLightProbeModeSpecified), index); };
    const TreeLODRenderers& lodTrees = LODTreesOf(terrain, camera);
    EXPECT_EQ(TerrainManager::FindTreeProbeRange(terrain), std::make_pair(10, 3));
    EXPECT_EQ(probesOf(lodTrees, 0), (std::vector<std::pair<int, int>>{probe(10), off, probe(10), probe(10)}));
    EXPECT_EQ(probesOf(lodTrees, 2), (std::vector<std::pair<int, int>>{probe(12), off, probe(12), probe(12)}));
    EXPECT_EQ(probesOf(lodTrees, 3), (std::vector<std::pair<int, int>>{blend, off, blend, blend}));

    // Without the set (the terrain bakes none, the mapping lacks it, no probes): every tree blends.
    struct Case
    {
        const char* name;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"baking off", [&] { terrain.SetBakeLightProbesForTrees(false); }},
        {"no mapping entry",
         [&] {
             set.settings().GetSceneMapping().m_Renderers.clear();
             set.settings().GetSceneMapping().RebuildRendererLookup();
         }},
        {"no probes", [&] { set.settings().SetLightProbes(nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.remove();
        const TreeLODRenderers& without = LODTreesOf(terrain, camera);
        EXPECT_EQ(TerrainManager::FindTreeProbeRange(terrain), std::make_pair(-1, 0));
        EXPECT_EQ(probesOf(without, 0), (std::vector<std::pair<int, int>>{blend, off, blend, blend}));
        terrain.SetBakeLightProbesForTrees(true);
        set.Install();
    }
}

// 20,000 billboards of 4 vertices and 6 indices drawn together: a run ends before the billboard
// that would take it past 32000 indices, so each holds at most 32000 / 6 = 5333 (16-bit indices
// and one dynamic batch never overflow), and 20,000 need four runs.
TEST_F(TreeLODRenderersTest, BillboardsOfManyTreesDrawInRunsWithinTheBatchLimits)
{
    GetBillboardBatchManager(); // the renderers' start-up makes it in the player
    Kavri::Material& bark = m_Maker.MakeMaterial("Tests/Tree Bark");
    GameObject& prefab = MakeGroupTree(true, bark);
    // Only the billboard level: the group's parts are left out.
    LODGroup& group = *prefab.QueryComponent<LODGroup>();
    std::vector<LOD> levels = {group.GetLODs().back()};
    group.SetLODs(levels);
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 20000; ++i)
        trees.push_back(At(0.4f + 0.2f * float(i % 100) / 100, 0.4f + 0.2f * float(i / 100) / 200));
    Plant(prefab, trees);
    Terrain& terrain = MakeTerrain();
    // Within 4 / (0.01 x 2 tan 30) = 346 units of every tree, so the card level holds.
    Camera& camera = CameraAt(350);
    LODTreesOf(terrain, camera);
    // The batch manager groups the asset at its update; the next pass hands out its material.
    GetBillboardBatchManager().Update();
    const TreeLODRenderers& lodTrees = LODTreesOf(terrain, camera);
    ASSERT_EQ(lodTrees.GetBillboardAssets().size(), 1u);
    ASSERT_NE(lodTrees.GetBillboardAssets()[0].material, nullptr);

    std::vector<RenderMultipleMeshItem> items;
    for (const SceneNode& node : lodTrees.GetLODTreeNodes())
        if (!node.disabled)
        {
            RenderMultipleMeshItem item;
            item.renderer = node.renderer;
            item.matrix = item.renderer->GetTransformInfoDoNotUpdate().worldMatrix;
            items.push_back(item);
        }
    ASSERT_EQ(items.size(), 20000u);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    RenderMultipleMeshData data;
    data.items = items.data();
    data.count = int(items.size());
    data.allowDynamicBatching = true;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    items[0].renderer->RenderMultiple(data, channels);
    SetGfxDevice(nullptr);
    ASSERT_EQ(device.draws.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(device.draws[i].range.vertexCount, 4u * 5333u) << i;
    EXPECT_EQ(device.draws[3].range.vertexCount, 4u * (20000u - 3 * 5333u));
}

TEST(TreeLODData, ManagersOtherThanTheGlobalOneTakeTheLowestFreeIDAndGiveItBack)
{
    const LODGroupManager& global = GetLODGroupManager();
    EXPECT_EQ(global.GetManagerID(), 0);
    auto first = std::make_unique<LODGroupManager>(kMemTerrain);
    auto second = std::make_unique<LODGroupManager>(kMemTerrain);
    const int firstID = first->GetManagerID();
    EXPECT_GE(firstID, 1);
    EXPECT_GT(second->GetManagerID(), firstID);
    first.reset();
    EXPECT_EQ(GetLODGroupManagerByID(firstID), nullptr);
    auto again = std::make_unique<LODGroupManager>(kMemTerrain);
    EXPECT_EQ(again->GetManagerID(), firstID);
    EXPECT_EQ(GetLODGroupManagerByID(0), &global);
    const int count = GetLODGroupManagerIDCount();
    second.reset();
    EXPECT_LT(GetLODGroupManagerIDCount(), count);
}
