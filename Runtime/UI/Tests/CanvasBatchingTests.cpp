// The batching kernels on element tables: depths from overlaps (touching edges overlap, equal
// material and texture share a depth), the sort, runs of equal state becoming batches, the split
// over meshes at 65535 vertices, the geometry (tints, the canvas alpha, quads from each element's
// own first vertex) and the vertex kernel.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/UI/CanvasBatching.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
// One table row. The default of 4 vertices is a single quad; a row with 0 vertices describes an
// element that has nothing to draw.
struct ElementSpec
{
    float x, y, w, h;
    int material, texture;
    int vertices = 4;
};

// Numbers the elements by their place in this one list, starting at 0. A test that joins several
// lists has to set orderIndex itself. The vertices pointer is not set here either, so tests that
// fill geometry assign it afterwards.
std::vector<CanvasElement> Elements(std::initializer_list<ElementSpec> specs)
{
    std::vector<CanvasElement> elements;
    for (const ElementSpec& spec : specs)
    {
        CanvasElement element;
        element.rectX = spec.x;
        element.rectY = spec.y;
        element.rectWidth = spec.w;
        element.rectHeight = spec.h;
        element.materialKey = spec.material;
        element.textureKey = spec.texture;
        element.vertexCount = spec.vertices;
        element.orderIndex = int(elements.size());
        elements.push_back(element);
    }
    return elements;
}

// Reduces a sorted list to the original positions of its elements, so that an expected draw order
// can be written as plain numbers.
std::vector<int> OrderOf(const std::vector<CanvasElement>& ordered)
{
    std::vector<int> order;
    for (const CanvasElement& element : ordered)
        order.push_back(element.orderIndex);
    return order;
}

// A quad of four white vertices at the corners of (x, y, w, h).
std::vector<UIVertex> QuadVertices(float x, float y, float w, float h)
{
    std::vector<UIVertex> quad(4);
    // The corners run around the rectangle from (x, y), so vertex 2 is the one diagonally opposite
    // vertex 0. The tint test relies on this when it looks for the far corner at vertex 2.
    const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i].position = corners[i];
        quad[i].normal = Vector3f(0, 0, -1);
        quad[i].color = ColorRGBA32(255, 255, 255, 255);
        quad[i].tangent = Vector4f(1, 0, 0, -1);
    }
    return quad;
}
} // namespace

