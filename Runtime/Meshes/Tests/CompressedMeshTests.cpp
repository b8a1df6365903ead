// The quantised mesh form: bit packing of floats, integers and quaternions at their edges, skin
// weights in 31sts, normal reconstruction, the corruption checks, and a whole mesh through it.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"

using MeshesTests::LogCapture;
using MeshesTests::ScopedMesh;

// Exercises the packed arrays on their own first, checking bit counts and raw bytes against values
// worked out by hand, then a CompressedMesh built from them. The mesh tests share one path: fill a
// source, Compress it, sometimes alter the packed arrays, and Decompress into another mesh. What
// comes back is compared within the step of its quantisation. Altered arrays that contradict each
// other have to make Decompress fail before it touches the target.
TEST(PackedBitVector, FloatsAndIntsPackLeastSignificantBitFirst)
{
    PackedBitVectorFloat floats;
    const float values[4] = {0, 1, 2, 3};
    // One float per item, 4 bytes apart, four items of 2 bits. The range 0 to 3 has four levels,
    // so each value is its own level, and 3, 2, 1, 0 read from the top bits down give 11 10 01 00.
    floats.PackFloats(values, 1, 4, 4, 2, false);
    EXPECT_EQ(3.0f, floats.range);
    EXPECT_EQ(0.0f, floats.start);
    ASSERT_EQ(1u, floats.data.size());
    EXPECT_EQ(0b11100100, floats.data[0]);
    float back[4];
    // Starts at item 0; a count of -1 reads through to the last item.
    ASSERT_TRUE(floats.UnpackFloats(back, 1, 4, 0, -1));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], back[i]);

    PackedBitVectorInt ints;
    const uint32_t numbers[3] = {5, 0, 7};
    // The largest number, 7, sets the size to 3 bits. Three numbers take 9 bits: 5 fills bits 0 to
    // 2, 0 fills bits 3 to 5, and 7 fills bits 6 to 8, so its top bit spills into the second byte.
    ints.PackInts(numbers, 3);
    EXPECT_EQ(3, ints.bitSize);
    ASSERT_EQ(2u, ints.data.size());
    EXPECT_EQ(0b11000101, ints.data[0]);
    EXPECT_EQ(0b00000001, ints.data[1]);
    uint32_t unpacked[3];
    ASSERT_TRUE(ints.UnpackInts(unpacked));
    EXPECT_EQ(7u, unpacked[2]);
}

TEST(PackedBitVector, EqualValuesTakeNoBitsAndUnpackToTheStart)
{
    PackedBitVectorFloat floats;
    const float values[3] = {2.5f, 2.5f, 2.5f};
    // With adaptation on, a range of 0 brings the 16 requested bits down to none. Nothing is
    // stored but the start, which every item then unpacks to.
    floats.PackFloats(values, 3, 12, 1, 16, true);
    EXPECT_EQ(0, floats.bitSize);
    EXPECT_TRUE(floats.data.empty());
    float back[3] = {0, 0, 0};
    ASSERT_TRUE(floats.UnpackFloats(back, 3, 12, 0, 1));
    EXPECT_EQ(2.5f, back[1]);
}

TEST(PackedBitVector, AdaptationFollowsTheRangeAndStopsAtZeroAndThirtyTwoBits)
{
    struct Case
    {
        float low, high;
        int bits;
        int expected;
    };
    // The adapted size is the requested bits plus ceil(log2(range)), held within 0 to 32. For 0.3
    // the logarithm is about -1.7, which rounds up to -1 and leaves 7 bits; for 1e12 it rounds up
    // to 40, and 16 + 40 is cut to 32.
    const Case cases[] = {
        {0.0f, 5.0f, 8, 11},   // ceil(log2(5)) = 3 more bits
        {0.0f, 0.3f, 8, 7},    // ranges below 1 take bits away
        {0.0f, 1e-6f, 8, 0},   // a tiny range cannot go below 0
        {0.0f, 1e12f, 16, 32}, // nor above 32
        {-1.0f, 1.0f, 31, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high << " with " << c.bits);
        PackedBitVectorFloat floats;
        const float values[2] = {c.low, c.high};
        floats.PackFloats(values, 2, 8, 1, c.bits, true);
        EXPECT_EQ(c.expected, floats.bitSize);
        float back[2];
        ASSERT_TRUE(floats.UnpackFloats(back, 2, 8, 0, 1));
        EXPECT_EQ(c.low, back[0]);
        // Both ends of the range are exact levels, so they come back almost unchanged. With 0 bits
        // both values unpack to the low end, which is 0 in that case, and the error is the whole
        // of the high value.
        EXPECT_NEAR(c.high, back[1], c.expected == 0 ? c.high : c.high * 1e-5);
    }
}

