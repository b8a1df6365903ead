// Draw utilities: the matrix stack's limits, the sub-mesh clamp, meshes drawn with their own
// matrices, text meshes and sprites through the dynamic buffer, and the procedural draws'
// capability checks.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// The x position serves as a label that tells the matrices apart in the checks.
Matrix4x4f Translation(float x) { return Matrix4x4f().SetTranslate(Vector3f(x, 0.0f, 0.0f)); }

// Push writes into the current top before it deepens the stack. A goes into entry 0 and B into
// entry 1, at depth 3; the first pop makes entry 1 the top again, which is B, and the second makes
// entry 0 the top, which is A.
TEST(MatrixStack, PushThenPopLeavesThePushedMatrixOnTop)
{
    MatrixStack stack;
    stack.Push(Translation(1.0f)); // A
    stack.Push(Translation(2.0f)); // B
    stack.Pop();
    EXPECT_EQ(stack.GetTop().GetPosition().x, 2.0f);
    stack.Pop();
    EXPECT_EQ(stack.GetTop().GetPosition().x, 1.0f);
}

// The stack starts at depth 1, so 15 pushes reach 16. They fill entries 0 to 14, and the next push
// is refused before it stores anything.
TEST(MatrixStack, RefusesToGrowPastSixteenOrShrinkBelowOne)
{
    ConsoleCapture console;
    MatrixStack stack;
    for (int i = 1; i <= 15; ++i)
        stack.Push(Translation(float(i)));
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_FALSE(console.Contains("Matrix stack full depth reached"));
    stack.Push(Translation(99.0f));
    EXPECT_TRUE(console.Contains("Matrix stack full depth reached"));
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_EQ(stack.GetTop().GetPosition().x, 0.0f) << "nothing stored in the untouched top";

    // Back at depth 1, the pop must be refused and leave the identity in place.
    stack.SetIdentity();
    stack.Pop();
    EXPECT_TRUE(console.Contains("Matrix stack empty"));
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_TRUE(stack.GetTop().IsIdentity());
}

// Sub-mesh i draws from index i * 100; `hasBuffers` false plays a mesh without device data.
class FakeMesh : public MeshDrawSource
{
public:
    explicit FakeMesh(int subMeshes, bool hasBuffers = true) : m_SubMeshes(subMeshes), m_HasBuffers(hasBuffers) {}
    int GetSubMeshCount() const override { return m_SubMeshes; }
    DrawBuffersRange GetSubMeshRange(int subMesh, bool asPatches) const override
    {
        DrawBuffersRange range;
        range.firstIndex = uint32_t(subMesh) * 100;
        range.instanceCount = asPatches ? 1u : 0u; // tells a patch range apart in the tests
        return range;
    }
    bool GetMeshBuffers(MeshBuffers& out, uint32_t channelMask, const MeshDrawSource* secondStream) const override
    {
        // The arguments are noted in mutable members because the method is const; tests read them
        // after the draw.
        lastMask = channelMask;
        lastSecondStream = secondStream;
        out.streamCount = 1;
        // Returning false plays a mesh whose buffers could not be obtained, for which no draw must
        // follow.
        return m_HasBuffers;
    }
    MeshRawData GetRawData() const override { return raw; }

    MeshRawData raw;
    mutable uint32_t lastMask = 0;
    mutable const MeshDrawSource* lastSecondStream = nullptr;

private:
    int m_SubMeshes;
    bool m_HasBuffers;
};

// Records the sub-mesh ranges drawn and the matrices in force, keeping matrices like a real
// back-end (setting the view resets the world).
class RangeRecordingDevice : public NullGfxDevice
{
public:
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* ranges, int,
                     VertexDeclaration*, const ChannelAssigns&) override
    {
        // Notes the first range of each call and the matrices at that moment, so a test can tell
        // what was in force during the draw from what was restored after it. The view is
        // identified by its y position and the world by its x position.
        firstIndices.push_back(ranges[0].firstIndex);
        patches.push_back(ranges[0].instanceCount == 1);
        drawnWithView.push_back(view.GetPosition().y);
        drawnWithWorld.push_back(world.GetPosition().x);
    }
    void DrawNullGeometry(GfxPrimitiveType, int vertexCount, int instanceCount) override { nullDraws++; }
    void DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) override { nullDraws++; }
    bool IsShaderActive(int stage) const override { return stage == activeStage; }
    void SetWorldMatrix(const Matrix4x4f& m) override { world = m; }
    void SetViewMatrix(const Matrix4x4f& m) override
    {
        view = m;
        world = Matrix4x4f();
    }
    void SetBackfaceMode(bool mirrored) override { backface = mirrored; }
    const Matrix4x4f& GetWorldMatrix() const override { return world; }
    const Matrix4x4f& GetViewMatrix() const override { return view; }
    // Makes the inherited renderer field reachable, so that a test can choose which renderer the
    // device claims to be.
    GfxDeviceRenderer& renderer = m_Renderer;

    std::vector<uint32_t> firstIndices;
    std::vector<bool> patches;
    std::vector<float> drawnWithView, drawnWithWorld;
    int nullDraws = 0;
    // The default of -1 matches none of the stages, so no shader stage counts as active.
    int activeStage = -1;
    bool backface = false;
    Matrix4x4f world, view;
};

