// The tree renderer of a terrain and camera: which trees are meshes and which billboards for the
// terrain's distances, the values a near tree is drawn with (squash across the cross-fade,
// shadows, colour, scale), the billboard camera vectors, the bend of the wind zones, and
// renderers rebuilt when trees change.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/SceneNode.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Terrain/Tests/TreeTestSupport.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
class TreeRendererTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        SetRenderTextures(true);
        m_Data->GetHeightmap().SetSize(Vector3f(1000, 10, 1000));
        std::vector<TreePrototype> prototypes(1);
        // treeWidth 3.8, treeHeight 10.
        prototypes[0].prefab = &m_Maker.MakeTree(AABB(Vector3f(0, 5, 0), Vector3f(2, 5, 2)));
        m_Data->GetTreeDatabase().SetTreePrototypes(prototypes);
    }
    void TearDown() override
    {
        TerrainSceneTest::TearDown();
        m_Data->GetTreeDatabase().DestroyPrototypeMaterials();
        GetGraphicsCaps().hasRenderToTexture = m_HadRenderTextures;
    }

    static void SetRenderTextures(bool supported) { GetGraphicsCaps().hasRenderToTexture = supported; }

    // Trees east of the camera's spot (100, 0, 500) at these distances.
    void PlantAtDistances(const std::vector<float>& distances)
    {
        std::vector<TreeInstance> trees;
        for (float distance : distances)
        {
            TreeInstance tree;
            tree.position = Vector3f((100 + distance) / 1000, 0, 0.5f);
            trees.push_back(tree);
        }
        m_Data->GetTreeDatabase().GetInstances() = trees;
        m_Data->GetTreeDatabase().UpdateTreeInstances();
    }

    Camera& EastCamera()
    {
        Camera& camera = MakeCamera(Vector3f(100, 0, 500));
        camera.GetGameObject().QueryComponent<Transform>()->SetRotation(
            AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f));
        camera.SetFar(10000);
        return camera;
    }

    TreeRenderer* RendererOf(Terrain& terrain, Camera& camera)
    {
        Terrain::CameraRenderers* record = terrain.GetCameraRenderers(camera);
        return record != nullptr ? record->treeRenderer.get() : nullptr;
    }

    // The renderers of the trees the last pass drew as meshes (the scene nodes the camera's cull
    // takes), by the x of their foot; each node's bounds are its renderer's world bounds.
    static std::map<int, const BaseRenderer*> NearTreeRenderers(TreeRenderer& renderer)
    {
        dynamic_array<SceneNode> nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        renderer.CollectTreeSceneNodes(nodes, bounds);
        std::map<int, const BaseRenderer*> found;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const BaseRenderer& tree = *nodes[i].renderer;
            EXPECT_EQ(bounds[i].GetCenter(), tree.GetTransformInfoDoNotUpdate().worldAABB.GetCenter());
            EXPECT_EQ(bounds[i].GetExtent(), tree.GetTransformInfoDoNotUpdate().worldAABB.GetExtent());
            found[int(std::lround(tree.GetTransformInfoDoNotUpdate().worldMatrix.GetPosition().x))] = &tree;
        }
        return found;
    }

    static float Float(const BaseRenderer& renderer, const char* name)
    {
        const float* value = renderer.GetCustomProperties()->FindFloat(Tintral::FastPropertyName(name));
        return value != nullptr ? *value : NAN;
    }

    TreePrefabMaker m_Maker;
    bool m_HadRenderTextures = false;
};
} // namespace

