// The skinning kernels against a plain loop: for 1, 2 and 4 bones per vertex and each channel
// set, the vector and scalar kernels give the loop's positions, normals and tangents within
// 1e-5 (relative to the values' size); streams of one and no vertices, tangent signs bit for
// bit, and the driver's blend-shape and copy paths.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinningKernels.h"

namespace
{
const float kSkinningTolerance = 1e-5f;
const uint32_t kSkinStride = 40; // position 12, normal 12, tangent 16

// Owns the streams, influences and matrices of one run and works out the expected result from the
// same data. A CpuSkinningInfo made by Info points into these members, so the fixture must outlive
// it and its vectors must not be resized meanwhile.
struct SkinningFixture
{
    uint32_t vertexCount;
    int bones;
    std::vector<uint8_t> in, out;
    std::vector<uint8_t> influences;
    // SSE's aligned loads need addresses that are multiples of 16.
    alignas(16) Matrix4x4f matrices[3];

    SkinningFixture(uint32_t count, int bonesPerVertex) : vertexCount(count), bones(bonesPerVertex)
    {
        in.resize(size_t(count) * kSkinStride);
        // A known filling, so that bytes a kernel must leave alone can be recognised afterwards.
        out.assign(size_t(count) * kSkinStride, 0xCD);
        for (uint32_t v = 0; v < count; ++v)
        {
            const float f = float(v);
            // Three floats of position, three of normal, four of tangent. The normal (0.6, 0, 0.8)
            // has unit length, and the tangent's sign is -1 for even vertices and 1 for odd ones.
            // Vertex 1 is at (-2.5, 1.25, 0.125).
            const float vertex[10] = {f * 0.5f - 3, 1.5f - f * 0.25f,    f * 0.125f, 0.6f, 0.0f, 0.8f, 0.0f, 1.0f,
                                      0.0f,         v % 2 ? 1.0f : -1.0f};
            memcpy(in.data() + size_t(v) * kSkinStride, vertex, sizeof(vertex));
        }
        // A turn of 45 degrees about z, a turn of 120 degrees about the diagonal with uneven
        // scale, and a plain scale by 3. Between them, mixed-up rows and columns or a lost scale
        // or translation would show.
        matrices[0].SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0.38268343f, 0.92387953f), Vector3f(1, 1, 1));
        matrices[1].SetTRS(Vector3f(-2, 0, 1), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(2, 0.5f, 1));
        matrices[2].SetTRS(Vector3f(0, 0, -4), Quaternionf(0, 0, 0, 1), Vector3f(3, 3, 3));
        // Bytes per vertex: one bone is a bare index, while two and four bones have their weights
        // first and their indices after, 8 + 8 and 16 + 16.
        const size_t record = bones == 1 ? 4 : (bones == 2 ? 16 : 32);
        influences.resize(record * count);
        for (uint32_t v = 0; v < count; ++v)
        {
            uint8_t* at = influences.data() + v * record;
            if (bones == 1)
            {
                const int32_t index = int32_t(v % 3);
                memcpy(at, &index, 4);
            }
            else if (bones == 2)
            {
                const float weights[2] = {0.25f, 0.75f};
                const int32_t indices[2] = {int32_t(v % 3), int32_t((v + 1) % 3)};
                memcpy(at, weights, 8);
                memcpy(at + 8, indices, 8);
            }
            else
            {
                BoneInfluence influence;
                // There are three matrices for four slots, so the last slot repeats the first
                // one's bone. Vertex 0 uses bones 0, 1, 2 and 0, and bone 0 counts with 0.4 + 0.1
                // = 0.5 in total.
                const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
                for (int k = 0; k < 4; ++k)
                {
                    influence.weight[k] = weights[k];
                    influence.boneIndex[k] = int32_t((v + k) % 3);
                }
                memcpy(at, &influence, 32);
            }
        }
    }

    CpuSkinningInfo Info(bool normals, bool tangents)
    {
        CpuSkinningInfo info;
        info.bonesPerVertex = bones;
        info.influences = influences.data();
        info.boneCount = 3;
        info.inVertices = in.data();
        info.outVertices = out.data();
        info.inStride = info.outStride = kSkinStride;
        info.hasNormals = normals;
        info.hasTangents = tangents;
        info.vertexCount = vertexCount;
        info.matrices = matrices;
        return info;
    }

    // The plain loop: blend the weighted matrices in double precision, then transform.
    void Reference(uint32_t v, double position[3], double normal[3], double tangent[3]) const
    {
        // Must agree with the record sizes the constructor used to lay out the influences.
        const size_t record = bones == 1 ? 4 : (bones == 2 ? 16 : 32);
        const uint8_t* at = influences.data() + v * record;
        double m[16] = {};
        for (int b = 0; b < bones; ++b)
        {
            // Stays 1 for one bone, whose record has no weight to read.
            float weight = 1.0f;
            int32_t index;
            if (bones == 1)
                memcpy(&index, at, 4);
            else
            {
                // For two bones, the second one's weight is at byte 4 and its index at byte 2 * 4
                // + 4 = 12.
                memcpy(&weight, at + b * 4, 4);
                memcpy(&index, at + bones * 4 + b * 4, 4);
            }
            for (int e = 0; e < 16; ++e)
                m[e] += double(matrices[index].GetPtr()[e]) * weight;
        }
        float vertex[10];
        memcpy(vertex, in.data() + size_t(v) * kSkinStride, sizeof(vertex));
        for (int r = 0; r < 3; ++r)
        {
            // The matrices are stored by columns, so elements 12 to 14 are the translation. It is
            // added to positions only; normals and tangents are directions. Neither is normalised
            // afterwards, so a scaling bone changes their length, and the kernels must do the
            // same.
            position[r] = m[r] * vertex[0] + m[4 + r] * vertex[1] + m[8 + r] * vertex[2] + m[12 + r];
            normal[r] = m[r] * vertex[3] + m[4 + r] * vertex[4] + m[8 + r] * vertex[5];
            tangent[r] = m[r] * vertex[6] + m[4 + r] * vertex[7] + m[8 + r] * vertex[8];
        }
    }

    // Compares the output with the plain loop for the channels that were asked for and checks that
    // the rest was not touched. With no vertices it checks nothing, and the run shows only that
    // the kernel copes with an empty stream.
    void ExpectMatchesReference(bool normals, bool tangents) const
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            double position[3], normal[3], tangent[3];
            Reference(v, position, normal, tangent);
            float result[10];
            memcpy(result, out.data() + size_t(v) * kSkinStride, sizeof(result));
            for (int r = 0; r < 3; ++r)
            {
                // The allowance grows with the value: for a coordinate of 9 it is 1e-5 * (1 + 9) =
                // 1e-4.
                EXPECT_NEAR(position[r], result[r], kSkinningTolerance * (1 + std::fabs(position[r]))) << v;
                if (normals)
                    EXPECT_NEAR(normal[r], result[3 + r], kSkinningTolerance * (1 + std::fabs(normal[r]))) << v;
                if (tangents)
                    EXPECT_NEAR(tangent[r], result[6 + r], kSkinningTolerance * (1 + std::fabs(tangent[r]))) << v;
            }
            const uint8_t* vertexIn = in.data() + size_t(v) * kSkinStride;
            const uint8_t* vertexOut = out.data() + size_t(v) * kSkinStride;
            // The sign is the tangent's fourth float, at byte 12 + 12 + 12 = 36. It is copied, not
            // transformed, so it has to match exactly.
            if (tangents)
                EXPECT_EQ(0, memcmp(vertexIn + 36, vertexOut + 36, 4)) << "tangent sign bit for bit, vertex " << v;
            // Byte 12 is the first of the normal and must still hold the constructor's filling.
            if (!normals)
                EXPECT_EQ(0xCD, vertexOut[12]) << "channels not skinned are left as they were";
        }
    }
};
} // namespace