TEST(PackedBitVector, ValuesThatAreNotFiniteNumbersPackWithoutFault)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        const char* name;
        float values[3];
        bool adapt;
    };
    const Case cases[] = {
        {"a NaN among numbers", {1.0f, nan, 3.0f}, true},
        {"only NaNs", {nan, nan, nan}, true},
        {"an infinite range", {-inf, 0.0f, inf}, true},
        {"an infinity without adaptation", {0.0f, 1.0f, inf}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVectorFloat floats;
        // Only the bit size and a successful unpack are checked; the numbers that come back for
        // such input are left open.
        floats.PackFloats(c.values, 1, 4, 3, 8, c.adapt);
        EXPECT_LE(floats.bitSize, 32);
        float back[3];
        EXPECT_TRUE(floats.UnpackFloats(back, 1, 4, 0, -1));
    }
    // A quaternion with a NaN component goes the same way: packing has to finish and unpacking has
    // to accept the result.
    PackedBitVectorQuat quats;
    const float q[4] = {nan, 0, 0, 1};
    quats.PackQuats(q, 1);
    float back[4];
    EXPECT_TRUE(quats.UnpackQuats(back));
}

TEST(PackedBitVector, QuaternionKeepsItsLargestComponentImplicit)
{
    PackedBitVectorQuat quats;
    // w is the largest component, so it is not stored: 2 bits name its index, 1 bit its sign, and
    // x, y and z take 9 + 10 + 10 bits, 32 in all.
    const float q[4] = {0, 0, 0, -1};
    quats.PackQuats(q, 1);
    ASSERT_EQ(4u, quats.data.size());
    uint32_t word = uint32_t(quats.data[0]) | uint32_t(quats.data[1]) << 8 | uint32_t(quats.data[2]) << 16 |
                    uint32_t(quats.data[3]) << 24;
    // Index 3 in the low two bits plus the sign bit of value 4 makes 7.
    EXPECT_EQ(7u, word & 7) << "index 3, negative";
    // Components map from -1..1 onto the levels, so 0 falls on 255.5 of 511 and is cut to 255. For
    // y and z it falls on 511.5 of 1023 and is cut to 511.
    EXPECT_EQ(255u, (word >> 3) & 0x1FF) << "x in 9 bits";
    EXPECT_EQ(511u, (word >> 12) & 0x3FF) << "y in 10 bits";
    EXPECT_EQ(511u, (word >> 22) & 0x3FF) << "z in 10 bits";
    float back[4];
    ASSERT_TRUE(quats.UnpackQuats(back));
    // Zero lies between two levels and comes back slightly negative: 255 / 511 * 2 - 1 = -1 / 511,
    // and likewise -1 / 1023 for y and z.
    EXPECT_NEAR(-1.0f / 511.0f, back[0], 1e-7f);
    EXPECT_NEAR(-1.0f / 1023.0f, back[1], 1e-7f);
    // The implicit component is rebuilt from the unit length and then takes the stored sign, so it
    // absorbs the rounding of the other three.
    EXPECT_FLOAT_EQ(-std::sqrt(1.0f - back[0] * back[0] - 2 * back[1] * back[1]), back[3]);
}