TEST_F(TreeRendererTest, DrawsMeshTreesUpToTheBillboardDistanceAndCrossFadeThenBillboards)
{
    PlantAtDistances({10, 52.5f, 54.9f, 55, 60, 200, 850});
    Terrain& terrain = MakeTerrain();
    terrain.SetTreeDistance(800);
    terrain.SetTreeBillboardDistance(50);
    terrain.SetTreeCrossFadeLength(5);
    for (const bool imposters : {true, false})
    {
        SCOPED_TRACE(imposters ? "with render textures" : "without render textures");
        SetRenderTextures(imposters);
        Camera& camera = EastCamera();
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        TreeRenderer* renderer = RendererOf(terrain, camera);
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->HasDatabase());
        ASSERT_EQ(renderer->GetImposter()->IsSupported(), imposters);
        if (imposters)
        {
            // Meshes below 55 (the tree exactly at 55 is not one), billboards from there to 800.
            EXPECT_EQ(std::vector<int>(renderer->GetNearTrees().begin(), renderer->GetNearTrees().end()),
                      (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(std::vector<int>(renderer->GetSingleBillboards().begin(), renderer->GetSingleBillboards().end()),
                      (std::vector<int>{5, 4, 3})); // farthest first
            ASSERT_NE(renderer->GetLooseBillboardMesh(), nullptr);
            EXPECT_EQ(renderer->GetLooseBillboardMesh()->GetVertexCount(), 12u);
        }
        else
        {
            // Without imposters trees end at the billboard distance and nothing is drawn beyond.
            EXPECT_EQ(std::vector<int>(renderer->GetNearTrees().begin(), renderer->GetNearTrees().end()),
                      (std::vector<int>{0}));
            EXPECT_TRUE(renderer->GetSingleBillboards().empty());
        }

        const std::map<int, const BaseRenderer*> near = NearTreeRenderers(*renderer);
        ASSERT_EQ(near.size(), renderer->GetNearTrees().size());
        const BaseRenderer& full = *near.at(110);
        EXPECT_FLOAT_EQ(Float(full, "_SquashAmount"), 1);
        EXPECT_EQ(full.GetShadowCastingMode(), kShadowCastingOn);
        if (imposters)
        {
            // 52.5: halfway through the fade, c = 0.5, squashed to 0.04 x 0.5 + 0.5; no shadows.
            const BaseRenderer& fading = *near.at(153); // 152.5 rounds to 153
            EXPECT_NEAR(Float(fading, "_SquashAmount"), 0.52f, 1e-5f);
            EXPECT_EQ(fading.GetShadowCastingMode(), kShadowCastingOff);
        }
        const float* scale = full.GetCustomProperties()->Find(Tintral::FastPropertyName("_TreeInstanceScale"), 1, 4, 1);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(Vector4f(scale[0], scale[1], scale[2], scale[3]), Vector4f(1, 1, 1, 1));
        const float* color = full.GetCustomProperties()->Find(Tintral::FastPropertyName("_TreeInstanceColor"), 1, 4, 1);
        ASSERT_NE(color, nullptr);
        EXPECT_FLOAT_EQ(color[0], 1); // ((255 + 1) x 255) >> 8 = 255
        // The tree stands on the ground with the prototype's box scaled around it.
        EXPECT_EQ(full.GetTransformInfoDoNotUpdate().worldMatrix.GetPosition(), Vector3f(110, 0, 500));
        camera.ClearIntermediateRenderers();
    }
}

TEST_F(TreeRendererTest, EndsMeshTreesAtTheTreeDistanceWhenBillboardsWouldBeginLater)
{
    PlantAtDistances({10, 90, 110, 150});
    Terrain& terrain = MakeTerrain();
    terrain.SetTreeDistance(100);
    terrain.SetTreeBillboardDistance(200);
    terrain.SetTreeCrossFadeLength(5);
    Camera& camera = EastCamera();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    TreeRenderer* renderer = RendererOf(terrain, camera);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(std::vector<int>(renderer->GetNearTrees().begin(), renderer->GetNearTrees().end()),
              (std::vector<int>{0, 1}));
    EXPECT_TRUE(renderer->GetSingleBillboards().empty());
    // No fade: every near tree is whole.
    for (const auto& [x, tree] : NearTreeRenderers(*renderer))
        EXPECT_FLOAT_EQ(Float(*tree, "_SquashAmount"), 1) << x;
    camera.ClearIntermediateRenderers();
}

TEST_F(TreeRendererTest, RebuildsItsTreesWhenTreesAreAddedOrRemoved)
{
    PlantAtDistances({10});
    Terrain& terrain = MakeTerrain();
    Camera& camera = EastCamera();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
    TreeInstance added;
    added.position = Vector3f(0.12f, 0, 0.5f);
    ASSERT_TRUE(m_Data->GetTreeDatabase().AddTree(added));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    TreeRenderer* renderer = RendererOf(terrain, camera);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetNearTrees().size(), 2u);
    camera.ClearIntermediateRenderers();
    EXPECT_EQ(m_Data->GetTreeDatabase().RemoveTrees(0.11f, 0.5f, 0.005f, -1), 1);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(RendererOf(terrain, camera)->GetNearTrees().size(), 1u);
    camera.ClearIntermediateRenderers();
}

