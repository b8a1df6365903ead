// Runs of mesh renderers handed over together (MeshRenderer::RenderMultiple): which entries are
// merged into static or dynamic batches and which are drawn on their own, at and just past each
// limit, for strips, mirrored objects and renderers with more materials than sub-meshes, as the
// recording device sees the submissions.
#include <map>
#include <tuple>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Renderers/MeshBatching.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"

using namespace RenderersTests;

namespace
{
// The masks carry one bit per shader channel, the same form that BindPassChannels and
// GetDynamicBatchChannelMask take.
const uint32_t kBatchPosition = 1u << kShaderChannelVertex;
const uint32_t kBatchNormal = 1u << kShaderChannelNormal;
const uint32_t kBatchColor = 1u << kShaderChannelColor;
const uint32_t kBatchUV0 = 1u << kShaderChannelTexCoord0;
const uint32_t kBatchUV1 = 1u << kShaderChannelTexCoord1;
const uint32_t kBatchUV3 = 1u << kShaderChannelTexCoord3;

// A mesh's shape: each sub-mesh has `vertices` vertices of its own along x (vertex v of sub-mesh
// s at (s * 1000 + v, 0, 0)) and `indices` indices cycling over them, the last one always its
// last vertex (a sub-mesh's vertex range is the span its indices use).
struct BatchMeshShape
{
    // With the defaults 4 and 6 the indices run 0, 1, 2, 3, 0, 1, which is two triangles over four
    // vertices.
    uint32_t vertices = 4;
    uint32_t indices = 6;
    int topology = kPrimitiveTriangles;
    int subMeshes = 1;

