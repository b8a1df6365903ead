// The mesh asset and its editing operations: a new mesh, sub-mesh lookups and counts, the
// 16-bit vertex limit, attribute setters with their messages, index setters and sub-mesh shifts,
// triangles of every topology, clearing, transformed copies, normals and skin checks, and the
// geometry an upload shares with the device, freed by whichever side lets it go last.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"
#include "Runtime/Meshes/TriangleStrips.h"

using MeshesTests::FillMesh;
using MeshesTests::FillQuad;
using MeshesTests::LogCapture;
using MeshesTests::ScopedMesh;

namespace
{
// Drives the Mesh class through its public setters and reads the outcome back, from single
// sub-mesh edits to uploads. MeshEditingGrid supplies as many distinct positions as a test needs
// and MeshEditingIndices returns a sub-mesh's indices in a comparable form. Refused calls are
// checked twice, through the message a LogCapture caught and through the mesh having stayed as it
// was. The indices of all sub-meshes share one 16-bit buffer, so an index is worth 2 bytes in the
// offsets. The upload tests at the end install a recording device and have to remove it again
// before it goes out of scope.
std::vector<uint32_t> MeshEditingIndices(const Mesh& mesh, size_t subMesh)
{
    dynamic_array<uint32_t> indices;
    mesh.GetIndices(indices, subMesh);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

// Rows of 256 along x: vertex 300 is (44, 1). From 256 vertices on, the largest x is 255.
std::vector<Vector3f> MeshEditingGrid(size_t count)
{
    std::vector<Vector3f> positions(count);
    for (size_t i = 0; i < count; ++i)
        positions[i] = Vector3f(float(i % 256), float(i / 256), 0);
    return positions;
}
} // namespace

TEST(MeshAsset, ANewMeshHasOneEmptySubMeshAndNothingToDraw)
{
    ScopedMesh mesh;
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMeshFast(0).topology);
    EXPECT_TRUE(mesh->GetIsReadable());
    // Both flags start set: nothing has been uploaded yet.
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_TRUE(mesh->AreIndicesDirty());
    EXPECT_EQ(nullptr, mesh->GetMeshVertexFormat());
    const MeshBuffers buffers = mesh->GetMeshBuffers(0xFF);
    EXPECT_EQ(nullptr, buffers.indexBuffer);
    EXPECT_EQ(0, buffers.streamCount);
}

TEST(MeshAsset, SubMeshLookupsAndCountsFollowTheirTopologies)
{
    ScopedMesh mesh;
    FillMesh(*mesh, MeshEditingGrid(8), {0, 1, 2});
    mesh->SetSubMeshCount(2, false);
    // Five indices span three strip triangles, (0, 1, 2), (1, 2, 2) and (2, 2, 3). The last two
    // repeat a vertex, so GetPrimitiveCount adds 3 for the strip but CalculateTriangleCount adds
    // only 1.
    const uint32_t strip[] = {0, 1, 2, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 1, kPrimitiveTriangleStrip));
    // An index past the end gives the last sub-mesh, here 1 of 2.
    EXPECT_EQ(1u, mesh->GetSubMeshIndex(5));
    EXPECT_EQ(kPrimitiveTriangleStrip, mesh->GetSubMesh(5).topology);
    EXPECT_EQ(1 + 3, mesh->GetPrimitiveCount());
    EXPECT_EQ(1 + 1, mesh->CalculateTriangleCount());
    EXPECT_EQ((1u << kPrimitiveTriangles) | (1u << kPrimitiveTriangleStrip), mesh->GetTopologyMask());
    // Without sub-meshes there is no last one to fall back on; the lookup still gives 0 rather
    // than wrapping below it.
    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(0u, mesh->GetSubMeshIndex(5));

    struct Case
    {
        int topology;
        size_t indexCount;
        int primitives;
    };
    // A strip of n indices has n - 2 triangles and a line strip n - 1 lines. Quads count as two
    // triangles each, so 8 indices give 4.
    const Case cases[] = {{kPrimitiveTriangleStrip, 5, 3},
                          {kPrimitiveLineStrip, 5, 4},
                          {kPrimitiveQuads, 8, 4},
                          {kPrimitiveLines, 6, 3},
                          {kPrimitivePoints, 5, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.topology);
        mesh->SetSubMeshCount(1, false);
        const uint32_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        ASSERT_TRUE(mesh->SetIndices(indices, c.indexCount, 0, c.topology));
        EXPECT_EQ(c.primitives, mesh->GetPrimitiveCount());
    }
}

