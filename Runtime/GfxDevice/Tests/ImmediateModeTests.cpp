// Immediate mode: batches of at most 768 vertices, strips carried across batches, quads drawn
// through the quad index buffer, and the same through the dynamic buffer.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// One run of ImmediateModeBatches. The two vectors run in parallel, one entry per expected draw,
// and are both empty when nothing should be drawn.
struct ImmediateCase
{
    const char* description;
    GfxPrimitiveType type;
    int vertices;
    bool throughDynamicBuffer;
    std::vector<uint32_t> expectDrawnCounts; // vertex count of each draw
    std::vector<float> expectFirstX;         // x of the first vertex of each draw
};

class ImmediateModeBatches : public testing::TestWithParam<ImmediateCase>
{
protected:
    // The capabilities are global and the test changes one of them. Resetting on both sides keeps
    // a case from seeing, or leaving behind, another's setting.
    void SetUp() override { GetGraphicsCaps().ResetToDefaults(); }
    void TearDown() override { GetGraphicsCaps().ResetToDefaults(); }
};

TEST_P(ImmediateModeBatches, SplitAtTheBatchLimit)
{
    const ImmediateCase& test = GetParam();
    GetGraphicsCaps().useDynamicVBOForImmediate = test.throughDynamicBuffer;
    RecordingGfxDevice device;
    device.ImmediateBegin(test.type, nullptr);
    for (int i = 1; i <= test.vertices; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f); // x is the vertex's number, from 1
    device.ImmediateEnd();

    // Must stop the test on a mismatch, because the loop indexes the expected vectors by the
    // number of the actual draw.
    ASSERT_EQ(device.draws.size(), test.expectDrawnCounts.size()) << test.description;
    for (size_t d = 0; d < device.draws.size(); ++d)
    {
        EXPECT_EQ(device.draws[d].range.vertexCount, test.expectDrawnCounts[d]) << test.description << " draw " << d;
        // The stride is the same on both paths, through the dynamic buffer or not.
        EXPECT_EQ(device.draws[d].stride, 88u);
        float x;
        // The position's x is the first float of the vertex, and it tells which input vertex the
        // draw started with.
        std::memcpy(&x, device.draws[d].firstVertex.data(), 4);
        EXPECT_EQ(x, test.expectFirstX[d]) << test.description << " draw " << d;
    }
}

// A strip repeats its last two vertices in the next batch, or the triangles across the cut would
// be lost: 1000 - 768 = 232 remain, plus 2 is 234, starting at 767. That skips 766 vertices, an
// even number, so the winding is kept. A triangle list cuts cleanly, as 768 = 256 * 3, and goes on
// at 769 without repeats. The cases of 767 and 768 check that a batch up to the limit brings no
// second draw.
const ImmediateCase kImmediateCases[] = {
    {"1000 strip vertices continue with the 767th and 768th",
     kPrimitiveTriangleStrip,
     1000,
     false,
     {768, 234},
     {1, 767}},
    {"1000 triangle vertices: 256 triangles, then 232 vertices",
     kPrimitiveTriangles,
     1000,
     false,
     {768, 232},
     {1, 769}},
    {"exactly 768 vertices draw once", kPrimitiveTriangles, 768, false, {768}, {1}},
    {"767 strip vertices draw once", kPrimitiveTriangleStrip, 767, false, {767}, {1}},
    {"two vertices make no triangle", kPrimitiveTriangles, 2, false, {}, {}},
    {"through the dynamic buffer the strip continues the same way",
     kPrimitiveTriangleStrip,
     1000,
     true,
     {768, 234},
     {1, 767}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ImmediateModeBatches, testing::ValuesIn(kImmediateCases));

TEST(ImmediateMode, QuadsWithoutNativeSupportDrawTrianglePairs)
{
    // These tests do not use the fixture, so each resets the global capabilities itself before it
    // creates its device.
    GetGraphicsCaps().ResetToDefaults();
    RecordingGfxDevice device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int i = 0; i < 8; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_TRUE(device.draws[0].indexed);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].range.indexCount, 12u);
    // Each quad of four vertices gives six indices, so 8 vertices give 12. Both triangles keep the
    // quad's winding and end on its first vertex: 1 2 0 and 2 3 0, then the same plus 4.
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
}

TEST(ImmediateMode, QuadsFallBackToPlainQuadsWithoutIndexBuffers)
{
    GetGraphicsCaps().ResetToDefaults();
    RecordingGfxDevice device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr); // creates the vertex buffer
    // The flag covers vertex and index buffers alike, so setting it before ImmediateBegin would
    // make the vertex buffer fail too.
    device.failBufferCreation = true;                // the quad index buffer cannot be made
    for (int i = 0; i < 4; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_FALSE(device.draws[0].indexed);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveQuads);
}

TEST(ImmediateMode, VertexTakesTheCurrentAttributesAndStateResetRestoresDefaults)
{
    GetGraphicsCaps().ResetToDefaults();
    RecordingGfxDevice device;
    device.ImmediateBegin(kPrimitivePoints, nullptr);
    device.ImmediateColor(0.5f, 0.25f, 0.0f, 1.0f);
    device.ImmediateTexCoord(1, 3.0f, 4.0f, 5.0f);
    device.ImmediateTexCoord(4, 9.0f, 9.0f, 9.0f); // no such unit: ignored
    // The vertex picks up the colour and coordinates current at this call, so they have to be set
    // before it.
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    ImmediateVertex vertex;
    std::memcpy(&vertex, device.draws[0].firstVertex.data(), sizeof(vertex));
    EXPECT_EQ(vertex.position[2], 3.0f);
    EXPECT_EQ(vertex.color[1], 0.25f);
    EXPECT_EQ(vertex.texCoords[1][2], 5.0f);
    // Unit 3 is the last one; it must still hold its default and not the 9 meant for unit 4.
    EXPECT_EQ(vertex.texCoords[3][0], 0.0f);

    device.ImmediateBegin(kPrimitivePoints, nullptr);
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Comes after the colour is set and before the vertex is sent, so the vertex shows whether the
    // reset replaced the current colour. The batch itself stays open.
    device.InvalidateState();
    device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    // Draws add up over the life of the device, so the second batch is entry 1.
    std::memcpy(&vertex, device.draws[1].firstVertex.data(), sizeof(vertex));
    EXPECT_EQ(vertex.color[0], 1.0f) << "the default colour is white";
}

TEST(ImmediateMode, BeginWhileABatchIsOpenIsIgnored)
{
    GetGraphicsCaps().ResetToDefaults();
    RecordingGfxDevice device;
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    // Neither changes the type nor drops the vertex already sent: both vertices end up in one line
    // draw, and a single ImmediateEnd closes it.
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateVertex(1.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveLines);
    EXPECT_EQ(device.draws[0].range.vertexCount, 2u);
}
}