    // PlainItems uses shapes as map keys, so a field left out of these ties would let two
    // different shapes share one renderer and mesh.
    bool operator<(const BatchMeshShape& other) const
    {
        return std::tie(vertices, indices, topology, subMeshes) <
               std::tie(other.vertices, other.indices, other.topology, other.subMeshes);
    }
};

// One entry of a run: the renderer of a shape's mesh (or of the combined mesh), its sub-set
// index, and whether its object is mirrored.
struct BatchEntry
{
    BatchMeshShape shape;
    int subset = 0;
    bool mirrored = false;
};

// A test builds renderers and items, hands them to RenderRun, and then reads either Submissions
// (one string per draw call) or device.draws (one record per drawn range). The two counts can
// differ, because one call may carry several ranges.
class MeshBatching : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&device);
        // Submissions tells batches from plain draws by the batch statistics calls, so collecting
        // is switched on before anything is drawn.
        device.GetFrameStats().collecting = true;
        // Tests start with a pass that reads positions; a test that needs more channels binds
        // again.
        BindPassChannels(kBatchPosition);
    }

    void TearDown() override
    {
        // The base fixture is torn down before the meshes, as the renderers it deals with refer to
        // them. The meshes then go in reverse order of creation, while the device is still set.
        RenderersFixture::TearDown();
        for (auto it = m_BatchMeshes.rbegin(); it != m_BatchMeshes.rend(); ++it)
            DestroySingleObject(Object::IDToPointer(*it));
        // The device is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        SetGfxDevice(nullptr);
    }

    // Gives the channels in the mask consecutive slots in rising channel order, so three channels
    // take slots 0, 1 and 2 whatever gaps lie between their bits. It starts from empty assigns, so
    // nothing stays bound from an earlier case.
    void BindPassChannels(uint32_t mask)
    {
        channels = ChannelAssigns();
        int slot = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (mask & (1u << c))
                channels.Bind(ShaderChannel(c), slot++);
    }

    Mesh& MakeBatchMesh(const BatchMeshShape& shape)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        // The ID is noted at once, so TearDown destroys the mesh even if a later step here fails.
        m_BatchMeshes.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions;
        for (int s = 0; s < shape.subMeshes; ++s)
            for (uint32_t v = 0; v < shape.vertices; ++v)
                positions.push_back(Vector3f(float(s * 1000 + int(v)), 0, 0));
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(size_t(shape.subMeshes), false);
        for (int s = 0; s < shape.subMeshes; ++s)
        {
            std::vector<uint32_t> indices;
            // Indices count from the start of the whole vertex array, not of the sub-mesh: for 4
            // vertices and 6 indices, sub-mesh 1 gets 4, 5, 6, 7, 4, 5.
            for (uint32_t i = 0; i < shape.indices; ++i)
                indices.push_back(uint32_t(s) * shape.vertices + i % shape.vertices);
            // Fewer indices than vertices would never reach the last vertex. For 300 vertices and
            // 6 indices the list becomes 0, 1, 2, 3, 4, 299, which spans 300 vertices; without
            // this step it would span 6 and the vertex limits would not be tested.
            if (shape.indices < shape.vertices)
                indices.back() = uint32_t(s + 1) * shape.vertices - 1;
            EXPECT_TRUE(mesh->SetIndices(indices.data(), indices.size(), size_t(s), shape.topology));
        }
        return *mesh;
    }

    // One renderer per shape (entries of one shape share it, as a run may hold one renderer's
    // sub-meshes); `subsets` makes it a part of a static batch of the mesh.
    MeshRenderer& RendererForShape(const BatchMeshShape& shape, int materials = 1,
                                   const std::vector<uint32_t>& subsets = {})
    {
        return RendererForMesh(MakeBatchMesh(shape), materials, subsets);
    }

    // Several renderers may be made for one mesh, as the batch renderer test does. An empty
    // `subsets` leaves the renderer an ordinary one, drawing the mesh's own sub-meshes.
    MeshRenderer& RendererForMesh(Mesh& mesh, int materials, const std::vector<uint32_t>& subsets)
    {
        Kavri::GameObject& object = MakeObject("batched", {ClassID(MeshFilter), ClassID(MeshRenderer)});
        MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(materials);
        object.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        // Material k draws sub-mesh subsets[k], so both arrays have the same length, which
        // replaces the count set above. This comes after the mesh is assigned because changing a
        // renderer's mesh can clear its sub-set indices.
        if (!subsets.empty())
        {
            dynamic_array<PPtr<Kavri::Material>> materialArray(kMemTempAlloc);
            materialArray.resize(subsets.size());
            dynamic_array<uint32_t> subsetArray(kMemTempAlloc);
            subsetArray.assign(subsets.begin(), subsets.end());
            renderer.SetMaterialArray(materialArray, subsetArray);
        }
        return renderer;
    }

    // The item's matrix is set here and not read from the object's transform, so one renderer can
    // stand at several places in a run. The item holds a plain pointer, so the renderer must
    // outlive it.
    static RenderMultipleMeshItem ItemFor(MeshRenderer& renderer, int subset, const Vector3f& position = Vector3f(),
                                          bool mirrored = false)
    {
        RenderMultipleMeshItem item;
        item.matrix.SetTranslate(position);
        if (mirrored)
            item.matrix.Get(0, 0) = -1.0f;
        item.renderer = &renderer;
        item.subsetIndex = subset;
        // The type has to agree with the matrix: a mirrored item gets both the negative x scale
        // and the mirrored flag.
        item.transformType = mirrored ? int(kScaleMirrored) : 0;
        return item;
    }

    // Entries of plain (not statically batched) renderers, one renderer per distinct shape.
    std::vector<RenderMultipleMeshItem> PlainItems(const std::vector<BatchEntry>& entries)
    {
        std::map<BatchMeshShape, MeshRenderer*> renderers;
        std::vector<RenderMultipleMeshItem> items;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // This is a reference into the map, so the assignment below fills the slot and later
            // entries of that shape find it. A run of 218 equal entries thus makes one mesh and
            // one renderer.
            MeshRenderer*& renderer = renderers[entries[i].shape];
            if (renderer == nullptr)
                renderer = &RendererForShape(entries[i].shape);
            // Entry i sits i units up, so a batched vertex shows by its y which entry it came
            // from.
            items.push_back(ItemFor(*renderer, entries[i].subset, Vector3f(0, float(i), 0), entries[i].mirrored));
        }
        return items;
    }

    void RenderRun(const std::vector<RenderMultipleMeshItem>& items, bool dynamicBatching = true)
    {
        // Clearing the record keeps calls made while building meshes, or by an earlier run, out of
        // the results.
        device.calls.clear();
        device.draws.clear();
        // The run is started on the first item's renderer but covers all items, so `items` must
        // not be empty.
        items[0].renderer->RenderMultiple(RenderMultipleMeshData{items.data(), int(items.size()), dynamicBatching},
                                          channels);
    }

    // Each device draw of the last run: "static <objects>", "dynamic <objects>" or "single".
    std::vector<std::string> Submissions() const
    {
        // Each draw call is first noted as "single"; a statistics call coming after it renames
        // that last entry. The result therefore relies on the device receiving a batch's draw
        // before its statistics.
        std::vector<std::string> result;
        for (const std::string& call : device.CallsOf({"DrawBuffers", "AddStaticBatchStats", "AddDynamicBatchStats"}))
        {
            // The object count is the text after the last space of the recorded call.
            const std::string objects = call.substr(call.rfind(' ') + 1);
            // rfind with position 0 is a prefix test, and the emptiness check keeps back() off an
            // empty vector.
            if (call.rfind("AddStaticBatchStats", 0) == 0 && !result.empty())
                result.back() = "static " + objects;
            else if (call.rfind("AddDynamicBatchStats", 0) == 0 && !result.empty())
                result.back() = "dynamic " + objects;
            else
                result.push_back("single");
        }
        return result;
    }

    Vector3f DrawnVertex(size_t drawIndex, size_t vertex) const
    {
        return RenderingTests::RecordedVertexPosition(device.draws[drawIndex], vertex);
    }

    RecordingGfxDevice device;
    ChannelAssigns channels;