TEST(MeshAsset, QuadsAndStripsGetTriangleCopiesForUpload)
{
    dynamic_array<SubMesh> subMeshes;
    SubMesh quads, strip;
    quads.topology = kPrimitiveQuads;
    quads.indexCount = 8;
    strip.topology = kPrimitiveTriangleStrip;
    // Byte 16 is where the 8 quad indices end.
    strip.firstByte = 16;
    strip.indexCount = 5;
    subMeshes.push_back(quads);
    subMeshes.push_back(strip);
    dynamic_array<uint16_t> indices;
    const uint16_t values[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 2, 3};
    indices.assign(values, values + 13);
    AppendTriangleCopies(subMeshes, indices);
    // The copies go behind the 13 original indices, which stay in place: the first starts at 13 *
    // 2 = 26, and its 12 indices take 24 bytes, so the strip's copy starts at 50.
    EXPECT_EQ(26u, subMeshes[0].triangleCopyFirstByte);
    EXPECT_EQ(12u, subMeshes[0].triangleCopyIndexCount);
    EXPECT_EQ(50u, subMeshes[1].triangleCopyFirstByte);
    // Triangles that repeat a vertex are left out of the copy, which is why it holds 3 indices and
    // not 9.
    EXPECT_EQ(3u, subMeshes[1].triangleCopyIndexCount) << "only (0, 1, 2) is not degenerate";
    const uint16_t expected[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 2};
    ASSERT_EQ(13u + 15u, indices.size());
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(expected[i], indices[13 + i]) << i;
}