TEST(CompressedMesh, SkinWeightsTravelInThirtyFirsts)
{
    struct Case
    {
        const char* name;
        float weights[4];
        float expected[4];
    };
    // Weights are cut down to whole 31sts: 0.5 * 31 = 15.5 becomes 15 and 0.25 * 31 = 7.75 becomes
    // 7. The last weight in use takes the remainder, so the sum stays 31: 15 + 16, or 7 + 7 + 7 +
    // 10.
    const Case cases[] = {
        {"two halves: the missing 31st goes to the second", {0.5f, 0.5f, 0, 0}, {15 / 31.f, 16 / 31.f, 0, 0}},
        {"four quarters: the fourth takes what is left",
         {0.25f, 0.25f, 0.25f, 0.25f},
         {7 / 31.f, 7 / 31.f, 7 / 31.f, 10 / 31.f}},
        {"one bone", {1, 0, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMesh mesh;
        MeshesTests::FillMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
        BoneInfluence influences[3];
        for (BoneInfluence& influence : influences)
            for (int k = 0; k < 4; ++k)
            {
                influence.weight[k] = c.weights[k];
                // Bone numbers start at 1, so an index that got lost and reads as 0 differs from
                // each real one.
                influence.boneIndex[k] = k + 1;
            }
        ASSERT_TRUE(mesh->SetBoneWeights(influences, 3));
        CompressedMesh compressed;
        compressed.Compress(*mesh, 1);
        ScopedMesh copy;
        ASSERT_TRUE(compressed.Decompress(*copy));
        const BoneInfluence* out = copy->GetBoneWeights();
        ASSERT_NE(nullptr, out);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(c.expected[k], out[2].weight[k]) << "slot " << k;
            // A slot without weight influences nothing, so its bone index is not compared.
            if (c.expected[k] != 0)
                EXPECT_EQ(k + 1, out[2].boneIndex[k]) << "slot " << k;
        }
    }
}

TEST(CompressedMesh, InconsistentArraysAreCorruptAndLeaveTheMeshAlone)
{
    struct Case
    {
        const char* name;
        void (*damage)(CompressedMesh&);
    };
    // The source has 4 vertices, so 12 position items and 8 normal items, two per normal. Each
    // entry breaks one relation between the arrays; for example, 10 position items are no whole
    // number of vertices, and two normal items fewer leave one vertex without a normal.
    const Case cases[] = {
        {"ten vertex items", [](CompressedMesh& c) { c.vertices.numItems = 10; }},
        {"normals for another count", [](CompressedMesh& c) { c.normals.numItems -= 2; }},
        {"a sign short", [](CompressedMesh& c) { c.normalSigns.numItems -= 1; }},
        {"tangent signs for another count", [](CompressedMesh& c) { c.tangentSigns.numItems = 3; }},
        {"colours for another count", [](CompressedMesh& c) { c.floatColors.numItems = 5; }},
        {"data shorter than its items", [](CompressedMesh& c) { c.vertices.data.resize(1); }},
        {"a bit size past 32", [](CompressedMesh& c) { c.triangles.bitSize = 40; }},
        {"more texture coordinates named than stored", [](CompressedMesh& c) { c.uvInfo |= 0x7u << 4; }},
        {"bone indices run out", [](CompressedMesh& c) { c.boneIndices.PackInts(static_cast<uint32_t*>(nullptr), 0); }},
        {"millions of vertices without bits",
         [](CompressedMesh& c) {
             // Items of 0 bits need no data, so 12,582,912 of them, over four million vertices,
             // agree with an empty array. Comparing the data length with the item count cannot
             // catch this one.
             c.vertices.numItems = 3u << 22;
             c.vertices.bitSize = 0;
             c.vertices.data.clear();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source carries normals, tangents, colours, one texture coordinate set and a skin, so
        // each kind of damage below meets an array that is in use.
        ScopedMesh source;
        MeshesTests::FillQuad(*source);
        const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        source->SetNormals(normals, 4);
        const Vector4f tangents[4] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1),
                                      Vector4f(1, 0, 0, 1)};
        source->SetTangents(tangents, 4);
        const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4),
                                       ColorRGBA32(1, 2, 3, 4)};
        source->SetColors(colors, 4);
        const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        source->SetUv(0, uv, 4);
        BoneInfluence weights[4];
        for (BoneInfluence& w : weights)
            w.weight[0] = w.weight[1] = 0.5f;
        source->SetBoneWeights(weights, 4);
        CompressedMesh compressed;
        compressed.Compress(*source, 2);
        c.damage(compressed);

        ScopedMesh target;
        // The target differs from the source in vertex count (3, not 4), index count (3, not 6)
        // and positions, so even a partial decompression would show in the checks below.
        MeshesTests::FillMesh(*target, {Vector3f(5, 5, 5), Vector3f(6, 5, 5), Vector3f(5, 6, 5)}, {0, 1, 2});
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(*target));
        EXPECT_TRUE(log.Contains("Corrupt compressed mesh"));
        EXPECT_EQ(3u, target->GetVertexCount());
        EXPECT_EQ(3u, target->GetTotalIndexCount());
        EXPECT_EQ(5.0f, target->GetVertexBegin()[0].x);
    }
}