private:
    // IDs are kept instead of pointers, and TearDown looks the objects up again.
    std::vector<int> m_BatchMeshes;
};

std::vector<BatchEntry> RepeatEntries(const BatchMeshShape& shape, int count)
{
    return std::vector<BatchEntry>(size_t(count), BatchEntry{shape});
}

// The entries of `b` follow those of `a`. The order matters, since a batch is made of entries that
// follow one another in the run.
std::vector<BatchEntry> JoinEntries(std::vector<BatchEntry> a, const std::vector<BatchEntry>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> RepeatSubmission(const char* submission, int count)
{
    return std::vector<std::string>(size_t(count), submission);
}

TEST(MeshBatchingMasks, TheBatchMaskFillsTextureGapsAndTheMeshTestCountsItsChannels)
{
    // Texture channels between used ones are filled in: 0x78 is four bits in a row, from texture
    // coordinate 0 to 3. Coordinate 1 gains coordinate 0 when colour is present, but stays alone
    // when there is only a position.
    const struct
    {
        uint32_t source;
        uint32_t batch;
    } masks[] = {
        {kBatchPosition, kBatchPosition},
        {kBatchPosition | kBatchNormal, kBatchPosition | kBatchNormal},
        {kBatchPosition | kBatchColor | kBatchUV1, kBatchPosition | kBatchColor | kBatchUV0 | kBatchUV1},
        {kBatchPosition | kBatchUV0 | kBatchUV3, kBatchPosition | 0x78u},
        {kBatchPosition | kBatchUV1, kBatchPosition | kBatchUV1},
    };
    for (const auto& m : masks)
        EXPECT_EQ(m.batch, GetDynamicBatchChannelMask(m.source)) << std::hex << m.source;

    // This test runs without the fixture, so it registers the classes itself before producing a
    // mesh, and destroys the mesh at the end.
    EnsureRendererClassesRegistered();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    // One mesh larger than every tested size serves all rows, as the vertex count under test is
    // passed separately.
    std::vector<Vector3f> positions(400);
    mesh->SetVertices(positions.data(), positions.size());
    const uint32_t three = kBatchPosition | kBatchNormal | kBatchUV0;
    // The limit is on vertices times channels: 300 × 3 = 900 passes, 300 × 4 = 1200 does not, and
    // 225 × 4 = 900 passes again. 301 vertices of one channel are far below that product, so the
    // last row shows the separate vertex limit.
    const struct
    {
        uint32_t mask;
        uint32_t vertices;
        bool batches;
    } sizes[] = {
        {three, 300, true},                // 900 channels
        {three | kBatchColor, 300, false}, // 1200
        {three | kBatchColor, 225, true},  // 900
        {kBatchPosition, 300, true},
        {kBatchPosition, 301, false}, // more than 300 vertices never batch
    };
    for (const auto& s : sizes)
        EXPECT_EQ(s.batches, CanDynamicBatchMesh(s.mask, s.vertices, *mesh)) << s.vertices << " " << std::hex << s.mask;
    DestroySingleObject(mesh);
}

TEST_F(MeshBatching, DynamicBatchesStopAtEachLimit)
{
    const BatchMeshShape quad{4, 6};
    // This is the largest vertex count a mesh may have and still be batched, so the total limit is
    // reached with the fewest entries.
    const BatchMeshShape full{300, 6};
    const BatchMeshShape lines2000{300, 2000, kPrimitiveLines};
    // The totals are 218 × 300 + 135 = 65,535 and one more with 136; 16 × 2000 = 32,000 and 15 ×
    // 2000 + 2002 = 32,002, the next even count, as lines need pairs. An entry that no longer fits
    // and has no follower is drawn alone. The meshes hold positions only, so the case with 4 pass
    // channels shows that the pass's channels count.
    const struct
    {
        const char* name;
        uint32_t passChannels;
        std::vector<BatchEntry> entries;
        std::vector<std::string> submissions;
        // Being last with a default, this can be left out by every case but the one that turns
        // batching off.
        bool dynamicBatching = true;
    } cases[] = {
        {"two small meshes", kBatchPosition, RepeatEntries(quad, 2), {"dynamic 2"}},
        {"one entry alone is drawn on its own", kBatchPosition, RepeatEntries(quad, 1), {"single"}},
        {"dynamic batching off", kBatchPosition, RepeatEntries(quad, 2), RepeatSubmission("single", 2), false},
        {"300 vertices of 3 pass channels",
         kBatchPosition | kBatchNormal | kBatchUV0,
         RepeatEntries(full, 2),
         {"dynamic 2"}},
        {"300 vertices of 4 pass channels", kBatchPosition | kBatchNormal | kBatchColor | kBatchUV0,
         RepeatEntries(full, 2), RepeatSubmission("single", 2)},
        {"301 vertices", kBatchPosition, RepeatEntries({301, 6}, 2), RepeatSubmission("single", 2)},
        {"65,535 vertices in all",
         kBatchPosition,
         JoinEntries(RepeatEntries(full, 218), RepeatEntries({135, 6}, 1)),
         {"dynamic 219"}},
        {"65,536 vertices in all",
         kBatchPosition,
         JoinEntries(RepeatEntries(full, 218), RepeatEntries({136, 6}, 1)),
         {"dynamic 218", "single"}},
        {"32,000 indices in all", kBatchPosition, RepeatEntries(lines2000, 16), {"dynamic 16"}},
        {"32,002 indices in all",
         kBatchPosition,
         JoinEntries(RepeatEntries(lines2000, 15), RepeatEntries({300, 2002, kPrimitiveLines}, 1)),
         {"dynamic 15", "single"}},
        {"a mesh of 32,000 indices opens no batch", kBatchPosition,
         JoinEntries(RepeatEntries({300, 32000, kPrimitiveLines}, 1), RepeatEntries({300, 2, kPrimitiveLines}, 1)),
         RepeatSubmission("single", 2)},
        {"another topology ends the batch",
         kBatchPosition,
         JoinEntries(RepeatEntries(quad, 2), RepeatEntries({4, 4, kPrimitiveLines}, 2)),
         {"dynamic 2", "dynamic 2"}},
        {"line strips never batch", kBatchPosition, RepeatEntries({4, 4, kPrimitiveLineStrip}, 2),
         RepeatSubmission("single", 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The channels are bound anew for each case because they decide how many channels a vertex
        // counts for.
        BindPassChannels(c.passChannels);
        RenderRun(PlainItems(c.entries), c.dynamicBatching);
        EXPECT_EQ(c.submissions, Submissions());
    }
}

TEST_F(MeshBatching, BatchedVerticesAreMovedByEachEntrysMatrixAndIndicesFollowThem)
{
    RenderRun(PlainItems(RepeatEntries({4, 6}, 2)));
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(Vector3f(1, 0, 0), DrawnVertex(0, 1));
    // Vertex 5 is vertex 1 of the second entry, as the first entry takes vertices 0 to 3.
    EXPECT_EQ(Vector3f(1, 1, 0), DrawnVertex(0, 5)) << "the second entry sits one unit up";
    // The second entry's indices are raised by 4, the number of vertices before it.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 4, 5}), device.draws[0].indices);
    EXPECT_EQ(8u, device.draws[0].range.vertexCount);
}

TEST_F(MeshBatching, AMirroredObjectSplitsTheRunAndIsDrawnOnItsOwn)
{
    const BatchMeshShape quad{4, 6};
    const BatchEntry normal{quad};
    const BatchEntry mirrored{quad, 0, true};
    // A mirrored entry ends the batch before it, and the entries after it start a new one instead
    // of joining across it, so the order of the run is kept. In the first case neither normal
    // entry has a neighbour left to batch with. Two mirrored entries do not batch with each other
    // either.
    const struct
    {
        const char* name;
        std::vector<BatchEntry> entries;
        std::vector<std::string> submissions;
    } cases[] = {
        {"between two normal ones", {normal, mirrored, normal}, RepeatSubmission("single", 3)},
        {"between two pairs", {normal, normal, mirrored, normal, normal}, {"dynamic 2", "single", "dynamic 2"}},
        {"two mirrored ones", {mirrored, mirrored}, RepeatSubmission("single", 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderRun(PlainItems(c.entries));
        EXPECT_EQ(c.submissions, Submissions());
    }
}

TEST_F(MeshBatching, StripsAreJoinedByDegenerateTrianglesInADynamicBatch)
{
    RenderRun(PlainItems(RepeatEntries({4, 4, kPrimitiveTriangleStrip}, 2)));
    EXPECT_EQ((std::vector<std::string>{"dynamic 2"}), Submissions());
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, device.draws[0].range.topology);
    // The first strip's last index and the second's first are repeated, 3 and 4, which makes
    // triangles without area between the strips. The second strip starts at position 6, an even
    // one, so its triangles keep their winding.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}), device.draws[0].indices);
}

TEST_F(MeshBatching, StaticBatchesDrawFollowingSubMeshesAsOneRangeWithinTheIndexLimit)
{
    // The combined mesh's sub-meshes lie one after the other in its index buffer.
    const BatchMeshShape lines{8, 8000, kPrimitiveLines, 5};
    // Points need no multiple of indices, so 8001 can be used: three sub-meshes make 24,003, while
    // a fourth would make 32,004 and pass the limit.
    const BatchMeshShape points{8, 8001, kPrimitivePoints, 4};
    const struct
    {
        const char* name;
        BatchMeshShape combined;
        std::vector<int> subsets;
        std::vector<std::string> submissions;
        // There is one count per drawn range, not per submission. For the order 2, 0, 1 a single
        // submission has two ranges: sub-mesh 2 by itself, then 0 and 1, which lie side by side,
        // as one of 16,000.
        std::vector<uint32_t> rangeIndexCounts;
    } cases[] = {
        {"32,000 indices", lines, {0, 1, 2, 3}, {"static 4"}, {32000}},
        {"40,000 indices", lines, {0, 1, 2, 3, 4}, {"static 4", "static 1"}, {32000, 8000}},
        {"32,004 indices", points, {0, 1, 2, 3}, {"static 3", "static 1"}, {24003, 8001}},
        {"sub-meshes out of order", lines, {2, 0, 1}, {"static 3"}, {8000, 16000}},
        {"one entry", lines, {3}, {"static 1"}, {8000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> subsets;
        // Material s draws sub-mesh s, so the numbers in a case's `subsets` are sub-mesh numbers
        // too.
        for (int s = 0; s < c.combined.subMeshes; ++s)
            subsets.push_back(uint32_t(s));
        MeshRenderer& renderer = RendererForShape(c.combined, c.combined.subMeshes, subsets);
        // If the renderer did not count as statically batched, the run would test the wrong path.
        ASSERT_NE(0, renderer.GetStaticBatchMeshID());
        std::vector<RenderMultipleMeshItem> items;
        for (int subset : c.subsets)
            items.push_back(ItemFor(renderer, subset));
        RenderRun(items);
        EXPECT_EQ(c.submissions, Submissions());
        std::vector<uint32_t> counts;
        for (const RecordingGfxDevice::Draw& draw : device.draws)
            counts.push_back(draw.range.indexCount);
        EXPECT_EQ(c.rangeIndexCounts, counts);
    }
}

TEST_F(MeshBatching, StaticBatchesKeepStripRangesApartOrDrawTheirTriangleCopies)
{
    const BatchMeshShape strips{4, 4, kPrimitiveTriangleStrip, 2};
    for (bool nativeQuads : {false, true})
    {
        SCOPED_TRACE(nativeQuads ? "triangle copies" : "strips");
        ScopedGraphicsCaps caps;
        // The capability is set before the mesh is built and drawn, and the scoped object ends
        // with each round of the loop.
        caps.caps().hasNativeQuad = nativeQuads;
        MeshRenderer& renderer = RendererForShape(strips, 2, {0, 1});
        RenderRun({ItemFor(renderer, 0), ItemFor(renderer, 1)});
        EXPECT_EQ((std::vector<std::string>{"static 2"}), Submissions());
        // Joining two strips into one range would draw stray triangles such as 2, 3, 4 between
        // them, so they stay two ranges of one submission. Triangle lists have no such link and
        // merge into one range of 2 × 6 = 12 indices.
        ASSERT_EQ(nativeQuads ? 1u : 2u, device.draws.size());
        if (nativeQuads)
        {
            EXPECT_EQ(kPrimitiveTriangles, device.draws[0].range.topology);
            EXPECT_EQ(12u, device.draws[0].range.indexCount) << "two triangles per strip";
        }
        else
        {
            EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3}), device.draws[0].indices);
            EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 7}), device.draws[1].indices);
        }
    }
}