TEST(SkinningKernels, VectorAndScalarKernelsMatchThePlainLoop)
{
    struct Channels
    {
        bool normals, tangents;
    };
    // Tangents without normals are left out here, as the vector kernel refuses them; the next test
    // covers that case.
    const Channels channelSets[] = {{false, false}, {true, false}, {true, true}};
    for (int bones : {1, 2, 4})
        for (const Channels& channels : channelSets)
            for (uint32_t count : {0u, 1u, 2u, 7u})
                for (bool vector : {true, false})
                {
                    SCOPED_TRACE(testing::Message() << bones << " bones, normals " << channels.normals << ", tangents "
                                                    << channels.tangents << ", " << count << " vertices, "
                                                    << (vector ? "vector" : "scalar"));
                    // A new fixture for every run, so that one kernel cannot pass on the output of
                    // the other.
                    SkinningFixture f(count, bones);
                    const CpuSkinningInfo info = f.Info(channels.normals, channels.tangents);
                    if (vector)
                        ASSERT_TRUE(SkinVerticesSSE(info));
                    else
                        SkinVerticesScalar(info);
                    f.ExpectMatchesReference(channels.normals, channels.tangents);
                }
}

TEST(SkinningKernels, TangentsWithoutNormalsSkinOnlyPositions)
{
    SkinningFixture f(3, 2);
    CpuSkinningInfo info = f.Info(false, true);
    // A false return means that nothing was skinned and the caller has to take another way, which
    // the driver does next.
    EXPECT_FALSE(SkinVerticesSSE(info)) << "no vector kernel for that combination";
    SkinMeshDriver(info);
    // Called without normals or tangents: positions must be right, and the normals must still hold
    // the filling.
    f.ExpectMatchesReference(false, false);
    // The tangent starts at byte 24, after position and normal.
    EXPECT_EQ(0xCD, f.out[24]) << "the tangent is not written";
}