TEST(MeshEditing, SetVerticesAcceptsUpTo65535VerticesForSixteenBitIndices)
{
    struct Case
    {
        size_t count;
        bool accepted;
    };
    const Case cases[] = {{65535, true}, {65536, false}, {70000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        ScopedMesh mesh;
        const std::vector<Vector3f> positions = MeshEditingGrid(c.count);
        LogCapture log;
        mesh->SetVertices(positions.data(), positions.size());
        // A refused call leaves the new mesh without vertices; nothing is cut down to fit.
        EXPECT_EQ(c.accepted ? c.count : 0u, mesh->GetVertexCount());
        EXPECT_EQ(!c.accepted,
                  log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
        if (!c.accepted)
            continue;
        // The last vertex is reachable by a 16-bit index.
        const uint32_t triangle[] = {0, 1, 65534};
        EXPECT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
        EXPECT_EQ(65534u, MeshEditingIndices(*mesh, 0)[2]);
        // Vertex 65534 has x = 254, so 255 shows that the bounds cover vertices that no index
        // names.
        EXPECT_EQ(255.0f, mesh->GetLocalAABB().GetMax().x);
    }
}

TEST(MeshEditing, ShrinkingBelowAUsedVertexFailsAndGrowingFillsDefaults)
{
    ScopedMesh mesh;
    // Vertex 3 is the highest one in use, so the mesh needs at least 4 vertices: 3 are refused,
    // while 4 cut off only the unused fifth.
    FillMesh(*mesh, MeshEditingGrid(5), {0, 1, 3});
    LogCapture log;
    // The temporary vector lives until the end of the full statement, so its pointer stays valid
    // throughout the call.
    mesh->SetVertices(MeshEditingGrid(3).data(), 3);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small."));
    EXPECT_EQ(5u, mesh->GetVertexCount());
    mesh->SetVertices(MeshEditingGrid(4).data(), 4);
    EXPECT_EQ(4u, mesh->GetVertexCount()) << "only unused vertices were cut";

    ScopedMesh colored;
    FillMesh(*colored, MeshEditingGrid(3), {0, 1, 2});
    const ColorRGBA32 colors[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4)};
    const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    colored->SetColors(colors, 3);
    colored->SetNormals(normals, 3);
    // The added vertices 3 and 4 get opaque white and a zero normal, while the first three keep
    // their values.
    colored->SetVertices(MeshEditingGrid(5).data(), 5);
    ColorRGBA32 back[5];
    colored->ExtractColorArray(back);
    EXPECT_EQ(1, back[2].r);
    EXPECT_EQ(255, back[3].r);
    EXPECT_EQ(255, back[4].a);
    EXPECT_EQ(0.0f, colored->GetNormalBegin()[4].z);
    EXPECT_EQ(1.0f, colored->GetNormalBegin()[2].z);
}

TEST(MeshEditing, AttributeSettersNameTheirArrayWhenTheSizeIsWrong)
{
    struct Case
    {
        const char* name;
        void (*set)(Mesh&, size_t count);
        const char* message; // null: nothing logged and nothing changed
        int channel;
    };
    // Static, so the lambdas below can use the arrays without capturing them. A lambda with
    // captures would not convert to the plain function pointer in Case.
    static const Vector3f vectors[8] = {};
    static const Vector4f tangents[8] = {};
    // Holds eight vertices of four floats. Even the call with dimension 5 for 4 vertices, 20
    // floats, stays inside it.
    static const float floats[32] = {};
    const Case cases[] = {
        {"normals", [](Mesh& m, size_t n) { m.SetNormals(vectors, n); }, "Mesh.normals is out of bounds",
         kShaderChannelNormal},
        {"tangents", [](Mesh& m, size_t n) { m.SetTangents(tangents, n); }, "Mesh.tangents is out of bounds",
         kShaderChannelTangent},
        {"uv set 1", [](Mesh& m, size_t n) { m.SetUv(1, floats, 2, n); }, "Mesh.uv2 is out of bounds",
         kShaderChannelTexCoord1},
        {"uv set 3", [](Mesh& m, size_t n) { m.SetUv(3, floats, 4, n); }, "Mesh.uv is out of bounds",
         kShaderChannelTexCoord3},
        {"uv set 4", [](Mesh& m, size_t n) { m.SetUv(4, floats, 2, n); }, nullptr, -1},
        {"uv dimension 5", [](Mesh& m, size_t n) { m.SetUv(0, floats, 5, n); }, nullptr, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMesh mesh;
        FillQuad(*mesh);
        LogCapture log;
        // The quad has 4 vertices, so 3 is a wrong count for each setter. A set or a dimension
        // that does not exist is ignored without a message.
        c.set(*mesh, 3);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ("", log.Text());
        EXPECT_EQ(1u << kShaderChannelVertex, mesh->GetAvailableChannels());
        if (c.channel < 0)
            continue;
        // The refused call has left nothing behind that would keep the right count from working.
        c.set(*mesh, 4);
        EXPECT_TRUE(mesh->HasChannel(c.channel));
        c.set(*mesh, 0);
        EXPECT_FALSE(mesh->HasChannel(c.channel)) << "an empty array removes the channel";
    }
}

TEST(MeshEditing, NullArraysRemoveTheirChannel)
{
    // Scripts hand null arrays through as a null pointer and a count of 0.
    struct Case
    {
        const char* name;
        void (*set)(Mesh&);
        int channel;
    };
    const Case cases[] = {
        {"uv", [](Mesh& m) { m.SetUv(0, static_cast<const Vector2f*>(nullptr), 0); }, kShaderChannelTexCoord0},
        {"uv4", [](Mesh& m) { m.SetUv(3, static_cast<const Vector2f*>(nullptr), 0); }, kShaderChannelTexCoord3},
        {"normals", [](Mesh& m) { m.SetNormals(nullptr, 0); }, kShaderChannelNormal},
        {"colors", [](Mesh& m) { m.SetColors(static_cast<const ColorRGBA32*>(nullptr), 0); }, kShaderChannelColor},
    };
    static const Vector3f normals[4] = {};
    static const Vector2f uvs[4] = {};
    static const ColorRGBA32 colors[4] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMesh mesh;
        FillQuad(*mesh);
        mesh->SetNormals(normals, 4);
        mesh->SetUv(0, uvs, 4);
        mesh->SetUv(3, uvs, 4);
        mesh->SetColors(colors, 4);
        ASSERT_TRUE(mesh->HasChannel(c.channel));
        // Starts after the mesh is filled, so an empty text speaks for the null call alone.
        LogCapture log;
        c.set(*mesh);
        EXPECT_FALSE(mesh->HasChannel(c.channel));
        EXPECT_EQ("", log.Text());
        EXPECT_EQ(4u, mesh->GetVertexCount());
    }
}

TEST(MeshEditing, SubMeshCountsBeyondWhatAMeshHoldsAreRefusedWithTheMesh)
{
    ScopedMesh mesh;
    mesh->SetName("Ring");
    FillMesh(*mesh, MeshEditingGrid(3), {0, 1, 2});
    // The last count is 0x100000001, which would become an innocent 1 if it were narrowed to 32
    // bits before the comparison with the limit.
    for (size_t count : {size_t(kMaxSubMeshCount) + 1, size_t(100000000), size_t(0xFFFFFFFFu) + 2})
    {
        LogCapture log;
        mesh->SetSubMeshCount(count, true);
        EXPECT_TRUE(log.Contains("Mesh 'Ring' can't have")) << log.Text();
        EXPECT_EQ(1u, mesh->GetSubMeshCount());
        EXPECT_EQ(3u, mesh->GetTotalIndexCount());
    }
    mesh->SetSubMeshCount(kMaxSubMeshCount, false);
    EXPECT_EQ(size_t(kMaxSubMeshCount), mesh->GetSubMeshCount());
    // The three indices take 6 bytes, and each new sub-mesh begins behind them.
    EXPECT_EQ(6u, mesh->GetSubMeshFast(kMaxSubMeshCount - 1).firstByte) << "new sub-meshes start empty at the end";
}

TEST(MeshEditing, IndexSettersCheckTheirInputAndShiftLaterSubMeshes)
{
    ScopedMesh mesh;
    // Six indices take 12 bytes, which is where sub-mesh 1 begins.
    FillMesh(*mesh, MeshEditingGrid(6), {0, 1, 2, 3, 4, 5});
    mesh->SetSubMeshCount(2, false);
    const uint32_t second[] = {1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(second, 3, 1, kPrimitiveTriangles));
    EXPECT_EQ(12u, mesh->GetSubMeshFast(1).firstByte);

    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        size_t subMesh;
        int topology;
        const char* message;
    };
    // Vertex 6 is the first one past the end of 6 vertices, and sub-mesh 2 the first past the end
    // of 2. Each refusal comes before the buffer is changed, so sub-mesh 1 still reads 1, 2, 3
    // afterwards.
    const Case cases[] = {
        {"five triangle indices", {0, 1, 2, 3, 4}, 0, kPrimitiveTriangles, "must be a multiple of 3"},
        {"out of range vertex", {0, 1, 6}, 0, kPrimitiveTriangles, "IndexCount: 3, VertexCount: 6"},
        {"no such sub-mesh", {0, 1, 2}, 2, kPrimitiveTriangles, "Submesh index is out of bounds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(mesh->SetIndices(c.indices.data(), c.indices.size(), c.subMesh, c.topology));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(std::vector<uint32_t>({1, 2, 3}), MeshEditingIndices(*mesh, 1));
    }
    const uint32_t fiveLines[] = {0, 1, 2, 3, 4};
    EXPECT_TRUE(mesh->SetIndices(fiveLines, 5, 0, kPrimitiveLines)) << "only triangles need multiples of 3";

    // Replacing five indices with three pulls the later sub-mesh down to byte 6. Its own indices
    // name vertices, not buffer places, so their values do not change.
    const uint32_t three[] = {5, 4, 3};
    ASSERT_TRUE(mesh->SetIndices(three, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh->GetSubMeshFast(1).firstByte);
    EXPECT_EQ(std::vector<uint32_t>({1, 2, 3}), MeshEditingIndices(*mesh, 1));
    // The range runs from the lowest to the highest vertex named: 3 to 5, so it starts at 3 and
    // holds 3.
    EXPECT_EQ(3u, mesh->GetSubMeshFast(0).firstVertex);
    EXPECT_EQ(3u, mesh->GetSubMeshFast(0).vertexCount);

    mesh->SetSubMeshCount(4, false);
    // Both existing sub-meshes hold three indices, so the new ones start, empty, at 6 * 2 = 12.
    EXPECT_EQ(12u, mesh->GetSubMeshFast(2).firstByte);
    EXPECT_EQ(12u, mesh->GetSubMeshFast(3).firstByte);
    EXPECT_EQ(0u, mesh->GetSubMeshFast(3).indexCount);
    // Lowering the count also drops the indices of the removed sub-meshes from the buffer.
    mesh->SetSubMeshCount(1, false);
    EXPECT_EQ(3u, mesh->GetTotalIndexCount());
    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(0u, mesh->GetTotalIndexCount());
}

TEST(MeshEditing, TrianglesComeFromEveryTopologyThatHasThem)
{
    ScopedMesh mesh;
    FillMesh(*mesh, MeshEditingGrid(8), {0, 1, 2, 2, 1, 3});
    mesh->SetSubMeshCount(4, false);
    const uint32_t quad[] = {4, 5, 6, 7};
    // A strip turns the winding of every second triangle, so 0, 1, 2, 3 gives (0, 1, 2) and then
    // (2, 1, 3).
    const uint32_t strip[] = {0, 1, 2, 3};
    const uint32_t lines[] = {0, 1};
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 1, kPrimitiveQuads));
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 2, kPrimitiveTriangleStrip));
    ASSERT_TRUE(mesh->SetIndices(lines, 2, 3, kPrimitiveLines));
    LogCapture log;
    dynamic_array<uint32_t> triangles;
    // Goes through the sub-meshes in order. A quad becomes (4, 5, 6) and (4, 6, 7); the lines add
    // nothing but a message and do not stop the others.
    mesh->GetTriangles(triangles);
    const std::vector<uint32_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 4, 6, 7, 0, 1, 2, 2, 1, 3};
    EXPECT_EQ(expected, std::vector<uint32_t>(triangles.begin(), triangles.end()));
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh topology is lines or points."));
    uint32_t last[3];
    // Triangles are numbered across all sub-meshes: 2 + 2 + 2 make 0 to 5, and number 5 is the
    // strip's second one.
    EXPECT_TRUE(mesh->ExtractTriangle(5, last));
    EXPECT_EQ(3u, last[2]);
    EXPECT_FALSE(mesh->ExtractTriangle(6, last));
}

