// Blend shapes: how far each frame applies for a channel weight, which deltas a frame moves,
// the lookups by name and hash, and replacing a mesh's data.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"

namespace
{
// Checks blend shape evaluation on data small enough to work out by hand. SmileChannel builds one
// channel whose frames all move vertex 0, ApplySmile runs it through ApplyBlendShapes on a single
// zeroed vertex, and the tests compare the z and normal x that come back. The lookup test adds a
// second channel of the same name. The last test hands the data to a whole mesh and follows it
// through bounds, the consistency check and clearing.
const uint32_t kBlendStride = 40; // position, normal, tangent

// One channel "Smile" over vertex 0 with a frame per full weight; frame k moves the position
// by (0, 0, 10^k) and the normal by (1, 0, 0).
BlendShapeData SmileChannel(const std::vector<float>& fullWeights, bool hasNormals)
{
    BlendShapeData data;
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        BlendShapeVertex delta;
        // Each frame after the first moves by 10, so in the three-frame case weight 30 takes half
        // of the second and half of the third: 5 + 5.
        delta.vertex = Vector3f(0, 0, k == 0 ? 1.0f : 10.0f);
        delta.normal = Vector3f(1, 0, 0);
        delta.index = 0;
        data.vertices.push_back(delta);
        MeshBlendShape frame;
        frame.firstVertex = uint32_t(k);
        frame.vertexCount = 1;
        frame.hasNormals = hasNormals;
        data.shapes.push_back(frame);
        data.fullWeights.push_back(fullWeights[k]);
    }
    MeshBlendShapeChannel channel;
    channel.name.AssignText("Smile", kMemVertexData);
    channel.nameHash = 42;
    channel.frameCount = int32_t(fullWeights.size());
    data.channels.push_back(channel);
    return data;
}

// Applies the channel at the weight to one vertex at the origin; returns (z, normal x).
std::pair<float, float> ApplySmile(const BlendShapeData& data, float weight)
{
    uint8_t in[kBlendStride] = {};
    // Left uninitialised, so the values read back must have been written by ApplyBlendShapes,
    // including a normal that no frame moves.
    uint8_t out[kBlendStride];
    BlendShapeApplyInput input;
    input.inVertices = in;
    input.inStride = kBlendStride;
    input.normalOffset = 12;
    input.tangentOffset = 24;
    input.hasNormals = input.hasTangents = true;
    input.vertexCount = 1;
    input.weights = &weight;
    input.weightCount = 1;
    input.data = &data;
    ApplyBlendShapes(input, out);
    float z, normalX;
    // The position starts at byte 0 of the vertex, so its z lies at byte 8 and the normal's x at
    // byte 12.
    memcpy(&z, out + 8, 4);
    memcpy(&normalX, out + 12, 4);
    return {z, normalX};
}
} // namespace

TEST(BlendShapes, EachFrameAppliesByWhereTheWeightFallsBetweenFullWeights)
{
    struct Case
    {
        const char* name;
        std::vector<float> fullWeights;
        float weight;
        float z; // frame 0 moves by 1, frame 1 by 10
    };
    // Between two full weights the frames cross-fade: 75 lies halfway from 50 to 100, giving 0.5 *
    // 1 + 0.5 * 10. Below the first full weight only frame 0 applies, as 25 / 50.
    const Case cases[] = {
        {"half of one frame", {100}, 50, 0.5f},
        {"past one frame: capped at full", {100}, 150, 1.0f},
        {"below the near-zero threshold", {100}, 0.0001f, 0.0f},
        {"between two frames", {50, 100}, 75, 0.5f + 5.0f},
        {"below the first of two frames", {50, 100}, 25, 0.5f},
        {"exactly the first of two frames", {50, 100}, 50, 1.0f},
        {"past the last of two frames: the last one fully", {50, 100}, 400, 10.0f},
        {"between the second and third of three", {10, 20, 40}, 30, 5.0f + 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.z, ApplySmile(SmileChannel(c.fullWeights, true), c.weight).first, 1e-5f);
    }
}

TEST(BlendShapes, AFrameWithoutNormalsLeavesTheNormalsAlone)
{
    EXPECT_EQ(1.0f, ApplySmile(SmileChannel({100}, true), 100).second);
    EXPECT_EQ(0.0f, ApplySmile(SmileChannel({100}, false), 100).second);
}

TEST(BlendShapes, LookupsAreExactAndTakeTheFirstMatch)
{
    BlendShapeData data = SmileChannel({100}, true);
    MeshBlendShapeChannel twin = data.channels[0];
    // Same name, different hash: the name lookup stops at channel 0, while hash 43 can only be
    // found at channel 1.
    twin.nameHash = 43;
    data.channels.push_back(twin);
    EXPECT_EQ(0, FindBlendShapeChannelIndex(data, "Smile"));
    EXPECT_EQ(-1, FindBlendShapeChannelIndex(data, "smile"));
    EXPECT_EQ(1, FindBlendShapeChannelIndexByHash(data, 43));
    EXPECT_EQ(-1, FindBlendShapeChannelIndexByHash(data, 44));
    EXPECT_STREQ("Smile", GetBlendShapeChannelName(data, 1));
    EXPECT_STREQ("", GetBlendShapeChannelName(data, -1));
    EXPECT_STREQ("", GetBlendShapeChannelName(data, 2));
}

TEST(BlendShapes, AMeshTakesACopyAndItsBoundsIncludeTheDeltas)
{
    MeshesTests::ScopedMesh mesh;
    MeshesTests::FillMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    const BlendShapeData data = SmileChannel({50, 100}, true);
    mesh->SwapBlendShapeData(data);
    EXPECT_EQ(2u, data.vertices.size()) << "the given data keeps its contents";
    EXPECT_EQ(1u, mesh->GetBlendShapeChannelCount());
    EXPECT_EQ(2u, mesh->GetBlendShapeData().shapes.size());
    mesh->RecalculateBounds();
    // The three vertices lie at z = 0, so the 10 comes from the second frame's delta alone.
    EXPECT_EQ(10.0f, mesh->GetLocalAABB().GetMax().z);
    // With a vertex count of 0, even the delta index 0 is out of range.
    EXPECT_FALSE(IsBlendShapeDataConsistent(mesh->GetBlendShapeData(), 0)) << "deltas beyond the vertices";
    mesh->Clear(true);
    EXPECT_EQ(0u, mesh->GetBlendShapeChannelCount());
}