TEST_F(MeshBatching, AMaterialBeyondTheSubMeshesDrawsTheLastSubMeshAgain)
{
    // Two sub-meshes, three materials: the third sub-set draws sub-mesh 1.
    MeshRenderer& renderer = RendererForShape({4, 6, kPrimitiveTriangles, 2}, 3);
    const std::vector<RenderMultipleMeshItem> items = {ItemFor(renderer, 0), ItemFor(renderer, 1),
                                                       ItemFor(renderer, 2)};
    RenderRun(items);
    EXPECT_EQ((std::vector<std::string>{"dynamic 3"}), Submissions());
    ASSERT_EQ(1u, device.draws.size());
    // Each entry copies its four vertices into the batch, so vertices 4 and 8 begin the second and
    // third entries. Both are at x = 1000, the first vertex of sub-mesh 1.
    EXPECT_EQ(Vector3f(1000, 0, 0), DrawnVertex(0, 4));
    EXPECT_EQ(Vector3f(1000, 0, 0), DrawnVertex(0, 8));

    // Without batching the same items are drawn one by one, and the third uses sub-mesh 1's own
    // indices in the mesh.
    RenderRun(items, false);
    ASSERT_EQ(3u, device.draws.size());
    EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 7, 4, 5}), device.draws[2].indices);
}

TEST_F(MeshBatching, TheBatchRendererHandsRenderersOfOneCombinedMeshToOneDraw)
{
    Mesh& combined = MakeBatchMesh({4, 6, kPrimitiveTriangles, 3});
    BatchRenderer batcher;
    device.calls.clear();
    device.draws.clear();
    for (uint32_t subMesh : {0u, 1u, 2u})
    {
        // Each round makes a separate object whose one material draws one sub-mesh; what the three
        // renderers share is the combined mesh.
        MeshRenderer& renderer = RendererForMesh(combined, 1, {subMesh});
        VisibleNode node;
        node.transform = renderer.GetTransformInfo();
        node.renderer = &renderer;
        batcher.Add(renderer, node, renderer.GetSubsetIndex(0), channels);
    }
    // The submissions are checked after the flush, when the renderers added above must have been
    // drawn.
    batcher.Flush();
    EXPECT_EQ((std::vector<std::string>{"static 3"}), Submissions());
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(18u, device.draws[0].range.indexCount) << "three sub-meshes one after the other";
}
} // namespace