TEST(MeshEditing, ClearKeepsTheLayoutOnRequestAndLeavesOneEmptySubMesh)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        ScopedMesh mesh;
        FillQuad(*mesh);
        const Vector3f normals[4] = {};
        mesh->SetNormals(normals, 4);
        // The argument decides only whether the channels stay declared. Vertices and indices go
        // either way, and one empty sub-mesh remains.
        mesh->Clear(keep);
        EXPECT_EQ(0u, mesh->GetVertexCount());
        EXPECT_EQ(keep, mesh->HasChannel(kShaderChannelNormal));
        EXPECT_EQ(1u, mesh->GetSubMeshCount());
        EXPECT_EQ(0u, mesh->GetSubMeshFast(0).indexCount);
        EXPECT_EQ(0u, mesh->GetTotalIndexCount());
    }
}

TEST(MeshEditing, CopyTransformedScalesPositionsAndKeepsUnitNormals)
{
    ScopedMesh source;
    FillQuad(*source);
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    source->SetNormals(normals, 4);
    source->RecalculateBounds();
    ScopedMesh copy;
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    // Normals are scaled back to unit length after the transform. The box is copied along with the
    // data and not recomputed, so positions reach x = 2 while it still ends at 1.
    copy->CopyTransformed(*source, scale);
    EXPECT_EQ(2.0f, copy->GetVertexBegin()[2].x);
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_NEAR(1.0f, Magnitude(copy->GetNormalBegin()[v]), 1e-6f);
    EXPECT_EQ(source->GetLocalAABB().GetMax().x, copy->GetLocalAABB().GetMax().x) << "the bounds are the source's";
    EXPECT_EQ(6u, copy->GetTotalIndexCount());
    EXPECT_EQ(1.0f, source->GetVertexBegin()[2].x) << "the source is untouched";
}