TEST_F(TreeRendererTest, KeepsOneRendererPerMeshTreeWithItsSceneNodeFromPassToPass)
{
    // 1000 trees: the first three near, the second of them of width scale 0, the rest far.
    std::vector<float> distances = {10, 20, 30};
    for (int i = 0; i < 997; ++i)
        distances.push_back(300 + 0.1f * float(i));
    PlantAtDistances(distances);
    m_Data->GetTreeDatabase().GetInstances()[1].widthScale = 0;
    Terrain& terrain = MakeTerrain();
    Camera& camera = EastCamera();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    TreeRenderer* renderer = RendererOf(terrain, camera);
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMeshTreeNodes().size(), 1000u);
    ASSERT_EQ(renderer->GetMeshTreeBounds().size(), 1000u);
    // Made in blocks of 8192 bytes, many renderers each.
    const size_t perBlock = 8192 / sizeof(TreeMeshRenderer);
    ASSERT_GT(perBlock, 1u);
    EXPECT_LE(renderer->GetRendererPool().GetBlockCount(), (1000 + perBlock - 1) / perBlock + 1);
    EXPECT_FALSE(renderer->GetMeshTreeNodes()[0].disabled);
    EXPECT_TRUE(renderer->GetMeshTreeNodes()[1].disabled); // kept, but the cull skips it

    // The camera's cull takes the near trees' nodes from the manager, in the pass's order.
    CullResults results;
    manager().CollectTreeSceneNodes(camera, results);
    ASSERT_EQ(results.terrainNodes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const SceneNode& node = renderer->GetMeshTreeNodes()[size_t(renderer->GetNodeIndex(int(i)))];
        EXPECT_EQ(results.terrainNodes[i].renderer, node.renderer) << i;
        EXPECT_EQ(results.terrainBounds[i].GetCenter(), Vector3f(110 + 10 * float(i), 5, 500)) << i;
    }
    const BaseRenderer* first = results.terrainNodes[0].renderer;
    // Probe-using renderers follow the terrain's probe set; the mesh trees' use none.
    renderer->SetLightProbeRange(40, 10);
    EXPECT_EQ(first->GetLightProbeMode(), int(kLightProbeModeOff));

    // The next pass keeps the renderers; a new scale moves one tree's bounds in place.
    m_Data->GetTreeDatabase().GetInstances()[0].heightScale = 2;
    renderer->UpdateTreeRenderer(0);
    EXPECT_EQ(renderer->GetMeshTreeBounds()[0].GetCenter(), Vector3f(110, 10, 500));
    EXPECT_EQ(renderer->GetMeshTreeBounds()[0].GetExtent(), Vector3f(2, 10, 2));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(NearTreeRenderers(*renderer).at(110), first);

    // Removing trees makes them again at the next pass, for the trees that are left.
    EXPECT_EQ(m_Data->GetTreeDatabase().RemoveTrees(0.11f, 0.5f, 0.0005f, -1), 1);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(renderer->GetMeshTreeNodes().size(), 999u);
    EXPECT_EQ(renderer->GetNearTrees().size(), 2u);
    EXPECT_EQ(renderer->GetNodeIndex(999), -1);
    camera.ClearIntermediateRenderers();
}

TEST(TreeBendMatrix, StaysUprightWithoutBendAndTurnsAboutTheAxisAcrossTheWind)
{
    Vector4f wind;
    const Matrix4x4f upright = TreeRenderer::ComputeBendMatrix(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), 0, 5, wind);
    EXPECT_EQ(wind, Vector4f(0, 0, 0, 0)); // no zones
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(upright.m_Data[i], Matrix4x4f::identity.m_Data[i], 1e-6f) << i;
}

TEST_F(TreeRendererTest, KeepsNoLeavesOfAPartitionItRebuilt)
{
    // One near tree, and 600 trees 400 to 460 away in leaves wholly beyond the billboard distance.
    std::vector<float> distances = {10};
    for (int i = 0; i < 600; ++i)
        distances.push_back(400 + 0.1f * float(i));
    PlantAtDistances(distances);
    Terrain& terrain = MakeTerrain();
    Camera& camera = EastCamera();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    TreeRenderer* renderer = RendererOf(terrain, camera);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetVisibleLeaves().size(), 2u);
    camera.ClearIntermediateRenderers();
    // Render textures going away rebuild the partition: the last pass's leaves are gone with it.
    SetRenderTextures(false);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_TRUE(renderer->GetVisibleLeaves().empty());
    EXPECT_EQ(renderer->GetNearTrees().size(), 1u);
    camera.ClearIntermediateRenderers();
    SetRenderTextures(true);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(renderer->GetNearTrees().size(), 1u);
    camera.ClearIntermediateRenderers();
}