TEST(CanvasBatching, DepthsFollowOverlapsWithOtherMaterialsAndTextures)
{
    struct Case
    {
        const char* name;
        std::vector<CanvasElement> elements;
        // By input position, with -1 for an element that is not drawn. The draw order below leaves
        // such elements out, so it can be shorter than this list.
        std::vector<int> depths;
        std::vector<int> drawOrder; // order indices
        int batches;
    };
    // In the second case element 1 covers part of element 0 with another material and goes to 0 +
    // 1 = 1. Element 2 starts at (8, 8), inside both; it could share depth 0 with its own
    // material, but element 1 pushes it to 1 + 1 = 2. In the first case all three stay at depth 0,
    // where the sort brings the two elements of material 1 together and saves a batch.
    const Case cases[] = {
        {"same state overlapping, another material between them overlapping neither",
         Elements({{0, 0, 10, 10, 1, 0}, {50, 50, 10, 10, 2, 0}, {5, 5, 10, 10, 1, 0}}),
         {0, 0, 0},
         {0, 2, 1},
         2},
        {"another material over an earlier one goes one deeper",
         Elements({{0, 0, 10, 10, 1, 0}, {5, 5, 10, 10, 2, 0}, {8, 8, 10, 10, 1, 0}}),
         {0, 1, 2},
         {0, 1, 2},
         3},
        {"another texture counts as another state",
         Elements({{0, 0, 10, 10, 1, 7}, {5, 5, 10, 10, 1, 8}}),
         {0, 1},
         {0, 1},
         2},
        {"touching edges overlap", Elements({{0, 0, 10, 10, 1, 0}, {10, 0, 10, 10, 2, 0}}), {0, 1}, {0, 1}, 2},
        {"a gap does not", Elements({{0, 0, 10, 10, 1, 0}, {10.5f, 0, 10, 10, 2, 0}}), {0, 0}, {0, 1}, 2},
        {"no vertices or no material: not drawn, and nothing stacks on it",
         Elements({{0, 0, 10, 10, 1, 0, 0}, {0, 0, 10, 10, 0, 0}, {0, 0, 10, 10, 2, 0}}),
         {-1, -1, 0},
         {2},
         1},
        {"sorted by material within a depth",
         Elements({{0, 0, 1, 1, 5, 0}, {10, 0, 1, 1, 3, 0}, {20, 0, 1, 1, 5, 0}}),
         {0, 0, 0},
         {1, 0, 2},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CanvasElement> ordered;
        std::vector<int> depths;
        OrderCanvasElements(c.elements.data(), int(c.elements.size()), ordered, &depths);
        EXPECT_EQ(c.depths, depths);
        EXPECT_EQ(c.drawOrder, OrderOf(ordered));
        EXPECT_EQ(c.batches, int(GroupCanvasBatches(ordered).size()));
    }
}

TEST(CanvasBatching, ElementsBeyondTheFirstBlockOfSixteenStillSeeEarlierOverlaps)
{
    // 20 elements: element 0 of material 1 under everything, 1 to 18 far apart with material 2,
    // and element 19 over element 0 with material 2 again.
    std::vector<CanvasElement> elements = Elements({{0, 0, 10, 10, 1, 0}});
    // At x = 100 * i and y = 500, 5 units wide, these touch neither one another nor element 0, so
    // they stay at depth 0 and serve to put distance between elements 0 and 19 in the table.
    for (int i = 1; i < 19; ++i)
    {
        std::vector<CanvasElement> one = Elements({{100.0f * i, 500, 5, 5, 2, 0}});
        // Elements numbered this single element 0; without its real index the check of the last
        // element drawn would mean nothing.
        one[0].orderIndex = i;
        elements.push_back(one[0]);
    }
    std::vector<CanvasElement> last = Elements({{2, 2, 4, 4, 2, 0}});
    last[0].orderIndex = 19;
    elements.push_back(last[0]);
    std::vector<CanvasElement> ordered;
    std::vector<int> depths;
    OrderCanvasElements(elements.data(), int(elements.size()), ordered, &depths);
    // Element 19 spans 2 to 6, inside element 0's 0 to 10, and has another material, hence 0 + 1.
    // Element 0 is its sole overlap and lies more than sixteen places back, so a search that
    // forgot the earlier block would give 0 here.
    EXPECT_EQ(1, depths[19]);
    EXPECT_EQ(0, depths[18]);
    EXPECT_EQ(19, ordered.back().orderIndex);
    // Material 1 at depth 0, then material 2 at depth 0 with element 19 after it at depth 1: the
    // last two runs share their state and make one batch.
    EXPECT_EQ(2u, GroupCanvasBatches(ordered).size());
}

TEST(CanvasBatching, PlaceholdersStandAloneAsUndrawableBatches)
{
    std::vector<CanvasElement> elements =
        Elements({{0, 0, 10, 10, 1, 0}, {100, 100, 10, 10, 0, 0, 0}, {50, 0, 10, 10, 1, 0}});
    // With no vertices and material 0 this element would otherwise get depth -1 and be dropped;
    // the flag keeps it in the order.
    elements[1].placeholder = true;
    std::vector<CanvasElement> ordered;
    std::vector<int> depths;
    OrderCanvasElements(elements.data(), 3, ordered, &depths);
    EXPECT_EQ(std::vector<int>({0, 0, 0}), depths);
    const std::vector<CanvasBatch> batches = GroupCanvasBatches(ordered);
    ASSERT_EQ(2u, batches.size());
    // Placeholders sort with material 0 first at their depth.
    EXPECT_FALSE(batches[0].drawable);
    EXPECT_EQ(0, batches[0].vertexCount);
    EXPECT_TRUE(batches[1].drawable);
    // The two images share material and texture and become neighbours once the placeholder has
    // sorted ahead of them, so their 4 + 4 vertices form one batch.
    EXPECT_EQ(8, batches[1].vertexCount);
}

TEST(CanvasBatching, MeshesSplitBeforeTheBatchThatPassesTheVertexLimit)
{
    struct Case
    {
        const char* name;
        std::vector<int> batchVertices;
        // Pairs of first batch and end batch, the end not included: {0, 2} is a mesh of batches 0
        // and 1.
        std::vector<std::pair<int, int>> meshes;
    };
    // The limit is inclusive: 65000 + 535 = 65535 still fits, while 40000 + 30000 = 70000 does
    // not, so the second batch opens a new mesh. A batch is not cut in pieces, which is why 70000
    // in one batch comes through whole here; it is turned away later, when the geometry is filled.
    const Case cases[] = {
        {"40000 + 30000 give two meshes", {40000, 30000}, {{0, 1}, {1, 2}}},
        {"exactly 65535 fit one", {65000, 535}, {{0, 2}}},
        {"one batch of 70000 keeps a mesh of its own", {70000}, {{0, 1}}},
        {"three splits", {60000, 60000, 60000}, {{0, 1}, {1, 2}, {2, 3}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CanvasBatch> batches;
        for (int vertices : c.batchVertices)
        {
            CanvasBatch batch;
            batch.vertexCount = vertices;
            batch.drawable = true;
            batches.push_back(batch);
        }
        EXPECT_EQ(c.meshes, SplitCanvasBatchesIntoMeshes(batches));
    }
}

TEST(CanvasBatching, AMeshOverTheLimitIsRefusedWithTheError)
{
    std::vector<UIVertex> vertices(70000);
    // The element and the batch both state 70000 vertices and the array really holds that many, so
    // the refusal is due to the count and not to missing data.
    std::vector<CanvasElement> elements = Elements({{0, 0, 1, 1, 1, 0, 70000}});
    elements[0].vertices = vertices.data();
    CanvasBatch batch;
    batch.vertexCount = 70000;
    batch.elementCount = 1;
    batch.drawable = true;
    CanvasMeshGeometry geometry;
    LogCapture log;
    EXPECT_FALSE(FillCanvasMeshGeometry(&batch, 1, elements, 1, false, geometry));
    EXPECT_TRUE(log.Contains("Canvas element contains more than 65535 vertices. This is not supported")) << log.Text();
    // A refused mesh leaves no partial vertices or index lists behind for a caller to pick up.
    EXPECT_TRUE(geometry.vertices.empty());
    EXPECT_TRUE(geometry.subMeshIndices.empty());
}

TEST(CanvasBatching, EachElementsQuadsStartAtItsOwnFirstVertex)
{
    // Element 0 has 6 vertices (one quad and two strays), element 1 one quad, both in one batch.
    std::vector<UIVertex> first = QuadVertices(0, 0, 10, 10);
    // The two strays are copies of the first corner. Six vertices hold one whole quad, 6 / 4 = 1,
    // with 2 left over.
    first.resize(6, first[0]);
    std::vector<UIVertex> second = QuadVertices(20, 0, 10, 10);
    std::vector<CanvasElement> elements = Elements({{0, 0, 10, 10, 1, 0, 6}, {20, 0, 10, 10, 1, 0, 4}});
    elements[0].vertices = first.data();
    elements[1].vertices = second.data();
    // The elements go in without sorting: they are neighbours of equal state already, which is
    // what grouping looks at.
    const std::vector<CanvasBatch> batches = GroupCanvasBatches(elements);
    ASSERT_EQ(1u, batches.size());
    CanvasMeshGeometry geometry;
    ASSERT_TRUE(FillCanvasMeshGeometry(batches.data(), 1, elements, 1, false, geometry));
    // 6 + 4 = 10: the strays are copied into the mesh although no index refers to them, so the
    // second element's vertices begin at 6.
    ASSERT_EQ(10u, geometry.vertices.size());
    // The second element's quad is made of its own vertices 6 to 9, not of 4 to 7.
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 2, 2, 3, 0, 6, 7, 8, 8, 9, 6}), geometry.subMeshIndices[0]);
    // 20 is the x of the second quad's first corner, which shows that index 6 really leads to that
    // element's data.
    EXPECT_FLOAT_EQ(20, geometry.vertices[6].position.x);
}