TEST(MeshEditing, RecalculatedNormalsWeighLargerTrianglesMore)
{
    ScopedMesh mesh;
    // A small triangle facing +z and a large one facing +x share vertex 0.
    FillMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 4, 0), Vector3f(0, 0, 4)},
             {0, 1, 2, 0, 3, 4});
    mesh->RecalculateNormals();
    const Vector3f shared = mesh->GetNormalBegin()[0];
    EXPECT_NEAR(1.0f, Magnitude(shared), 1e-6f);
    // The triangles have areas 8 and 0.5, so weighting by area gives (16, 0, 1) before
    // normalising, a ratio of 16. Adding unit normals would give a ratio of 1 and fail here.
    EXPECT_GT(shared.x, shared.z * 10);
    // Vertex 1 belongs to the small triangle alone and takes its normal unchanged.
    EXPECT_NEAR(1.0f, mesh->GetNormalBegin()[1].z, 1e-6f);
}

TEST(MeshEditing, BoneChecksRememberANegativeIndexUntilTheCacheIsCleared)
{
    ScopedMesh mesh;
    FillQuad(*mesh);
    BoneInfluence weights[4];
    weights[2].boneIndex[1] = -1;
    LogCapture log;
    // The mesh has 4 vertices, so weights for 3 are refused before any bone index matters.
    EXPECT_FALSE(mesh->SetBoneWeights(weights, 3));
    EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds."));
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
    EXPECT_FALSE(mesh->VerifyBoneIndices(10));
    weights[2].boneIndex[1] = 3;
    // Writes straight into the stored skin, past the setter, so nothing tells the mesh that its
    // earlier finding is out of date.
    mesh->GetGeometry().skin[2].boneIndex[1] = 3;
    EXPECT_FALSE(mesh->VerifyBoneIndices(10)) << "remembered";
    mesh->ClearSkinCache();
    // The highest index is now 3, which needs at least 4 bones.
    EXPECT_TRUE(mesh->VerifyBoneIndices(4));
    EXPECT_FALSE(mesh->VerifyBoneIndices(3));
}