TEST(CompressedMesh, NormalsWhosePackedPartIsTooLongAreNormalisedFlat)
{
    ScopedMesh mesh;
    MeshesTests::FillMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(1, 0, 0)};
    mesh->SetNormals(normals, 3);
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    // x = y = 0.8 (past the unit circle) for the third normal.
    const float xy[6] = {0, 0, 0, 0, 0.8f, 0.8f};
    // Replaces only the packed x and y; the signs from Compress stay, and they alone tell vertex 1
    // (z = -1) from vertex 0. For the third normal 0.8² + 0.8² = 1.28 leaves nothing for z, so z
    // becomes 0 and dividing by the square root of 1.28 gives x = y = 0.7071.
    compressed.normals.PackFloats(xy, 2, 8, 3, 8, false);
    ScopedMesh copy;
    ASSERT_TRUE(compressed.Decompress(*copy));
    StrideIterator<Vector3f> out = copy->GetNormalBegin();
    EXPECT_NEAR(1.0f, out[0].z, 1e-6f);
    EXPECT_NEAR(-1.0f, out[1].z, 1e-6f);
    EXPECT_EQ(0.0f, out[2].z);
    EXPECT_NEAR(std::sqrt(0.5f), out[2].x, 1e-3f);
    EXPECT_NEAR(std::sqrt(0.5f), out[2].y, 1e-3f);
}

TEST(CompressedMesh, AWholeMeshComesBackWithinItsQuantisation)
{
    ScopedMesh source;
    MeshesTests::FillQuad(*source, 10.0f);
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0.6f, 0.8f), Vector3f(0, 0.6f, -0.8f),
                                 Vector3f(1, 0, 0)};
    source->SetNormals(normals, 4);
    const float uv3[12] = {0, 0, 0, 1, 0, 0.5f, 1, 1, 1, 0, 1, 0.25f};
    source->SetUv(1, uv3, 3, 4);
    const ColorRGBA32 colors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 0, 255, 0),
                                   ColorRGBA32(10, 20, 30, 40)};
    source->SetColors(colors, 4);
    CompressedMesh compressed;
    compressed.Compress(*source, 1);
    // Each set has four bits of uvInfo, set 1 starting at bit 4: the low two hold the components
    // less one (3 - 1 = 2) and the next, worth 4, says the set is present. That makes 6 << 4 = 96.
    EXPECT_EQ(uint32_t((2 | 4) << 4), compressed.uvInfo) << "set 1 with three components";

    ScopedMesh copy;
    ASSERT_TRUE(compressed.Decompress(*copy));
    ASSERT_EQ(4u, copy->GetVertexCount());
    EXPECT_EQ(source->GetAvailableChannels(), copy->GetAvailableChannels());
    for (uint32_t v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(source->GetVertexBegin()[v].x, copy->GetVertexBegin()[v].x, 1e-5f);
        EXPECT_NEAR(normals[v].y, copy->GetNormalBegin()[v].y, 1.0f / 127);
        // z is not stored but rebuilt from x, y and a sign, so it carries their rounding errors
        // and gets a tolerance of its own.
        EXPECT_NEAR(normals[v].z, copy->GetNormalBegin()[v].z, 0.02f);
    }
    float uvBack[12];
    copy->ExtractUvArray(1, uvBack, 3);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(uv3[i], uvBack[i], 1e-4f) << i;
    ColorRGBA32 colorsBack[4];
    copy->ExtractColorArray(colorsBack);
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(colors[v].g, colorsBack[v].g, 1);
        EXPECT_NEAR(colors[v].a, colorsBack[v].a, 1);
    }
    dynamic_array<uint32_t> triangles;
    // The six indices are in the buffer, but the copy's only sub-mesh still has an index count of
    // 0, so reading through it yields nothing.
    copy->GetIndices(triangles, 0);
    EXPECT_EQ(0u, triangles.size()) << "sub-meshes travel beside the compressed record";
    EXPECT_EQ(6u, copy->GetTotalIndexCount());
}