// One row of the clamp table; the expected first index is the chosen sub-mesh times 100.
struct SubMeshCase
{
    int subMeshes;
    int requested;
    uint32_t expectFirstIndex;
};

class DrawMeshBuffersRaw : public testing::TestWithParam<SubMeshCase>
{
};

// The recorded first index shows which sub-mesh was chosen. With two sub-meshes, a request for 5
// is clamped to 1 and draws from 100.
TEST_P(DrawMeshBuffersRaw, ClampsTheSubMeshToTheLast)
{
    RangeRecordingDevice device;
    DrawUtil::DrawMeshBuffersRaw(device, MeshBuffers(), FakeMesh(GetParam().subMeshes), ChannelAssigns(),
                                 GetParam().requested);
    ASSERT_EQ(device.firstIndices.size(), 1u);
    EXPECT_EQ(device.firstIndices[0], GetParam().expectFirstIndex);
}

// A request of -1 also ends at the last sub-mesh here, it does not mean all of them as in
// DrawMesh. A mesh with no sub-meshes still issues one draw, for sub-mesh 0.
INSTANTIATE_TEST_SUITE_P(Cases, DrawMeshBuffersRaw,
                         testing::Values(SubMeshCase{2, 0, 0}, SubMeshCase{2, 1, 100}, SubMeshCase{2, 5, 100},
                                         SubMeshCase{2, -1, 100}, SubMeshCase{0, 3, 0}));

// An active hull or domain stage makes the draw ask the mesh for a patch range, while a vertex
// stage alone does not. FakeMesh marks a patch range with an instance count of 1, which the device
// records.
TEST(DrawMeshBuffersRaw, TessellationStagesAskForPatches)
{
    for (int stage : {int(kShaderStageVertex), int(kShaderStageHull), int(kShaderStageDomain)})
    {
        RangeRecordingDevice device;
        device.activeStage = stage;
        DrawUtil::DrawMeshBuffersRaw(device, MeshBuffers(), FakeMesh(1), ChannelAssigns(), 0);
        ASSERT_EQ(device.patches.size(), 1u);
        EXPECT_EQ(device.patches[0], stage != kShaderStageVertex) << "stage " << stage;
    }
}

TEST(DrawMesh, EverySubMeshDrawsWithTheWorldMatrixAndTheDeviceMatricesComeBack)
{
    RangeRecordingDevice device;
    // The view is set first because setting it resets the world matrix on this device.
    device.SetViewMatrix(Matrix4x4f().SetTranslate(Vector3f(0, 5, 0)));
    device.SetWorldMatrix(Translation(3.0f));
    // Sub-mesh -1 draws the whole mesh, three draws at x 7. The second call uses the overload with
    // position and rotation and draws sub-mesh 1 alone at x 9, so four draws are recorded.
    DrawUtil::DrawMesh(device, ChannelAssigns(), FakeMesh(3), Translation(7.0f), -1);
    DrawUtil::DrawMesh(device, ChannelAssigns(), FakeMesh(3), Vector3f(9, 0, 0), Quaternionf::identity(), 1);

    EXPECT_EQ(device.firstIndices, (std::vector<uint32_t>{0, 100, 200, 100}));
    EXPECT_EQ(device.drawnWithView, (std::vector<float>{5, 5, 5, 5}));
    EXPECT_EQ(device.drawnWithWorld, (std::vector<float>{7, 7, 7, 9}));
    EXPECT_EQ(device.view.GetPosition().y, 5.0f);
    EXPECT_EQ(device.world.GetPosition().x, 3.0f) << "the world goes back after the view, which resets it";
}