TEST(MeshEditing, DynamicBatchingTakesSubMeshesOfAtMost300Vertices)
{
    ScopedMesh mesh;
    // What counts is the span of vertices a sub-mesh reaches, not the 400 in the mesh nor the
    // three it names: 0 to 299 are 300 vertices, and 0 to 300 are 301.
    FillMesh(*mesh, MeshEditingGrid(400), {0, 1, 299});
    EXPECT_TRUE(mesh->IsSuitableSizeForDynamicBatching());
    const uint32_t wider[] = {0, 1, 300};
    mesh->SetIndices(wider, 3, 0, kPrimitiveTriangles);
    EXPECT_FALSE(mesh->IsSuitableSizeForDynamicBatching());
}

TEST(MeshEditing, ExtractedColoursAreTheSameWhetherOrNotTheyAreSwizzled)
{
    ScopedMesh mesh;
    FillMesh(*mesh, MeshEditingGrid(3), {0, 1, 2});
    const ColorRGBA32 colors[3] = {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80),
                                   ColorRGBA32(90, 100, 110, 120)};
    mesh->SetColors(colors, 3);
    ColorRGBA32 plain[3];
    mesh->ExtractColorArray(plain);
    // Stores by hand the same colours with red and blue exchanged; green and alpha keep their
    // places.
    mesh->GetColorBegin()[0] = ColorRGBA32(30, 20, 10, 40);
    mesh->GetColorBegin()[1] = ColorRGBA32(70, 60, 50, 80);
    mesh->GetColorBegin()[2] = ColorRGBA32(110, 100, 90, 120);
    // Only records how the stored bytes are ordered and does not convert them. Extraction then
    // swaps red and blue back.
    mesh->SetVertexColorsSwizzledInternal(true);
    ColorRGBA32 swizzled[3];
    mesh->ExtractColorArray(swizzled);
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_EQ(plain[v].r, swizzled[v].r);
        EXPECT_EQ(plain[v].b, swizzled[v].b);
    }
    ColorRGBAf floats[3];
    mesh->ExtractColorArray(floats);
    // The float form gives each byte divided by 255, with the swap undone as well.
    EXPECT_FLOAT_EQ(10 / 255.0f, floats[0].r);
}

