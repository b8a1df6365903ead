// Drawing the chosen patches on a recording device: one draw per drawn patch with the index
// layout of its edge mask, vertices that lie on the heightmap, buffers recycled as patches change
// level, and queued patches that outlive their renderer.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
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