// One negative scale axis mirrors the mesh and reverses its winding, so the back-face mode must
// change. Two negative axes cancel out, as (-1) * (-1) * 1 = 1, and the mode must go back to
// normal.
TEST(DrawMesh, MirroredMatricesFlipTheWindingAndMeshesWithoutBuffersDrawNothing)
{
    RangeRecordingDevice device;
    DrawUtil::DrawMesh(device, ChannelAssigns(), FakeMesh(1), Matrix4x4f().SetScale(Vector3f(-1, 1, 1)), 0);
    EXPECT_TRUE(device.backface);
    DrawUtil::DrawMesh(device, ChannelAssigns(), FakeMesh(1), Matrix4x4f().SetScale(Vector3f(-1, -1, 1)), 0);
    EXPECT_FALSE(device.backface);
    DrawUtil::DrawMesh(device, ChannelAssigns(), FakeMesh(2, false), Matrix4x4f(), -1);
    // Both draws come from the two calls above; the mesh without buffers has added none for its
    // two sub-meshes.
    EXPECT_EQ(device.firstIndices.size(), 2u);
}

// The channel mask passed to the mesh holds one bit for each bound source channel. With the normal
// alone bound, just that bit is set, whatever target it is bound to. The second stream is handed
// on as a pointer to the mesh that is drawn.
TEST(DrawMeshRaw, AsksForTheAssignedChannelsAndTheSecondStream)
{
    RangeRecordingDevice device;
    FakeMesh mesh(2), source(1);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelNormal, 1);
    DrawUtil::DrawMeshRaw(device, channels, mesh, 1, &source);
    EXPECT_EQ(mesh.lastMask, 1u << kShaderChannelNormal);
    EXPECT_EQ(mesh.lastSecondStream, &source);
    EXPECT_EQ(device.firstIndices, (std::vector<uint32_t>{100}));
}

// On OpenGL the text mesh is drawn from its raw data, copied through the dynamic buffer, and on
// the D3D11 device from its own buffers. The mesh offers both, so the recorded draw shows which
// path was taken.
TEST(DrawTextMeshRaw, OpenGLDrawsTheCPUCopyThroughTheDynamicBuffer)
{
    GetGraphicsCaps().ResetToDefaults();
    const float vertices[4][3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    FakeMesh mesh(1);
    // Four vertices of three floats, 48 bytes in all, with no padding between them.
    mesh.raw = MeshRawData{reinterpret_cast<const uint8_t*>(vertices), 4, indices, 6};
    const uint32_t positions = 1u << kShaderChannelVertex;

    RangeRecordingDevice direct;
    direct.renderer = kGfxRendererD3D11;
    DrawUtil::DrawTextMeshRaw(direct, ChannelAssigns(), mesh, positions);
    EXPECT_EQ(direct.firstIndices, (std::vector<uint32_t>{0})) << "other renderers draw the mesh's own buffers";

    RecordingGfxDevice gl;
    gl.SetRenderer(kGfxRendererOpenGL);
    DrawUtil::DrawTextMeshRaw(gl, ChannelAssigns(), mesh, positions);
    ASSERT_EQ(gl.draws.size(), 1u);
    EXPECT_EQ(gl.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(gl.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // With positions as the only channel, the copied vertices must match the source array byte for
    // byte.
    ASSERT_EQ(gl.draws[0].vertices.size(), sizeof(vertices));
    EXPECT_EQ(std::memcmp(gl.draws[0].vertices.data(), vertices, sizeof(vertices)), 0);
}

// The capabilities are global and a test here changes the colour swizzle, so they are reset before
// and after each test.
class DrawSpriteRaw : public testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps().ResetToDefaults(); }
    void TearDown() override { GetGraphicsCaps().ResetToDefaults(); }
    const SpriteVertex m_Vertices[3] = {{Vector3f(1, 2, 3), Vector2f(0.25f, 0.5f)},
                                        {Vector3f(4, 5, 6), Vector2f(1, 0)},
                                        {Vector3f(7, 8, 9), Vector2f(0, 1)}};
    // The reversed order shows that the indices are copied and not generated.
    const uint16_t m_Indices[3] = {2, 1, 0};
};

// The channels are packed in this order: position at byte 0, normal at 12, colour at 24, texture
// coordinate at 28 and tangent at 36, for a stride of 52. The sprite has no normals, tangents or
// colours of its own, so these are the same for the whole sprite.
TEST_F(DrawSpriteRaw, WritesTheAssignedChannelsWithOneColour)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelNormal, 1);
    channels.Bind(kShaderChannelColor, 2);
    channels.Bind(kShaderChannelTexCoord0, 3);
    channels.Bind(kShaderChannelTangent, 4);
    for (bool swizzle : {false, true})
    {
        GetGraphicsCaps().needsToSwizzleVertexColors = swizzle;
        RecordingGfxDevice device;
        // Red 1.5 and blue -1 lie outside the range and must be clamped to 255 and 0; green 0.5
        // becomes 127.5 and rounds to 128.
        DrawUtil::DrawSpriteRaw(device, channels, SpriteRenderGeometry{m_Vertices, 3, m_Indices, 3},
                                ColorRGBAf(1.5f, 0.5f, -1.0f, 1.0f));
        ASSERT_EQ(device.draws.size(), 1u);
        const RecordingGfxDevice::Draw& draw = device.draws[0];
        EXPECT_EQ(draw.stride, 12u + 12u + 4u + 8u + 16u);
        EXPECT_EQ(draw.indices, (std::vector<uint16_t>{2, 1, 0}));
        const uint8_t* v = draw.vertices.data() + draw.stride; // the second vertex
        float f[13];
        // These 24 bytes are the position in f[0] to f[2] and the normal in f[3] to f[5].
        std::memcpy(f, v, 24);
        EXPECT_EQ(f[0], 4.0f);
        EXPECT_EQ(f[5], -1.0f) << "normal (0, 0, -1)";
        const uint8_t expectRed = swizzle ? 0 : 255, expectBlue = swizzle ? 255 : 0;
        EXPECT_EQ(v[24], expectRed) << "clamped and, when asked, exchanged with blue";
        EXPECT_EQ(v[25], 128);
        EXPECT_EQ(v[26], expectBlue);
        EXPECT_EQ(v[27], 255);
        // The 24 bytes after the colour, up to the end of the vertex, replace the earlier values:
        // f[0] and f[1] are the texture coordinate, f[2] to f[5] the tangent.
        std::memcpy(f, v + 28, 24);
        EXPECT_EQ(f[0], 1.0f) << "u";
        EXPECT_EQ(f[2], 1.0f) << "tangent x";
        EXPECT_EQ(f[5], -1.0f) << "tangent w";
    }
}

