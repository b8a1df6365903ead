// Triangle strips: strips to triangle lists, and one strip built from a list whose triangles it
// must describe exactly, with their winding.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <vector>
#include "Runtime/Meshes/TriangleStrips.h"

namespace
{
// Arrays compare element by element, which gives both the sort order and the equality used below.
typedef std::array<uint32_t, 3> StripTestTriangle;

// The triangle rotated so that its smallest index comes first (the winding is kept).
StripTestTriangle CanonicalTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    // For example (2, 1, 3) becomes (1, 3, 2). Sorting the three numbers instead would hide a
    // flipped triangle.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Makes two lists comparable whatever the order of their triangles. Duplicates are kept, so a
// triangle described twice still shows as a difference.
std::vector<StripTestTriangle> SortedTriangles(const uint32_t* indices, size_t count)
{
    std::vector<StripTestTriangle> triangles;
    for (size_t i = 0; i + 2 < count; i += 3)
        triangles.push_back(CanonicalTriangle(indices[i], indices[i + 1], indices[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}
} // namespace

TEST(TriangleStrips, DestripifySkipsDegenerateTrianglesAndKeepsTheWinding)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> strip;
        std::vector<uint32_t> expected;
    };
    // In the first strip the windows (1, 2, 2) and (2, 2, 3) repeat an index and give nothing. In
    // the second, window (1, 2, 3) stands at an odd place and comes out as (2, 1, 3).
    const Case cases[] = {
        {"degenerate joins", {0, 1, 2, 2, 3}, {0, 1, 2}},
        {"odd triangle swapped", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"fewer than three", {0, 1}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint32_t> out;
        out.push_back(99); // existing contents stay in front
        Destripify(c.strip.data(), c.strip.size(), out);
        ASSERT_EQ(c.expected.size() + 1, out.size());
        EXPECT_EQ(99u, out[0]);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], out[i + 1]) << i;
        // The counter must agree with the number of triangles that were really written.
        EXPECT_EQ(c.expected.size() / 3, CountTrianglesInStripUInt16(c.strip.data(), c.strip.size()));
    }
}

TEST(TriangleStrips, StripifyDescribesEveryTriangleOnce)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> triangles;
        // An upper limit and not the exact length, so a shorter strip also passes. Two separate
        // triangles need 3 + 3 joining indices + 3 = 9.
        size_t maxLength;
    };
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, 3},
        {"two sharing an edge", {0, 1, 2, 2, 1, 3}, 4},
        {"two apart", {0, 1, 2, 3, 4, 5}, 9},
        {"a fan of four", {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}, 16},
        {"a grid of two by two quads", {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8}, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint32_t> strip;
        ASSERT_TRUE(Stripify(c.triangles.data(), c.triangles.size(), strip));
        EXPECT_LE(strip.size(), c.maxLength);
        dynamic_array<uint32_t> back;
        Destripify(strip.data(), strip.size(), back);
        // Strips may begin at any triangle, so the round trip is compared as sorted sets and not
        // index by index.
        EXPECT_EQ(SortedTriangles(c.triangles.data(), c.triangles.size()), SortedTriangles(back.data(), back.size()));
    }
}

TEST(TriangleStrips, StripifyRefusesEmptyAndNonManifoldLists)
{
    dynamic_array<uint32_t> strip;
    // The leftover value shows that a refused call still empties the output.
    strip.push_back(7);
    EXPECT_FALSE(Stripify(nullptr, 0, strip));
    EXPECT_TRUE(strip.empty());
    // All three triangles use the edge between 0 and 1, one more than a strip can pass through.
    const uint32_t threeOnOneEdge[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(Stripify(threeOnOneEdge, 9, strip));
    EXPECT_TRUE(strip.empty());
}