TEST(MeshEditing, AnOwnersMeshIsACopyMadeOnceAndTheSourceStaysAsItWas)
{
    ScopedMesh source;
    source->SetName("Rock");
    FillQuad(*source);
    ScopedMesh owner; // any object serves as the owner
    owner->SetName("Boulder");
    // The copy belongs to the owner by its instance ID, which is how the second call recognises it
    // and returns the same mesh instead of copying again.
    Mesh* copy = Mesh::GetInstantiatedMesh(source.operator->(), *owner);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(source.operator->(), copy);
    EXPECT_STREQ("Rock Instance", copy->GetName());
    EXPECT_EQ(owner->GetInstanceID(), copy->GetOwnerInstanceID());
    EXPECT_EQ(4u, copy->GetVertexCount());
    // 0 stands for a mesh without an owner.
    EXPECT_EQ(0, source->GetOwnerInstanceID());
    EXPECT_EQ(copy, Mesh::GetInstantiatedMesh(copy, *owner)) << "already the owner's";
    // Neither mesh returned in this test sits in a ScopedMesh, so each is destroyed by hand.
    DestroySingleObject(copy);

    // Without a source the owner gets an empty mesh that carries the owner's own name.
    Mesh* fresh = Mesh::GetInstantiatedMesh(nullptr, *owner);
    ASSERT_NE(nullptr, fresh);
    EXPECT_STREQ("Boulder", fresh->GetName());
    EXPECT_EQ(0u, fresh->GetVertexCount());
    DestroySingleObject(fresh);
}

TEST(MeshEditing, SubMeshCountsThatClaimMoreThanTheIndicesAreCountedOnlyAsFarAsStored)
{
    ScopedMesh mesh;
    FillMesh(*mesh, MeshEditingGrid(4), {0, 1, 2, 2, 1, 3});
    mesh->SetSubMeshCount(3, false);
    dynamic_array<SubMesh>& subMeshes = mesh->GetSubMeshesInternal();
    subMeshes[0].topology = kPrimitiveTriangleStrip;
    subMeshes[0].indexCount = 0x80000000u; // as a damaged file may claim
    subMeshes[1].topology = kPrimitiveLines;
    subMeshes[1].indexCount = 0xFFFFFFFFu;
    subMeshes[2].topology = kPrimitivePoints;
    subMeshes[2].indexCount = 0xFFFFFFFFu;
    // The strip is cut to the stored 0, 1, 2, 2, 1, 3. Of its four triangles the middle two repeat
    // vertex 2, which leaves 2.
    EXPECT_EQ(2, mesh->CalculateTriangleCount()) << "the strip of the 6 stored indices";
    // This count goes by the claimed numbers, whose sum is far above 32 bits, and stops at the
    // largest int instead of wrapping.
    EXPECT_EQ(INT32_MAX, mesh->GetPrimitiveCount());
    EXPECT_EQ(6u, mesh->GetStoredIndexCount(0));
    // Sub-mesh 1 begins at byte 12, exactly where the six stored indices end.
    EXPECT_EQ(0u, mesh->GetStoredIndexCount(1)) << "starts past the stored indices";
}

