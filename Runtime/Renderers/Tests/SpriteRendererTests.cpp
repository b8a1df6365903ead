/*
 * Draws sprite renderers on a recording device and compares what arrives there: index counts per
 * batch, vertex positions, colours and channels. The fixture makes that device current, builds
 * renderers on game objects and turns them into the item arrays RenderMultiple takes; a test then
 * draws and reads device.draws. Draws pile up in that list, so tests that draw more than once
 * clear it in between. One test puts a client device in front and runs its command queue by hand,
 * and the last two look at renderer state without drawing.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"

using namespace RenderersTests;
using Kavri::GameObject;

namespace
{
// Sprite renderers on game objects, each with a sprite of a chosen index count (a unit triangle
// repeated), drawn on the recording device.
class SpriteRendering : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&device);
        // Position, colour and the first texture coordinates are the channels every test starts
        // from; the channel test adds the normal to a copy, so this set stays the same.
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 1);
        channels.Bind(kShaderChannelTexCoord0, 2);
    }

    void TearDown() override
    {
        // The base fixture is torn down first, while the recording device is still current and the
        // sprites still exist. The sprites are made outside the game objects, so they are
        // destroyed here by hand. The device is a member of the fixture and dies with it, so the
        // global pointer is cleared before that.
        RenderersFixture::TearDown();
        for (Sprite* sprite : sprites)
            DestroySingleObject(sprite);
        SetGfxDevice(nullptr);
    }

    // A renderer whose sprite has indexCount indices over three vertices; 0: no sprite at all.
    SpriteRenderer& MakeSpriteRenderer(int indexCount, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& object = MakeObject("sprite", {ClassID(SpriteRenderer)});
        TransformOf(object).SetLocalPosition(position);
        SpriteRenderer& renderer =
            *static_cast<SpriteRenderer*>(object.QueryComponentImplementation(ClassID(SpriteRenderer)));
        // With a count of 0 the renderer keeps no sprite and nothing is added to the sprites list.
        if (indexCount > 0)
        {
            Sprite* sprite = MakeTriangleSprite();
            SpriteRenderData& data = sprite->GetRenderData();
            // The indices cycle through the three vertices, so 6 gives 0 1 2 0 1 2. The count need
            // not be a multiple of three: 2048 ends on 0 1, which is fine where only counts are
            // compared.
            for (int i = 0; i < indexCount; ++i)
                data.indices.push_back(uint16_t(i % 3));
            sprites.push_back(sprite);
            // The renderer refers to its sprite by instance ID, while the fixture keeps the
            // pointer for TearDown.
            renderer.SetSprite(sprite->GetInstanceID());
        }
        return renderer;
    }

    std::vector<RenderMultipleMeshItem> ItemsOf(const std::vector<SpriteRenderer*>& renderers)
    {
        std::vector<RenderMultipleMeshItem> items;
        for (SpriteRenderer* renderer : renderers)
        {
            RenderMultipleMeshItem item;
            // The matrix is copied when the item is built, so a renderer has to be in its final
            // place before ItemsOf is called.
            item.matrix = renderer->GetTransformInfo().worldMatrix;
            item.renderer = renderer;
            items.push_back(item);
        }
        return items;
    }

    // One entry per recorded draw, in draw order, so a comparison checks both where the batches
    // were cut and their sequence.
    std::vector<uint32_t> DrawnIndexCounts() const
    {
        std::vector<uint32_t> counts;
        for (const RecordingGfxDevice::Draw& draw : device.draws)
            counts.push_back(draw.range.indexCount);
        return counts;
    }

    // The position of vertex `index` of draw `drawIndex`.
    Vector3f DrawnPosition(size_t drawIndex, size_t index) const
    {
        return RenderingTests::RecordedVertexPosition(device.draws[drawIndex], index);
    }

    RecordingGfxDevice device;
    ChannelAssigns channels;
    std::vector<Sprite*> sprites;
};

TEST_F(SpriteRendering, RunsAreCutIntoBatchesOfAtMost2048Indices)
{
    // A batch is closed when the next sprite would take it past 2048 indices. In the first case
    // 1200 + 900 = 2100 is too many, so 1200 is drawn alone and 900 + 6 = 906 follows. A sprite of
    // 3000 cannot share a batch, yet it is still drawn whole, and the 600 before it and the 6
    // after it stay separate.
    const struct
    {
        const char* name;
        std::vector<int> indexCounts; // 0: a renderer without a sprite
        std::vector<uint32_t> batches;
    } cases[] = {
        {"the first two exceed the limit together", {1200, 900, 6}, {1200, 906}},
        {"one sprite above the limit is a batch of its own", {3000}, {3000}},
        {"a renderer without a sprite does not split the batch", {1000, 0, 1000}, {2000}},
        {"exactly the limit fits", {2048, 3}, {2048, 3}},
        {"an oversized sprite between two small ones", {600, 3000, 6}, {600, 3000, 6}},
        {"nothing to draw", {0, 0}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SpriteRenderer*> renderers;
        for (int count : c.indexCounts)
            renderers.push_back(&MakeSpriteRenderer(count));
        const std::vector<RenderMultipleMeshItem> items = ItemsOf(renderers);
        // Draws of the previous case would otherwise be counted again.
        device.draws.clear();
        // The first renderer takes the call for the whole array, even in the cases where it has no
        // sprite itself.
        renderers[0]->RenderMultiple(RenderMultipleMeshData{items.data(), int(items.size()), true}, channels);
        EXPECT_EQ(c.batches, DrawnIndexCounts());
    }
}

TEST_F(SpriteRendering, BatchesMoveVerticesByTheirMatricesWhileASingleDrawDoesNot)
{
    SpriteRenderer& first = MakeSpriteRenderer(3, Vector3f(10, 0, 0));
    SpriteRenderer& second = MakeSpriteRenderer(3, Vector3f(0, 20, 0));
    const std::vector<RenderMultipleMeshItem> items = ItemsOf({&first, &second});
    first.RenderMultiple(RenderMultipleMeshData{items.data(), 2, true}, channels);
    ASSERT_EQ(1u, device.draws.size());
    // Vertex 1 of the triangle is (1, 0, 0) and the first item moves it by 10 along x. Vertex 5 is
    // vertex 2 of the second sprite, (0, 1, 0), moved by 20 along y.
    EXPECT_EQ(Vector3f(11, 0, 0), DrawnPosition(0, 1));
    EXPECT_EQ(Vector3f(0, 21, 0), DrawnPosition(0, 5));
    const RecordingGfxDevice::Draw& batch = device.draws[0];
    ASSERT_EQ(6u, batch.indices.size());
    // The second sprite's own index 0 is raised by the three vertices already in the batch, which
    // gives 3.
    EXPECT_EQ(3, batch.indices[3]) << "the second sprite's indices follow its vertices";

    device.draws.clear();
    // The second renderer stands at y = 20, yet a single draw must leave its vertices in local
    // space, so vertex 2 stays at (0, 1, 0).
    second.Render(0, channels);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(Vector3f(0, 1, 0), DrawnPosition(0, 2)) << "the render loop's world matrix places it";
}

TEST_F(SpriteRendering, VerticesCarryTheColourAndTheChannelsThePassReads)
{
    SpriteRenderer& renderer = MakeSpriteRenderer(3);
    renderer.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    // The capabilities are global state, so a copy is kept here and put back after the last case.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    const struct
    {
        bool swizzle;
        bool withNormal;
        // The expected bytes of the colour (1, 0.5, 0, 1): 0.5 * 255 = 127.5 is stored as 128.
        // Swizzling swaps red and blue, so 255 128 0 becomes 0 128 255, while green and alpha keep
        // their places.
        uint8_t rgba[4];
    } cases[] = {
        {false, false, {255, 128, 0, 255}},
        {true, false, {0, 128, 255, 255}},
        {false, true, {255, 128, 0, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.swizzle);
        GetGraphicsCaps().needsToSwizzleVertexColors = c.swizzle;
        ChannelAssigns pass = channels;
        if (c.withNormal)
            pass.Bind(kShaderChannelNormal, 3);
        // Stride and offsets below all come from this mask, so the checks follow the layout when
        // the normal is added.
        const uint32_t mask = GetSpriteChannelMask(pass);
        EXPECT_EQ(c.withNormal, (mask & (1u << kShaderChannelNormal)) != 0);
        device.draws.clear();
        renderer.Render(0, pass);
        ASSERT_EQ(1u, device.draws.size());
        const RecordingGfxDevice::Draw& draw = device.draws[0];
        ASSERT_EQ(GetVertexStride(mask), draw.stride);
        // The second vertex is one stride into the data. Its texture coordinates (1, 0) differ
        // between u and v, so swapped components would show.
        const uint8_t* second = draw.vertices.data() + draw.stride;
        EXPECT_EQ(0, std::memcmp(c.rgba, second + GetVertexChannelOffset(mask, kShaderChannelColor), 4));
        Vector2f uv;
        std::memcpy(&uv, second + GetVertexChannelOffset(mask, kShaderChannelTexCoord0), 8);
        EXPECT_EQ(Vector2f(1, 0), uv);
        if (c.withNormal)
        {
            Vector3f normal;
            std::memcpy(&normal, second + GetVertexChannelOffset(mask, kShaderChannelNormal), 12);
            EXPECT_EQ(Vector3f(0, 0, -1), normal);
        }
    }
    GetGraphicsCaps() = savedCaps;
}

TEST_F(SpriteRendering, ABatchOnARenderThreadKeepsEachSpritesOwnVerticesAndColour)
{
    // The render thread performs the batch only after the main thread has handed over every
    // item, as it does whenever it lags behind: what it reads must still be each item's own.
    SpriteRenderer& tinted = MakeSpriteRenderer(3, Vector3f(10, 0, 0));
    SpriteRenderer& plain = MakeSpriteRenderer(3, Vector3f(0, 20, 0));
    tinted.SetColor(ColorRGBAf(1.0f, 1.0f, 0.0f, 0.5f));
    // Without the first item's property block the batch never waits for the render thread
    // (handing a block over does), so here nothing runs until the queue is drained below.
    tinted.SetCustomPropertiesShared(nullptr);
    const std::vector<RenderMultipleMeshItem> items = ItemsOf({&tinted, &plain});
    GfxDeviceClient client(true, false, 64 * 1024);
    client.AdoptRealDevice(device, false);
    // From here the draw calls go to the client, which queues them; the recording device sees them
    // only when the worker runs the commands.
    SetGfxDevice(&client);
    tinted.RenderMultiple(RenderMultipleMeshData{items.data(), 2, true}, channels);
    ThreadedStreamBuffer& queue = client.GetCommandQueue();
    queue.WriteSubmitData();
    // The test plays the render thread itself and runs commands until the read position has caught
    // up with the write position.
    while (queue.GetReadPos() != queue.GetWritePos())
        client.GetWorker()->RunCommand(queue);
    // The client is a local that ends with this test, so the recording device becomes current
    // again before TearDown.
    SetGfxDevice(&device);

    ASSERT_EQ(1u, device.draws.size());
    const uint32_t mask = GetSpriteChannelMask(channels);
    const RecordingGfxDevice::Draw& batch = device.draws[0];
    ASSERT_EQ(6u, batch.range.vertexCount);
    const uint8_t tint[4] = {255, 255, 0, 128}, white[4] = {255, 255, 255, 255};
    // Vertices 0 to 2 belong to the tinted sprite and 3 to 5 to the plain one. The plain renderer
    // was never given a colour and is expected to be white; the alpha of 0.5 arrives as 128.
    for (size_t vertex = 0; vertex < 6; ++vertex)
    {
        const uint8_t* colour =
            batch.vertices.data() + vertex * batch.stride + GetVertexChannelOffset(mask, kShaderChannelColor);
        EXPECT_EQ(0, std::memcmp(vertex < 3 ? tint : white, colour, 4)) << "vertex " << vertex;
    }
    EXPECT_EQ(Vector3f(11, 0, 0), DrawnPosition(0, 1));
    EXPECT_EQ(Vector3f(0, 21, 0), DrawnPosition(0, 5));
}

TEST_F(SpriteRendering, AMirroredSpriteIsNonUniformlyScaledNotMirrored)
{
    SpriteRenderer& renderer = MakeSpriteRenderer(3);
    TransformOf(renderer.GetGameObject()).SetLocalScale(Vector3f(-1, 1, 1));
    // The renderer is marked dirty by hand after each scale change, so the next GetTransformInfo
    // works from the new scale.
    renderer.SetTransformDirty();
    EXPECT_EQ(kScaleNonUniform, renderer.GetTransformInfo().transformType);
    TransformOf(renderer.GetGameObject()).SetLocalScale(Vector3f(2, 2, 2));
    renderer.SetTransformDirty();
    EXPECT_EQ(kScaleNonUniform, renderer.GetTransformInfo().transformType) << "uniform scale too";
}

TEST_F(SpriteRendering, SettingTheCurrentSpriteChangesNothing)
{
    SpriteRenderer& renderer = MakeSpriteRenderer(3);
    // Asking for the transform info brings the bounds up to date, which gives the clean state that
    // the second SetSprite must not disturb.
    renderer.GetTransformInfo();
    ASSERT_FALSE(renderer.IsBoundsDirty());
    renderer.SetSprite(renderer.GetSpriteInstanceID());
    EXPECT_FALSE(renderer.IsBoundsDirty());
    EXPECT_NE(nullptr, renderer.GetCustomProperties()) << "the sprite's texture went into the block";
    renderer.SetSprite(0);
    EXPECT_TRUE(renderer.IsBoundsDirty());
    // Both counts start at -1, so a call that left them untouched would give -2 instead of 0.
    int indices = -1, vertices = -1;
    EXPECT_FALSE(renderer.GetGeometryCounts(indices, vertices));
    EXPECT_EQ(0, indices + vertices);
}
} // namespace
