// Draw utilities: the matrix stack's limits, the sub-mesh clamp and the procedural draws'
// capability checks.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

namespace
{
Matrix4x4f Translation(float x) { return Matrix4x4f().SetTranslate(Vector3f(x, 0.0f, 0.0f)); }

TEST(MatrixStack, PushThenPopLeavesThePushedMatrixOnTop)
{
    MatrixStack stack;
    stack.Push(Translation(1.0f));  // A
    stack.Push(Translation(2.0f));  // B
    stack.Pop();
    EXPECT_EQ(stack.GetTop().GetPosition().x, 2.0f);
    stack.Pop();
    EXPECT_EQ(stack.GetTop().GetPosition().x, 1.0f);
}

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

    stack.SetIdentity();
    stack.Pop();
    EXPECT_TRUE(console.Contains("Matrix stack empty"));
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_TRUE(stack.GetTop().IsIdentity());
}

class FakeMesh : public MeshDrawSource
{
public:
    explicit FakeMesh(int subMeshes) : m_SubMeshes(subMeshes) {}
    int GetSubMeshCount() const override { return m_SubMeshes; }
    DrawBuffersRange GetSubMeshRange(int subMesh) const override
    {
        DrawBuffersRange range;
        range.firstIndex = uint32_t(subMesh) * 100;  // tells the sub-mesh apart
        return range;
    }
    IndexBuffer* GetIndexBuffer() const override { return nullptr; }
    const VertexStreamSource* GetStreams(int& outCount) const override
    {
        outCount = 1;
        return &m_Stream;
    }
    VertexDeclaration* GetVertexDeclaration() const override { return nullptr; }

private:
    int m_SubMeshes;
    VertexStreamSource m_Stream{nullptr, 0};
};

// Records which sub-mesh range was drawn instead of reading vertex memory.
class RangeRecordingDevice : public NullGfxDevice
{
public:
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* ranges, int, VertexDeclaration*,
                     const ChannelAssigns&) override
    {
        firstIndices.push_back(ranges[0].firstIndex);
    }
    void DrawNullGeometry(GfxPrimitiveType, int vertexCount, int instanceCount) override { nullDraws++; }
    void DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) override { nullDraws++; }
    std::vector<uint32_t> firstIndices;
    int nullDraws = 0;
};

struct SubMeshCase
{
    int subMeshes;
    int requested;
    uint32_t expectFirstIndex;
};

class DrawMeshBuffersRaw : public testing::TestWithParam<SubMeshCase>
{
};

TEST_P(DrawMeshBuffersRaw, ClampsTheSubMeshToTheLast)
{
    RangeRecordingDevice device;
    DrawUtil::DrawMeshBuffersRaw(device, FakeMesh(GetParam().subMeshes), ChannelAssigns(), GetParam().requested);
    ASSERT_EQ(device.firstIndices.size(), 1u);
    EXPECT_EQ(device.firstIndices[0], GetParam().expectFirstIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawMeshBuffersRaw,
                         testing::Values(SubMeshCase{2, 0, 0}, SubMeshCase{2, 1, 100}, SubMeshCase{2, 5, 100},
                                         SubMeshCase{2, -1, 100}, SubMeshCase{0, 3, 0}));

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