TEST(CanvasBatching, GeometryIsTintedByColourGroupAlphaAndCanvasAlpha)
{
    struct Case
    {
        const char* name;
        ColorRGBAf color;
        float groupAlpha, canvasAlpha;
        ColorRGBA32 expected;
    };
    // The alphas multiply and round to the nearest byte: with all three at one half, 0.125 * 255 =
    // 31.875 becomes 32, and one half alone gives 127.5, stored as 128. Group and canvas alpha
    // leave red, green and blue as they are. A canvas alpha of 2 gives the same result as 1.
    const Case cases[] = {
        {"white", ColorRGBAf(1, 1, 1, 1), 1, 1, ColorRGBA32(255, 255, 255, 255)},
        {"group at one half", ColorRGBAf(1, 1, 1, 1), 0.5f, 1, ColorRGBA32(255, 255, 255, 128)},
        {"canvas at one half", ColorRGBAf(1, 0.5f, 0, 1), 1, 0.5f, ColorRGBA32(255, 128, 0, 128)},
        {"both", ColorRGBAf(1, 1, 1, 0.5f), 0.5f, 0.5f, ColorRGBA32(255, 255, 255, 32)},
        {"canvas alpha above one is kept to one", ColorRGBAf(1, 1, 1, 1), 1, 2, ColorRGBA32(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UIVertex> quad = QuadVertices(0, 0, 10, 10);
        std::vector<CanvasElement> elements = Elements({{0, 0, 10, 10, 1, 0}});
        elements[0].vertices = quad.data();
        elements[0].color = c.color;
        elements[0].groupAlpha = c.groupAlpha;
        // The shift takes the quad's far corner from (10, 10) to (110, 210) and its lowest x to
        // 100; the checks on the bounds below show that they are taken from the transformed
        // positions.
        elements[0].matrix.SetTranslate(Vector3f(100, 200, 0));
        const std::vector<CanvasBatch> batches = GroupCanvasBatches(elements);
        CanvasMeshGeometry geometry;
        ASSERT_TRUE(FillCanvasMeshGeometry(batches.data(), 1, elements, c.canvasAlpha, false, geometry));
        const ColorRGBA32 color = geometry.vertices[2].color;
        EXPECT_EQ(c.expected.r, color.r);
        EXPECT_EQ(c.expected.g, color.g);
        EXPECT_EQ(c.expected.b, color.b);
        EXPECT_EQ(c.expected.a, color.a);
        EXPECT_FLOAT_EQ(110, geometry.vertices[2].position.x);
        EXPECT_FLOAT_EQ(210, geometry.vertices[2].position.y);
        EXPECT_FLOAT_EQ(100, geometry.bounds.GetMin().x);
        EXPECT_FLOAT_EQ(210, geometry.subMeshBounds[0].GetMax().y);
    }
}

TEST(CanvasBatching, TheKernelScalesNormalsBackAndLinearisesColours)
{
    UIVertex vertex;
    vertex.position = Vector3f(1, 2, 3);
    vertex.normal = Vector3f(0, 1, 0);
    vertex.tangent = Vector4f(1, 0, 0, -1);
    vertex.color = ColorRGBA32(128, 255, 0, 255);
    vertex.uv0 = Vector2f(0.25f, 0.75f);
    Matrix4x4f matrix;
    // An even scale of 2 takes the position (1, 2, 3) to (2, 4, 6), while normal and tangent have
    // to come out at unit length.
    matrix.SetScale(Vector3f(2, 2, 2));
    const struct
    {
        bool linear;
        // On the byte scale the linear case is 0.2159 * 0.5 * 255, about 27.5, which rounds to 28;
        // the other is 128 * 0.5 = 64.
        uint8_t red;
    } cases[] = {{false, 64}, {true, 28}}; // 128/255 * 0.5, or linearised (0.2159) * 0.5 in linear space
    for (const auto& c : cases)
    {
        UIVertex out;
        MinMaxAABB bounds;
        TransformUIVertices(ColorRGBAf(0.5f, 1, 1, 1), matrix, &vertex, &out, 1, c.linear, bounds);
        EXPECT_EQ(c.red, out.color.r) << c.linear;
        // Full green is the same in both modes, since 1 stays 1 when linearised and the tint's
        // green is 1.
        EXPECT_EQ(255, out.color.g);
        EXPECT_FLOAT_EQ(2, out.position.x);
        EXPECT_FLOAT_EQ(6, out.position.z);
        EXPECT_FLOAT_EQ(1, out.normal.y); // scaled by 2, divided by the x axis's length 2
        EXPECT_FLOAT_EQ(1, out.tangent.x);
        // The w of a tangent is a sign for the bitangent's direction, not a length, so the scale
        // must leave it alone.
        EXPECT_FLOAT_EQ(-1, out.tangent.w);
        EXPECT_FLOAT_EQ(0.75f, out.uv0.y);
        EXPECT_FLOAT_EQ(6, bounds.GetMax().z);
    }
}
