// Drawing the chosen patches on a recording device: one draw per drawn patch with the index
// layout of its edge mask, vertices that lie on the heightmap, buffers recycled as patches change
// level, queued patches that outlive their renderer, and the terrain's lightmaps on every queued
// patch and in its detail renderer.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/PatchIndexLayouts.h"
#include "Runtime/Terrain/PatchVertex.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

using namespace TerrainTests;
using namespace TerrainPatches;

namespace
{
// The scene fixture drawing on a recording device, with a hilly asset and a material.
class TerrainDrawingTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        std::vector<float> values(65 * 65);
        for (int z = 0; z < 65; ++z)
            for (int x = 0; x < 65; ++x)
                values[z * 65 + x] = 0.5f + 0.4f * std::sin(x * 0.5f) * std::cos(z * 0.3f);
        m_Data->GetHeightmap().SetHeights(0, 0, 65, 65, values.data(), false);
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Channels.Bind(kShaderChannelNormal, 1);
        m_Channels.Bind(kShaderChannelTexCoord0, 2);
    }
    void TearDown() override
    {
        for (Camera* camera : m_Cameras)
            camera->ClearIntermediateRenderers();
        TerrainSceneTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    Camera& MakeDrawingCamera(const Vector3f& position)
    {
        Camera& camera = MakeCamera(position);
        m_Cameras.push_back(&camera);
        return camera;
    }

    // Draws what the camera's list holds, as the camera's rendering would; the list is emptied.
    void DrawQueued(Camera& camera)
    {
        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (const SceneNode& node : list.nodes)
            node.renderer->Render(0, m_Channels);
        camera.ClearIntermediateRenderers();
    }

    int CountCalls(const char* operation) const { return static_cast<int>(m_Device.CallsOf({operation}).size()); }

    RecordingGfxDevice m_Device;
    ChannelAssigns m_Channels;
    std::vector<Camera*> m_Cameras;

private:
    GfxDevice* m_Previous = nullptr;
};

// The dynamic UV scale-offset of a stored terrain (only a terrain read from its file has one).
struct StoredDynamicUVST
{
    Vector4f dynamicUVST;
    static const char* GetTypeString() { return "Terrain"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(dynamicUVST, "m_DynamicUVST");
    }
};

int DrawnPatchCount(TerrainRenderer& renderer)
{
    int drawn = 0;
    for (const PatchNode& node : renderer.GetQuadTree().GetNodes())
        drawn += node.state == kPatchDrawn;
    return drawn;
}
} // namespace

TEST_F(TerrainDrawingTest, EachDrawnPatchIsOneDrawOfItsLayoutOnTheHeightmap)
{
    Terrain& terrain = MakeTerrain(Vector3f(100, 0, 0));
    terrain.SetHeightmapPixelError(1);
    Camera& camera = MakeDrawingCamera(Vector3f(101, 12, 1));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    TerrainRenderer& renderer = *terrain.GetTerrainRendererForCamera(camera);
    const int drawn = DrawnPatchCount(renderer);
    ASSERT_GT(drawn, 1);
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), drawn);
    DrawQueued(camera);
    ASSERT_EQ(static_cast<int>(m_Device.draws.size()), drawn);
    const Heightmap& heightmap = m_Data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    std::vector<size_t> expectedCounts;
    for (const PatchNode& node : renderer.GetQuadTree().GetNodes())
        if (node.state == kPatchDrawn)
            expectedCounts.push_back(GetPatchTriangles(node.edgeMask).size());
    std::vector<size_t> counts;
    for (const RecordingGfxDevice::Draw& draw : m_Device.draws)
    {
        counts.push_back(draw.range.indexCount);
        ASSERT_EQ(draw.stride, sizeof(PatchVertex));
        ASSERT_EQ(draw.vertices.size(), 289 * sizeof(PatchVertex));
        for (size_t v = 0; v < 289; ++v)
        {
            PatchVertex vertex;
            std::memcpy(&vertex, draw.vertices.data() + v * sizeof(PatchVertex), sizeof(vertex));
            // Vertices lie on samples: the surface there has the sample's height and normal, and
            // the texture coordinate is the normalized position.
            EXPECT_NEAR(vertex.position.y,
                        heightmap.GetInterpolatedHeight(vertex.position.x / size.x, vertex.position.z / size.z), 1e-4f);
            EXPECT_NEAR(vertex.uv.x, vertex.position.x / size.x, 1e-6f);
            EXPECT_NEAR(vertex.uv.y, vertex.position.z / size.z, 1e-6f);
            const Vector3f normal =
                heightmap.GetInterpolatedNormal(vertex.position.x / size.x, vertex.position.z / size.z);
            EXPECT_NEAR(vertex.normal.x, normal.x, 1e-3f);
            EXPECT_NEAR(vertex.normal.y, normal.y, 1e-3f);
            EXPECT_NEAR(vertex.normal.z, normal.z, 1e-3f);
        }
    }
    EXPECT_EQ(counts, expectedCounts);
}

TEST_F(TerrainDrawingTest, BuffersOfPatchesNoLongerDrawnAreReused)
{
    Terrain& terrain = MakeTerrain();
    terrain.SetHeightmapPixelError(1);
    Camera& camera = MakeDrawingCamera(Vector3f(1, 12, 1));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    DrawQueued(camera);
    TerrainRenderer& renderer = *terrain.GetTerrainRendererForCamera(camera);
    const int near = DrawnPatchCount(renderer);
    const int createdNear = CountCalls("CreateVertexBuffer");
    EXPECT_EQ(createdNear, near);
    // Far away the root alone is drawn: its buffer comes from the ones given back.
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10000, 12, 10000));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    DrawQueued(camera);
    EXPECT_EQ(DrawnPatchCount(renderer), 1);
    EXPECT_EQ(CountCalls("CreateVertexBuffer"), createdNear);
    EXPECT_EQ(renderer.GetBuffers().GetFreeVertexBufferCount(), static_cast<size_t>(near - 1));
    // Each index layout is uploaded once however often it is drawn.
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    const int indexUploads = CountCalls("CreateIndexBuffer");
    DrawQueued(camera);
    EXPECT_EQ(CountCalls("CreateIndexBuffer"), indexUploads);
}