TEST(MeshEditing, ChannelsAtUnalignedPlacesAreReadByCopyNotInPlace)
{
    ScopedMesh mesh;
    FillMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)}, {0, 1, 2});
    // Half-float normals of three components make a stride of 18 bytes: the second position
    // starts at an odd place.
    mesh->CreateCustomFormatChannel(kShaderChannelNormal, kChannelFormatFloat16, 3);
    // 12 bytes of position and 3 * 2 bytes of normal. The second position starts at byte 18, which
    // is no multiple of 4, so floats cannot be read there through a pointer.
    ASSERT_EQ(18u, mesh->GetVertexData().GetStream(0).stride);
    EXPECT_TRUE(mesh->GetVertexBegin().IsNull());
    Vector3f positions[3];
    // Extraction and both bounds calculations below still work on such a layout; only the direct
    // iterator is withheld.
    mesh->ExtractVertexArray(positions);
    EXPECT_EQ(2.0f, positions[1].x);
    mesh->RecalculateBounds();
    EXPECT_EQ(3.0f, mesh->GetLocalAABB().GetMax().y);
    EXPECT_EQ(2.0f, mesh->GetBounds(0).GetMax().x);
}

namespace
{
// Keeps the geometry references an upload hands it, as a device on a render thread does until it
// has read the upload.
class GeometryHoldingDevice : public RecordingGfxDevice
{
public:
    // Overrides the release so that the reference is kept instead of given back. The test later
    // calls the base class version by its qualified name, since a plain call would land here again
    // and append to the list being walked.
    void ReleaseSharedMeshData(SharedMeshData* data) override { held.push_back(data); }
    std::vector<SharedMeshData*> held;
};
} // namespace

TEST(MeshAsset, GeometryTheDeviceLetsGoOfLastIsFreedByTheDevice)
{
    GeometryHoldingDevice device;
    SetGfxDevice(&device);
    {
        ScopedMesh mesh;
        FillMesh(*mesh, MeshEditingGrid(3), {0, 1, 2});
        // Asking for the buffers is what triggers the upload, and with it the hand-over of one
        // reference.
        EXPECT_NE(nullptr, mesh->GetMeshBuffers(1u << kShaderChannelVertex).indexBuffer);
        ASSERT_EQ(1u, device.held.size()) << "the upload shares the geometry with the device";
        // An edit while the device holds the geometry works on a copy of it.
        mesh->SetVertices(MeshEditingGrid(3).data(), 3);
    }
    // The device lets go of the old geometry last: the shared data's owner frees it (a leak or
    // a mismatched free if the mesh allocated it otherwise).
    for (SharedMeshData* data : device.held)
        device.GfxDevice::ReleaseSharedMeshData(data);
    // The device is a local object, so it has to be uninstalled before the function returns and
    // destroys it.
    SetGfxDevice(nullptr);
}

// After the device lost its buffers the mesh uploads again from the vertices it still holds:
// a readable mesh, and one that kept its vertices though scripts may not read them.
TEST(MeshAsset, AReloadAfterAnUnloadUploadsTheHeldVerticesAgain)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable);
        ScopedMesh mesh;
        FillMesh(*mesh, MeshEditingGrid(3), {0, 1, 2});
        mesh->SetIsReadable(readable);
        mesh->SetKeepVertices(true);
        ASSERT_NE(nullptr, mesh->GetMeshBuffers(1u << kShaderChannelVertex).indexBuffer);
        // Losing the buffers marks the vertices dirty again, which is what lets the reload know
        // that it has to upload.
        mesh->UnloadFromGfxDevice();
        EXPECT_TRUE(mesh->AreVerticesDirty());
        mesh->ReloadToGfxDevice();
        EXPECT_FALSE(mesh->AreVerticesDirty()) << "uploaded at once, not at the next draw";
        EXPECT_FALSE(mesh->AreIndicesDirty());
        // After the reload the buffers are there again for drawing, and the vertices are still
        // held in memory.
        const MeshBuffers buffers = mesh->GetMeshBuffers(1u << kShaderChannelVertex);
        EXPECT_NE(nullptr, buffers.indexBuffer);
        EXPECT_EQ(3u, mesh->GetVertexCount());
    }
    SetGfxDevice(nullptr);
}
