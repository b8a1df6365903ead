// The dynamic buffer: chunk failures, storage growth in both modes, the ring's start-over,
// quads turned into triangle pairs, and what a chunk draws.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// Graphics caps are global state, so the fixture resets them before and after each test. A test
// may then change a flag, as NativeQuadsKeepTheirIndices does, without affecting the next one.
class DynamicVBOTest : public testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps().ResetToDefaults(); }
    void TearDown() override { GetGraphicsCaps().ResetToDefaults(); }

    // Writes `vertices` vertices (the first float of each is its number) and the indices given.
    static bool WriteChunk(DynamicVBO& vbo, GfxPrimitiveType type, uint32_t vertices,
                           const std::vector<uint16_t>& indices, uint32_t stride = 16)
    {
        void* vb = nullptr;
        // With an empty index list the copy loop below never runs, so this pointer is not touched
        // whatever GetChunk leaves in it.
        uint16_t* ib = nullptr;
        if (!vbo.GetChunk(stride, vertices, uint32_t(indices.size()), type, &vb, &ib))
            return false;
        // Vertex v starts at byte v * stride, so with stride 16 vertex 3 writes its number at byte
        // 48. Only the first four bytes of a vertex are set, which means the stride must be at
        // least the size of a float.
        for (uint32_t v = 0; v < vertices; ++v)
            *reinterpret_cast<float*>(static_cast<uint8_t*>(vb) + v * stride) = float(v);
        for (size_t i = 0; i < indices.size(); ++i)
            ib[i] = indices[i];
        vbo.ReleaseChunk(vertices, uint32_t(indices.size()));
        return true;
    }
};

TEST_F(DynamicVBOTest, ChunkWithoutVerticesFails)
{
    RecordingGfxDevice device;
    void* vb = nullptr;
    uint16_t* ib = nullptr;
    EXPECT_FALSE(device.GetDynamicVBO().GetChunk(16, 0, 6, kPrimitiveTriangles, &vb, &ib));
    EXPECT_EQ(vb, nullptr);
}

TEST_F(DynamicVBOTest, ChunkThatCannotBeMappedFailsAndDrawsNothing)
{
    RecordingGfxDevice device;
    device.failMapping = true;
    void* vb = nullptr;
    uint16_t* ib = nullptr;
    EXPECT_FALSE(device.GetDynamicVBO().GetChunk(16, 4, 6, kPrimitiveTriangles, &vb, &ib));
    // There is no ReleaseChunk after the failed GetChunk. The draw must cope with having no chunk
    // at all.
    device.GetDynamicVBO().DrawChunk(ChannelAssigns(), nullptr);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(DynamicVBOTest, ChunkWithoutIndicesDrawsWithoutIndexBuffer)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 6, {}));
    vbo.DrawChunk(ChannelAssigns(), nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_FALSE(device.draws[0].indexed);
    EXPECT_EQ(device.draws[0].range.vertexCount, 6u);
}

TEST_F(DynamicVBOTest, IndexedChunkWithNoIndexWrittenDrawsNothing)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vb = nullptr;
    uint16_t* ib = nullptr;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, &vb, &ib));
    // Six indices were reserved but none are reported as written. The chunk still counts as
    // indexed, so it must not fall back to drawing its four vertices without an index buffer.
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(ChannelAssigns(), nullptr);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(DynamicVBOTest, DynamicModeResizesStorageExactly)
{
    RecordingGfxDevice device(kGfxBufferModeDynamic);
    DynamicVBO& vbo = device.GetDynamicVBO();
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 10, {0, 1, 2}));
    // Capacities are in bytes: 10 vertices of 16 bytes give 160, and three 16-bit indices give 6.
    EXPECT_EQ(vbo.GetVertexCapacity(), 160u);
    EXPECT_EQ(vbo.GetIndexCapacity(), 6u);
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 3, {0, 1, 2}));
    EXPECT_EQ(vbo.GetVertexCapacity(), 48u) << "shrinks too: the size differs";
    EXPECT_EQ(vbo.GetChunkVertexStart(), 0u);
}