TEST_F(TerrainDrawingTest, QueuedPatchesDrawNothingOnceTheirRendererWent)
{
    Terrain& terrain = MakeTerrain();
    Camera& camera = MakeDrawingCamera(Vector3f(1, 12, 1));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    ASSERT_GT(camera.GetIntermediateRenderers().Count(), 0);
    // The asset is flushed between the cull and the camera's drawing.
    terrain.OnTerrainChanged(kTerrainChangedFlushAll);
    DrawQueued(camera);
    EXPECT_TRUE(m_Device.draws.empty());
}

// Each queued patch gets both lightmap indices and both scale-offsets: the baked tiling-offset as
// the terrain holds it, the realtime one after the stored dynamic UV scale-offset U, so a
// coordinate c lands at T.xy (U.xy c + U.zw) + T.zw of the realtime lightmap. Indices and
// tiling-offsets set before the camera's first cull reach the renderers it makes; set after it,
// they reach the renderers already made, whose next patches carry them. The detail renderer holds
// the same.
TEST_F(TerrainDrawingTest, QueuedPatchesCarryTheTerrainsLightmapsWithTheDynamicUVScaleOffset)
{
    const Vector4f identity(1, 1, 0, 0);
    const struct
    {
        const char* what;
        int baked, realtime;          // the terrain's indices, -1 for none
        Vector4f bakedST, realtimeST; // the terrain's tiling-offsets
        Vector4f dynamicUVST;         // stored with the terrain
        bool setAfterFirstCull;
        uint16_t expectedIndices[2]; // baked, realtime
        Vector4f expectedRealtimeST;
    } cases[] = {
        {"no lightmap", -1, -1, identity, identity, identity, false, {0xFFFF, 0xFFFF}, identity},
        {"a realtime lightmap, plain coordinates",
         -1,
         2,
         identity,
         Vector4f(0.5f, 0.25f, 0.5f, 0.75f),
         identity,
         false,
         {0xFFFF, 2},
         Vector4f(0.5f, 0.25f, 0.5f, 0.75f)},
        {"the dynamic UV scale-offset doubles and shifts first",
         -1,
         7,
         identity,
         Vector4f(0.5f, 0.25f, 0.125f, 0.5f),
         Vector4f(2, 4, 0.25f, -0.5f),
         false,
         {0xFFFF, 7},
         Vector4f(1, 1, 0.25f, 0.375f)},
        {"a halved dynamic UV scale-offset, set after the first cull",
         3,
         0,
         Vector4f(0.5f, 0.5f, 0.25f, 0),
         Vector4f(0.25f, 0.5f, 0.5f, 0),
         Vector4f(0.5f, 0.5f, 1, 1),
         true,
         {3, 0},
         Vector4f(0.125f, 0.25f, 0.75f, 0.5f)},
        {"a baked lightmap alone, set after the first cull",
         1,
         -1,
         Vector4f(0.5f, 0.5f, 0.5f, 0.5f),
         identity,
         Vector4f(0.5f, 0.5f, 1, 1),
         true,
         {1, 0xFFFF},
         Vector4f(0.5f, 0.5f, 1, 1)},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const int layer = 8 + static_cast<int>(i); // each case's terrain alone on its layer
        Terrain& terrain = MakeTerrain(Vector3f(100, 0, 0), layer);
        StoredDynamicUVST stored{c.dynamicUVST};
        TransferTest::ReadStoredThroughTypeTree(stored, terrain);
        Camera& camera = MakeDrawingCamera(Vector3f(101, 12, 1));
        const auto setLightmaps = [&] {
            terrain.SetLightmapIndex(c.baked, 0);
            terrain.SetLightmapIndex(c.realtime, 1);
            terrain.SetLightmapTilingOffset(c.bakedST, 0);
            terrain.SetLightmapTilingOffset(c.realtimeST, 1);
        };
        if (c.setAfterFirstCull)
        {
            manager().CullAllTerrains(camera, 1u << layer);
            camera.ClearIntermediateRenderers();
            setLightmaps();
        }
        else
            setLightmaps();
        manager().CullAllTerrains(camera, 1u << layer);
        const IntermediateRenderers& queued = camera.GetIntermediateRenderers();
        ASSERT_GT(queued.Count(), 0);
        for (const SceneNode& node : queued.nodes)
        {
            const BaseRenderer& patch = *node.renderer;
            EXPECT_EQ(patch.GetLightmapIndex(kStaticLightmap), c.expectedIndices[0]);
            EXPECT_EQ(patch.GetLightmapIndex(kDynamicLightmap), c.expectedIndices[1]);
            EXPECT_EQ(patch.GetLightmapST(kStaticLightmap), c.bakedST);
            EXPECT_EQ(patch.GetLightmapST(kDynamicLightmap), c.expectedRealtimeST);
        }
        const TerrainLightmaps& details = terrain.GetDetailRendererForCamera(camera)->GetLightmaps();
        EXPECT_EQ(details.indices[0], c.expectedIndices[0]);
        EXPECT_EQ(details.indices[1], c.expectedIndices[1]);
        EXPECT_EQ(details.scaleOffsets[0], c.bakedST);
        EXPECT_EQ(details.scaleOffsets[1], c.expectedRealtimeST);
        camera.ClearIntermediateRenderers();
    }
}