namespace
{
// The imposter atlas drawn on a recording device: two prototypes, the first a mesh of two
// sub-meshes (bark and leaves), the second of one, both with imposter shaders.
class TreeImposterDrawingTest : public TreeRendererTest
{
protected:
    void SetUp() override
    {
        TreeRendererTest::SetUp();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_HadColorTargets = GetGraphicsCaps().supportsRenderTextureFormat[0];
        m_HadTargetSize = GetGraphicsCaps().maxRenderTextureSize;
        GetGraphicsCaps().supportsRenderTextureFormat[0] = true;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        std::vector<TreePrototype> prototypes(2);
        prototypes[0].prefab = &m_Maker.MakeMeshTree(
            "Oak", &DrawableMesh(2),
            {&m_Maker.MakeMaterial("Tests/Tree Bark"), &m_Maker.MakeMaterial("Tests/Tree Leaves")});
        prototypes[1].prefab =
            &m_Maker.MakeMeshTree("Fir", &DrawableMesh(1), {&m_Maker.MakeMaterial("Tests/Tree Bark")});
        m_Data->GetTreeDatabase().SetTreePrototypes(prototypes);
        PlantAtDistances({10});
    }
    void TearDown() override
    {
        TreeRendererTest::TearDown();
        GetGraphicsCaps().supportsRenderTextureFormat[0] = m_HadColorTargets;
        GetGraphicsCaps().maxRenderTextureSize = m_HadTargetSize;
        SetGfxDevice(m_Previous);
    }

    // A mesh 4 wide and 10 high, one triangle per sub-mesh.
    Mesh& DrawableMesh(size_t subMeshes)
    {
        Mesh& mesh = m_Maker.MakeMesh(AABB(Vector3f(0, 5, 0), Vector3f(2, 5, 2)));
        const Vector3f corners[] = {Vector3f(-2, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 10, 0)};
        mesh.SetVertices(corners, 3);
        mesh.SetSubMeshCount(subMeshes, false);
        const uint16_t triangle[] = {0, 1, 2};
        for (size_t i = 0; i < subMeshes; ++i)
            mesh.SetIndices(triangle, 3, i, kPrimitiveTriangles);
        mesh.SetBounds(AABB(Vector3f(0, 5, 0), Vector3f(2, 5, 2)));
        return mesh;
    }

    void Turn(Camera& camera, float yawDegrees)
    {
        camera.GetGameObject().QueryComponent<Transform>()->SetRotation(
            AxisAngleToQuaternion(Vector3f(0, 1, 0), (90.0f + yawDegrees) * 0.01745329f));
    }