TEST_F(DynamicVBOTest, StreamingModeGrowsToPowersOfTwoAndStartsOverWhenFull)
{
    RecordingGfxDevice device(kGfxBufferModeStreaming, 256, 64);
    DynamicVBO& vbo = device.GetDynamicVBO();
    EXPECT_EQ(vbo.GetVertexCapacity(), 256u);

    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 5, {0, 1, 2})); // bytes 0..80
    EXPECT_EQ(vbo.GetChunkVertexStart(), 0u);
    // Five vertices of 12 bytes take 60, so this chunk covers bytes 84 to 144. Starting on a
    // multiple of its own stride lets the byte offset be expressed as a whole first vertex.
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 5, {0, 1, 2}, 12)); // 80 rounded up to a multiple of 12
    EXPECT_EQ(vbo.GetChunkVertexStart(), 84u) << "rounded up to the stride";
    // The first chunk's three indices took 6 bytes, so the index position moves on independently
    // of the vertex position.
    EXPECT_EQ(vbo.GetChunkIndexStart(), 6u);
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 10, {0, 1, 2})); // 144 + 160 reaches 256: start over
    EXPECT_EQ(vbo.GetChunkVertexStart(), 0u);

    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveTriangles, 40, {0, 1, 2})); // 640 bytes
    // 640 bytes do not fit in 256, and the next power of two that holds them is 1024.
    EXPECT_EQ(vbo.GetVertexCapacity(), 1024u);
    vbo.DrawChunk(ChannelAssigns(), nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    // The chunk start is in bytes and the draw range counts vertices, hence the division by the
    // stride of 16.
    EXPECT_EQ(device.draws[0].range.firstVertex, vbo.GetChunkVertexStart() / 16);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2}));
}

struct QuadCase
{
    const char* description;
    uint32_t vertices;
    // Empty means the quads take their vertices in order: 0 to 3, then 4 to 7.
    std::vector<uint16_t> quadIndices;
    // Empty means that no draw at all is expected.
    std::vector<uint16_t> expectTriangles;
};

class DynamicVBOQuads : public DynamicVBOTest, public testing::WithParamInterface<QuadCase>
{
};

TEST_P(DynamicVBOQuads, BecomeTrianglePairsWithoutNativeQuads)
{
    const QuadCase& test = GetParam();
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveQuads, test.vertices, test.quadIndices));
    // The topology is checked before DrawChunk, so the conversion must be settled by the time the
    // chunk is released.
    EXPECT_EQ(vbo.GetChunkTopology(), kPrimitiveTriangles) << test.description;
    vbo.DrawChunk(ChannelAssigns(), nullptr);
    if (test.expectTriangles.empty())
    {
        EXPECT_TRUE(device.draws.empty()) << test.description;
        return;
    }
    ASSERT_EQ(device.draws.size(), 1u) << test.description;
    // This holds even when the caller gave no indices, because the triangle pairs need an index
    // list of their own.
    EXPECT_TRUE(device.draws[0].indexed);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].indices, test.expectTriangles) << test.description;
}

// A quad a, b, c, d becomes a, b, c and a, c, d, so both triangles share the first corner and the
// diagonal. Corners 5, 4, 3, 2 give 5, 4, 3 and 5, 3, 2. Only whole groups of four count: 7
// vertices make one quad and 3 make none.
const QuadCase kQuadCases[] = {
    {"two quads without indices", 8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
    {"indexed quads use the caller's corners", 6, {0, 1, 2, 3, 5, 4, 3, 2}, {0, 1, 2, 0, 2, 3, 5, 4, 3, 5, 3, 2}},
    {"a partial quad is dropped", 7, {}, {0, 1, 2, 0, 2, 3}},
    {"fewer than four vertices draw nothing", 3, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, DynamicVBOQuads, testing::ValuesIn(kQuadCases));

TEST_F(DynamicVBOTest, NativeQuadsKeepTheirIndices)
{
    // Set before the device is created, so the device and its buffer see the flag from the start.
    // The fixture clears it afterwards.
    GetGraphicsCaps().hasNativeQuad = true;
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    ASSERT_TRUE(WriteChunk(vbo, kPrimitiveQuads, 4, {0, 1, 2, 3}));
    EXPECT_EQ(vbo.GetChunkTopology(), kPrimitiveQuads);
    // Conversion to triangles would have turned these 4 indices into 6.
    EXPECT_EQ(vbo.GetChunkIndexCount(), 4u);
}
}
