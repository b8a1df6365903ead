/*
 * Checks WeldVertexArray, which merges matching vertices in place and keeps the first of each
 * group. The tests call it with positions alone or with bone influences that must match too. Each
 * call also rewrites the triangle indices and fills a remap table from old vertex numbers to new
 * ones, and its result tells whether anything merged. The tests therefore compare the shrunken
 * arrays, the remap and the indices with one another, on small hand-made meshes, a generated large
 * one, and sizes around the 16-bit limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Math/VertexWeld.h"

namespace
{
// Makes an independent copy, so a snapshot taken before a weld survives the change in place, and
// EXPECT_EQ can compare it with a literal vector.
template<class T, size_t A> std::vector<T> ToVector(const dynamic_array<T, A>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// The second weight is derived from the first, so a change of w0 shifts both: Influence(0.5f, 4)
// has weights 0.5, 0.5, 0, 0 on bones 4, 1, 0, 0.
BoneInfluence Influence(float w0, int b0, int b1 = 1)
{
    BoneInfluence influence = {{w0, 1.0f - w0, 0.0f, 0.0f}, {b0, b1, 0, 0}};
    return influence;
}
}

TEST(VertexWeld, NoVerticesWeldNothing)
{
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    // A stale entry, to show that the remap is emptied even when there is nothing to weld.
    remap.push_back(7);
    EXPECT_FALSE(WeldVertexArray(positions, indices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(VertexWeld, DuplicatesInAQuadAreMergedAndIndicesRewritten)
{
    // Vertex 3 repeats vertex 1, so remap[3] is 1 and the index 3 in the second triangle becomes
    // 1.
    dynamic_array<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
    dynamic_array<uint16_t> indices = {0, 1, 2, 2, 3, 0};
    dynamic_array<uint16_t> remap;

    EXPECT_TRUE(WeldVertexArray(positions, indices, remap));
    EXPECT_EQ(ToVector(positions), (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)}));
    EXPECT_EQ(ToVector(remap), (std::vector<uint16_t>{0, 1, 2, 1}));
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{0, 1, 2, 2, 1, 0}));
}

TEST(VertexWeld, NothingChangesWithoutDuplicates)
{
    dynamic_array<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const std::vector<Vector3f> original = ToVector(positions);
    dynamic_array<uint16_t> indices = {2, 1, 0};
    dynamic_array<uint16_t> remap;

    EXPECT_FALSE(WeldVertexArray(positions, indices, remap));
    EXPECT_EQ(ToVector(positions), original);
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(ToVector(remap), (std::vector<uint16_t>{0, 1, 2}));
}

TEST(VertexWeld, WhichPairsMerge)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Vector3f a, b;
        bool skinned;
        BoneInfluence ia, ib;
        bool merges;
    };
    // Positions must compare equal as floats, with no tolerance: the step above 3.0f is about
    // 0.00000024 and still keeps two vertices apart. The two zeros are equal although their bits
    // differ, so a comparison of raw bytes would fail here. Weights do have a tolerance: 0.5 and
    // 0.5000005 merge, while 0.5 and 0.500003 do not.
    const Case cases[] = {
        {"equal positions", Vector3f(1, 2, 3), Vector3f(1, 2, 3), false, {}, {}, true},
        {"positive and negative zero", Vector3f(0, -0.0f, 0), Vector3f(-0.0f, 0, -0.0f), false, {}, {}, true},
        {"NaN never equals itself", Vector3f(nan, 0, 0), Vector3f(nan, 0, 0), false, {}, {}, false},
        {"one float step apart", Vector3f(1, 2, 3), Vector3f(1, 2, std::nextafter(3.0f, 4.0f)), false, {}, {}, false},
        {"equal influences", Vector3f(1, 2, 3), Vector3f(1, 2, 3), true, Influence(0.5f, 4), Influence(0.5f, 4), true},
        {"weights within 0.000001", Vector3f(1, 2, 3), Vector3f(1, 2, 3), true, Influence(0.5f, 4),
         Influence(0.5000005f, 4), true},
        {"weights further apart", Vector3f(1, 2, 3), Vector3f(1, 2, 3), true, Influence(0.5f, 4),
         Influence(0.500003f, 4), false},
        {"first bone differs", Vector3f(1, 2, 3), Vector3f(1, 2, 3), true, Influence(0.5f, 4), Influence(0.5f, 5),
         false},
        {"second bone differs", Vector3f(1, 2, 3), Vector3f(1, 2, 3), true, Influence(0.5f, 4, 1),
         Influence(0.5f, 4, 2), false},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Vector3f> positions = {c.a, c.b};
        // Stays empty for the cases without skinning; an empty array is accepted and leaves the
        // decision to the positions alone.
        dynamic_array<BoneInfluence, 16> influences;
        if (c.skinned)
            influences = {c.ia, c.ib};
        // The first index names the second vertex, the one that may merge, so after the weld
        // indices[0] must equal remap[1].
        dynamic_array<uint16_t> indices = {1, 0};
        dynamic_array<uint16_t> remap;

        EXPECT_EQ(WeldVertexArray(positions, influences, indices, remap), c.merges) << c.what;
        EXPECT_EQ(positions.size(), c.merges ? 1u : 2u) << c.what;
        if (c.skinned)
        {
            EXPECT_EQ(influences.size(), positions.size()) << c.what;
        }
        EXPECT_EQ(remap[1], c.merges ? 0 : 1) << c.what;
        EXPECT_EQ(indices[0], remap[1]) << c.what;
    }
}

TEST(VertexWeld, LargeMeshKeepsFirstOccurrencesInOrder)
{
    // A 40x40 grid of points, each used between one and three times, in scrambled order,
    // with a bone per point so that the influences must travel with the positions.
    const int side = 40;
    dynamic_array<Vector3f> positions;
    dynamic_array<BoneInfluence, 16> influences;
    std::vector<int> pointOf;
    // A fixed seed gives the same mesh on every run.
    uint32_t state = 12345;
    for (int i = 0; i < 3 * side * side; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because in a generator that wraps at a power of two they
        // repeat after short periods.
        const int point = int((state >> 8) % (side * side));
        pointOf.push_back(point);
        positions.push_back(Vector3f(float(point % side) * 0.1f, float(point / side) * -0.25f, 1.0f));
        // The bone number is the point number, so boneIndex[0] later tells which point a welded
        // vertex came from.
        influences.push_back(Influence(0.25f, point));
    }
    const std::vector<Vector3f> original = ToVector(positions);
    dynamic_array<uint16_t> indices;
    // 7 shares no factor with the 4800 vertices, so each vertex is named exactly once, but out of
    // order: entry 686 is 4802 % 4800 = 2.
    for (size_t i = 0; i < original.size(); ++i)
        indices.push_back(uint16_t((i * 7) % original.size()));
    const std::vector<uint16_t> originalIndices = ToVector(indices);

    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertexArray(positions, influences, indices, remap));

    // Expected: each point's first occurrence, in input order.
    std::vector<int> firstPoints;
    // Maps a point to its number after the weld; -1 marks a point not met yet.
    std::vector<int> mergedIndexOfPoint(side * side, -1);
    for (int point : pointOf)
    {
        if (mergedIndexOfPoint[point] == -1)
        {
            mergedIndexOfPoint[point] = int(firstPoints.size());
            firstPoints.push_back(point);
        }
    }
    // Sizes are asserted before the loops below, which would otherwise read past the end of a
    // wrong result.
    ASSERT_EQ(positions.size(), firstPoints.size());
    ASSERT_EQ(influences.size(), firstPoints.size());
    for (size_t k = 0; k < firstPoints.size(); ++k)
        ASSERT_EQ(influences[k].boneIndex[0], firstPoints[k]) << k;
    for (size_t j = 0; j < original.size(); ++j)
    {
        ASSERT_EQ(remap[j], mergedIndexOfPoint[pointOf[j]]) << j;
        ASSERT_EQ(positions[remap[j]], original[j]) << j;
    }
    // Follows each rewritten index into the welded array: the mesh must still draw the same
    // positions.
    for (size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(positions[indices[i]], original[originalIndices[i]]) << i;
}

TEST(VertexWeld, SixtyFiveThousandFiveHundredThirtySixCopiesBecomeOne)
{
    // The largest count that 16-bit indices can address, as its last vertex is 65535. A vertex
    // count kept in 16 bits would wrap to 0 here.
    dynamic_array<Vector3f> positions(65536, Vector3f(5, 5, 5), kMemDynamicArray);
    dynamic_array<uint16_t> indices = {0, 65535};
    dynamic_array<uint16_t> remap;
    EXPECT_TRUE(WeldVertexArray(positions, indices, remap));
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_EQ(remap.size(), 65536u);
    EXPECT_EQ(remap[65535], 0);
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{0, 0}));
}

TEST(VertexWeld, InputOutsideTheContractIsLeftAlone)
{
    // Influences that do not match the positions one to one.
    dynamic_array<Vector3f> positions = {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)};
    // One influence for three positions: unlike an empty array, a partial one is refused, and the
    // remap comes back as the identity.
    dynamic_array<BoneInfluence, 16> influences = {Influence(1.0f, 0)};
    dynamic_array<uint16_t> indices = {0, 1, 2};
    dynamic_array<uint16_t> remap;
    EXPECT_FALSE(WeldVertexArray(positions, influences, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(ToVector(remap), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{0, 1, 2}));

    // More vertices than 16-bit values can number.
    dynamic_array<Vector3f> tooMany(65537, Vector3f(0, 0, 0), kMemDynamicArray);
    // The last vertex would be number 65536, one more than uint16_t can hold.
    EXPECT_FALSE(WeldVertexArray(tooMany, indices, remap));
    EXPECT_EQ(tooMany.size(), 65537u);

    // An index that names no vertex keeps its value.
    dynamic_array<Vector3f> pair = {Vector3f(2, 2, 2), Vector3f(2, 2, 2)};
    // Index 1 is valid and follows its vertex to 0, while 500 lies beyond the two vertices and
    // must not be looked up in the remap.
    dynamic_array<uint16_t> badIndices = {1, 500};
    EXPECT_TRUE(WeldVertexArray(pair, badIndices, remap));
    EXPECT_EQ(ToVector(badIndices), (std::vector<uint16_t>{0, 500}));
}