// The vertices are there but the index count is 0, so no draw may reach the device.
TEST_F(DrawSpriteRaw, ASpriteWithoutIndicesDrawsNothing)
{
    RecordingGfxDevice device;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    DrawUtil::DrawSpriteRaw(device, channels, SpriteRenderGeometry{m_Vertices, 3, m_Indices, 0}, ColorRGBAf());
    EXPECT_TRUE(device.draws.empty());
}

// A single instance needs no support, while two are refused with an error until instancing is on.
// The vertex count follows the draws that happen: 3 at first, unchanged by the refused call, then
// 3 + 3 * 2 = 9.
TEST(DrawProcedural, InstancesNeedInstancingSupport)
{
    GetGraphicsCaps().ResetToDefaults();
    RangeRecordingDevice device;
    device.BeginFrameStats();
    ConsoleCapture console;
    DrawUtil::DrawProcedural(device, kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(device.nullDraws, 1);
    EXPECT_EQ(device.GetFrameStats().draw.verts, 3);
    DrawUtil::DrawProcedural(device, kPrimitiveTriangles, 3, 2);
    EXPECT_EQ(device.nullDraws, 1);
    EXPECT_TRUE(console.Contains("Can't do instanced Graphics.DrawProcedural"));
    GetGraphicsCaps().hasInstancing = true;
    DrawUtil::DrawProcedural(device, kPrimitiveTriangles, 3, 2);
    EXPECT_EQ(device.GetFrameStats().draw.verts, 9);
    GetGraphicsCaps().ResetToDefaults();
}

// Support is checked before the buffer: the first call has a buffer ID but no support, the second
// has support but buffer 0. Both must log an error and draw nothing, and the last call, with both
// in place, makes the one draw.
TEST(DrawProcedural, IndirectDrawsNeedSupportAndABuffer)
{
    GetGraphicsCaps().ResetToDefaults();
    RangeRecordingDevice device;
    ConsoleCapture console;
    DrawUtil::DrawProceduralIndirect(device, kPrimitiveTriangles, 5, 0);
    EXPECT_TRUE(console.Contains("Can't do indirect Graphics.DrawProcedural"));
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().hasIndirectDraw = true;
    DrawUtil::DrawProceduralIndirect(device, kPrimitiveTriangles, 0, 0);
    EXPECT_TRUE(console.Contains("Graphics.DrawProcedural with invalid buffer"));
    EXPECT_EQ(device.nullDraws, 0);
    DrawUtil::DrawProceduralIndirect(device, kPrimitiveTriangles, 5, 0);
    EXPECT_EQ(device.nullDraws, 1);
    GetGraphicsCaps().ResetToDefaults();
}
}