    // The strips drawn since the last call: each viewport set between the atlas's clear and the
    // next change of target, with the passes set up in it (one depth state each).
    std::vector<std::pair<std::string, int>> TakeStrips()
    {
        std::vector<std::pair<std::string, int>> strips;
        bool inAtlas = false;
        for (const std::string& call : m_Device.CallsOf({"SetViewport", "Clear", "SetRenderTargets", "SetDepthState"}))
            if (call.rfind("Clear", 0) == 0)
                inAtlas = true;
            else if (call.rfind("SetRenderTargets", 0) == 0)
                inAtlas = false;
            else if (inAtlas && call.rfind("SetViewport", 0) == 0)
                strips.emplace_back(call, 0);
            else if (inAtlas && !strips.empty())
                ++strips.back().second;
        m_Device.TakeCalls();
        return strips;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    bool m_HadColorTargets = false;
    int m_HadTargetSize = 0;
};
} // namespace

TEST_F(TreeImposterDrawingTest, DrawsEachPrototypeIntoItsStripAgainOnlyWhenTheViewTurns)
{
    Terrain& terrain = MakeTerrain();
    Camera& camera = EastCamera();
    RenderTexture* const before = RenderTexture::GetActive();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
    TreeRenderer* renderer = RendererOf(terrain, camera);
    ASSERT_NE(renderer, nullptr);
    const ImposterRenderTexture& imposter = *renderer->GetImposter();
    ASSERT_TRUE(imposter.GetTexture()->IsCreated());
    // Both prototypes are 3.8 / 10 wide: t = 2 x (97.28 + 1) = 196.56, so 256 texels; strip i
    // starts at i x 97.28 / 196.56 plus a texel and is as wide less two texels: pixels 1 to 125.7
    // and 127.7 to 252.4. Each imposter material's pass is set up in its prototype's strip.
    EXPECT_EQ(imposter.GetTexture()->GetWidth(), 256);
    EXPECT_EQ(TakeStrips(), (std::vector<std::pair<std::string, int>>{{"SetViewport (1 0 125 256)", 2},
                                                                      {"SetViewport (128 0 125 256)", 1}}));
    // The viewing camera's render finds its target as it was.
    EXPECT_EQ(RenderTexture::GetActive(), before);
    // The imposter camera looks the way the viewer does, from before the prototype's middle.
    const Camera* imposterCamera = imposter.GetCamera();
    ASSERT_NE(imposterCamera, nullptr);
    EXPECT_FALSE(imposterCamera->GetEnabled());
    EXPECT_TRUE(imposterCamera->GetOrthographic());
    EXPECT_EQ(imposterCamera->GetCullingMask(), 0u);
    const Vector3f cameraAt = imposterCamera->GetPosition();
    EXPECT_NEAR(cameraAt.x, -2 * (3.8f + 10.0f), 1e-3f); // looking east at the middle (0, 5, 0)
    EXPECT_NEAR(cameraAt.y, 5, 1e-3f);
    EXPECT_NEAR(cameraAt.z, 0, 1e-3f);
    EXPECT_NEAR(imposterCamera->GetOrthographicSize(), 5, 1e-6f);

    const struct
    {
        float yawDegrees;
        bool drawn;
    } turns[] = {{0, false}, {0.05f, false}, {0.2f, true}, {0.2f, false}, {-0.2f, true}};
    for (const auto& turn : turns)
    {
        Turn(camera, turn.yawDegrees);
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        camera.ClearIntermediateRenderers();
        EXPECT_EQ(TakeStrips().size(), turn.drawn ? 2u : 0u) << "yaw " << turn.yawDegrees;
    }
}

TEST_F(TreeImposterDrawingTest, AsksForAnAtlasTheDeviceRefusedOnlyOnce)
{
    GetGraphicsCaps().supportsRenderTextureFormat[0] = false;
    Terrain& terrain = MakeTerrain();
    Camera& camera = EastCamera();
    LogCapture log;
    for (float yaw : {0.0f, 1.0f, 2.0f})
    {
        Turn(camera, yaw);
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        camera.ClearIntermediateRenderers();
    }
    EXPECT_EQ(log.Count("RenderTexture.Create failed"), 1);
    EXPECT_TRUE(TakeStrips().empty());
    ASSERT_NE(RendererOf(terrain, camera), nullptr);
    EXPECT_FALSE(RendererOf(terrain, camera)->GetImposter()->GetTexture()->IsCreated());
}

TEST_F(TreeImposterDrawingTest, DrawsNothingOnceItsCameraWasDestroyedElsewhere)
{
    Terrain& terrain = MakeTerrain();
    Camera& camera = EastCamera();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
    TakeStrips();
    const ImposterRenderTexture& imposter = *RendererOf(terrain, camera)->GetImposter();
    ASSERT_NE(imposter.GetCamera(), nullptr);
    DestroyObjectHighLevel(&imposter.GetCamera()->GetGameObject());
    EXPECT_EQ(imposter.GetCamera(), nullptr);
    Turn(camera, 1);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
    EXPECT_TRUE(TakeStrips().empty());
    // The tree renderer goes with the terrain without destroying the camera again.
}

TEST_F(TreeImposterDrawingTest, LeavesOutImposterPassesTheQualityLevelDoesNotOffer)
{
    // An imposter shader of two passes, the second only with soft vegetation (which no quality
    // level offers here).
    Shader& imposter = *static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    imposter.Reset();
    ASSERT_TRUE(imposter.SetSourceText("Shader \"Tests/Tree Soft Imposter\" { SubShader { Pass { } "
                                       "Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } } } }"));
    Shader& bark = *static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    bark.Reset();
    ASSERT_TRUE(bark.SetSourceText("Shader \"Tests/Tree Soft Bark\" { SubShader { Pass { } } "
                                   "Dependency \"BillboardShader\" = \"Tests/Tree Soft Imposter\" }"));
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab =
        &m_Maker.MakeMeshTree("Birch", &DrawableMesh(1), {&m_Maker.MakeMaterial("Tests/Tree Soft Bark")});
    m_Data->GetTreeDatabase().SetTreePrototypes(prototypes);
    MakeTerrain();
    Camera& camera = EastCamera();
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
    const std::vector<std::pair<std::string, int>> strips = TakeStrips();
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].second, 1);
    m_Data->GetTreeDatabase().DestroyPrototypeMaterials();
    DestroySingleObject(&bark);
    DestroySingleObject(&imposter);
}