// One blend shape with a single moved vertex is run without bones and with them, and once the
// driver gets neither. Vertex 1 is the one examined, since the shape moves no other.
TEST(SkinningKernels, TheDriverBlendsShapesAndCopiesWhenNothingDeforms)
{
    BlendShapeData shapes;
    BlendShapeVertex delta;
    delta.vertex = Vector3f(0, 0, 10);
    delta.index = 1;
    shapes.vertices.push_back(delta);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    // The frame counts in full at weight 100, so the weight of 50 below applies half the delta: 10
    // * 0.5 = 5 in z.
    shapes.fullWeights.push_back(100.0f);
    // Passed by address, so it has to live as long as the infos made in the loop.
    const float weight = 50.0f;

    struct Case
    {
        const char* name;
        int boneCount;
        bool blend;
    };
    const Case cases[] = {{"blend shapes without bones", 0, true},
                          {"nothing: a byte copy", 0, false},
                          {"blend shapes, then bones", 3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SkinningFixture f(2, 1);
        CpuSkinningInfo info = f.Info(true, true);
        // Zero bones switches the bone step off, even though the info still points to influences.
        info.boneCount = c.boneCount;
        if (c.boneCount == 0)
            info.matrices = nullptr;
        if (c.blend)
        {
            info.blendShapeWeights = &weight;
            info.blendShapeWeightCount = 1;
            info.blendShapes = &shapes;
        }
        SkinMeshDriver(info);
        float second[10], input[10];
        memcpy(second, f.out.data() + kSkinStride, sizeof(second));
        memcpy(input, f.in.data() + kSkinStride, sizeof(input));
        if (c.boneCount == 0)
        {
            // Compared exactly: 0.125 and 0.125 + 5 = 5.125 are both exact as floats, so even the
            // blended value has no rounding to allow for.
            EXPECT_EQ(input[2] + (c.blend ? 5.0f : 0.0f), second[2]);
            EXPECT_EQ(input[0], second[0]);
            continue;
        }
        // Vertex 1 uses bone 1: the moved position, then the bone.
        const Vector3f moved(input[0], input[1], input[2] + 5.0f);
        // The shape has to be applied before the bone. Bone 1 turns z into x, so the shape's 5
        // shows up in x: (-2.5, 1.25, 5.125) becomes (3.125, -5, 1.625), while without the shape x
        // would be -1.875.
        const Vector3f expected = f.matrices[1].MultiplyPoint3(moved);
        EXPECT_NEAR(expected.z, second[2], 1e-4f);
        EXPECT_NEAR(expected.x, second[0], 1e-4f);
    }
}
