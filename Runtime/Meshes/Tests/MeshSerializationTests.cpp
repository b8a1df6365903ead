// The stored mesh: a round trip through every transfer kind in both byte orders, the compressed
// form and in-memory copies, colours in R, G, B, A order on the way out, older stored layouts
// (separate vertex arrays, strip flags on sub-meshes) and stored counts that lie.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using MeshesTests::LogCapture;
using MeshesTests::ScopedMesh;

namespace
{
// A mesh using every stored field: two sub-meshes (one a strip), normals, colours, two
// texture-coordinate sets, bone weights with bind poses and name hashes, a blend shape.
void FillStoredMesh(Mesh& mesh)
{
    mesh.SetName("stored");
    // Five vertices and two triangles. Vertex 4 is left out of this list and is the one at z = 2,
    // so the strip added below gets bounds of a different depth from the first sub-mesh.
    MeshesTests::FillMesh(
        mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 2)},
        {0, 1, 2, 0, 2, 3});
    // The second sub-mesh has to exist before SetIndices can address it as sub-mesh 1.
    mesh.SetSubMeshCount(2, false);
    const uint32_t strip[] = {1, 2, 4, 3};
    // Four strip indices follow the six list indices, which gives the total of 10 that the
    // compressed test expects.
    mesh.SetIndices(strip, 4, 1, kPrimitiveTriangleStrip);
    const Vector3f normals[5] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                                 Vector3f(0, 0, -1)};
    mesh.SetNormals(normals, 5);
    const ColorRGBA32 colors[5] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                                   ColorRGBA32(13, 14, 15, 16), ColorRGBA32(17, 18, 19, 20)};
    mesh.SetColors(colors, 5);
    // The two sets differ in width: 2 floats for 5 vertices is 10 values, 3 floats for 5 vertices
    // is 15. A reader that assumed one width for both would misplace what follows.
    const float uv0[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f};
    const float uv1[15] = {0, 0, 0, 0.25f, 0, 1, 0, 0.5f, 0, 1, 1, 1, 0.75f, 0.75f, 0.75f};
    mesh.SetUv(0, uv0, 2, 5);
    mesh.SetUv(1, uv1, 3, 5);
    BoneInfluence weights[5];
    for (int v = 0; v < 5; ++v)
    {
        // The two weights add up to 1. 0.75 is also a value that the compressed form cannot hold
        // exactly, which a later test relies on.
        weights[v].weight[0] = 0.75f;
        weights[v].weight[1] = 0.25f;
        // Indices alternate between 0 and 1, so they stay within the two bind poses set below.
        weights[v].boneIndex[0] = v % 2;
        weights[v].boneIndex[1] = 1;
    }
    mesh.SetBoneWeights(weights, 5);
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    // An off-diagonal value without a matching one across the diagonal makes a transposed matrix
    // differ in the byte comparison.
    poses[1].Get(0, 1) = 0.5f;
    mesh.SetBindposes(poses, 2);
    mesh.GetBoneNameHashes().push_back(0x1234);
    mesh.GetBoneNameHashes().push_back(0xABCD);
    mesh.SetRootBoneNameHash(0x1234);
    BlendShapeData shapes;
    BlendShapeVertex delta;
    delta.vertex = Vector3f(0, 0, 1);
    // The delta names the mesh vertex it moves, here the raised vertex 4. The comparison helper
    // looks for this number after the round trip.
    delta.index = 4;
    shapes.vertices.push_back(delta);
    MeshBlendShape frame;
    // The parts refer to each other by count: the frame covers one entry of vertices, the channel
    // covers one frame, and fullWeights has one entry for that frame.
    frame.vertexCount = 1;
    frame.hasNormals = true;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.name.AssignText("Smile", kMemVertexData);
    channel.nameHash = 77;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    // The data is exchanged, not copied, so shapes must be complete by now and no longer describes
    // this blend shape afterwards.
    mesh.SwapBlendShapeData(shapes);
    mesh.RecalculateBounds();
}

// Compares bytes exactly, so it suits lossless paths and not the compressed form. It also expects
// the five weighted vertices and the "Smile" channel of FillStoredMesh. A failing ASSERT leaves
// just this helper; the calling test carries on with its next statement.
void ExpectSameStoredMesh(const Mesh& expected, const Mesh& actual)
{
    EXPECT_STREQ(expected.GetName(), actual.GetName());
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    EXPECT_EQ(expected.GetAvailableChannels(), actual.GetAvailableChannels());
    const VertexData& a = expected.GetVertexData();
    const VertexData& b = actual.GetVertexData();
    // Sizes are asserted before the memcmp, because a shorter actual block would otherwise be read
    // past its end. The index buffer below follows the same order.
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    EXPECT_EQ(0, memcmp(a.GetDataPtr(), b.GetDataPtr(), a.GetDataSize()));
    ASSERT_EQ(expected.GetIndexBuffer().size(), actual.GetIndexBuffer().size());
    EXPECT_EQ(
        0, memcmp(expected.GetIndexBuffer().data(), actual.GetIndexBuffer().data(), expected.GetIndexBuffer().size()));
    ASSERT_EQ(expected.GetSubMeshCount(), actual.GetSubMeshCount());
    for (size_t i = 0; i < expected.GetSubMeshCount(); ++i)
    {
        EXPECT_EQ(expected.GetSubMeshFast(i).topology, actual.GetSubMeshFast(i).topology);
        EXPECT_EQ(expected.GetSubMeshFast(i).firstByte, actual.GetSubMeshFast(i).firstByte);
        EXPECT_EQ(expected.GetSubMeshFast(i).vertexCount, actual.GetSubMeshFast(i).vertexCount);
        EXPECT_EQ(expected.GetSubMeshFast(i).localAABB.m_Extent.z, actual.GetSubMeshFast(i).localAABB.m_Extent.z);
    }
    ASSERT_EQ(expected.GetBindposeCount(), actual.GetBindposeCount());
    // 64 bytes is one matrix: 16 floats of 4 bytes.
    for (size_t i = 0; i < expected.GetBindposeCount(); ++i)
        EXPECT_EQ(0, memcmp(expected.GetBindposes()[i].GetPtr(), actual.GetBindposes()[i].GetPtr(), 64));
    ASSERT_NE(nullptr, actual.GetBoneWeights());
    EXPECT_EQ(0, memcmp(expected.GetBoneWeights(), actual.GetBoneWeights(), sizeof(BoneInfluence) * 5));
    // The accessor is called on a non-const mesh, hence the casts; nothing is modified through
    // them.
    EXPECT_EQ(const_cast<Mesh&>(expected).GetBoneNameHashes().size(),
              const_cast<Mesh&>(actual).GetBoneNameHashes().size());
    EXPECT_EQ(expected.GetRootBoneNameHash(), actual.GetRootBoneNameHash());
    ASSERT_EQ(1u, actual.GetBlendShapeChannelCount());
    EXPECT_STREQ("Smile", GetBlendShapeChannelName(actual.GetBlendShapeData(), 0));
    EXPECT_EQ(4u, actual.GetBlendShapeData().vertices[0].index);
    EXPECT_EQ(expected.GetLocalAABB().m_Center.z, actual.GetLocalAABB().m_Center.z);
}

// Describes the stored layout by running over the mesh itself. The tree reader walks the bytes by
// this description, so callers pass the same mesh that wrote them.
TypeTree MeshSerializationTree(Mesh& mesh)
{
    TypeTree tree;
    BuildTypeTree(mesh, tree);
    return tree;
}

// The stored layout of meshes before the vertex data block: separate arrays, and sub-meshes
// that flag strips.
struct LegacyStoredSubMesh
{
    // The strip flag is a whole number rather than a bool, so a file can hold values other than 0
    // and 1.
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0, firstVertex = 0, vertexCount = 0;
    AABB localAABB;
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // One Transfer function serves both the tree description and the binary writer, so the
        // order of these calls is the byte order of the fields in both. Reordering them changes
        // the stored layout being tested.
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct LegacyStoredMesh
{
    KavriStr name = "old";
    dynamic_array<LegacyStoredSubMesh> subMeshes;
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<Vector3f> vertices, normals;
    dynamic_array<Vector2f> uv;
    dynamic_array<ColorRGBA32> colors;
    // Takes the type name of the real mesh, so that the tree built from this struct reads as a
    // stored mesh.
    static const char* GetTypeString() { return "Mesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        // The index buffer is an array of bytes and may end at any offset; the arrays after it
        // start aligned. With the 12 bytes used in the test no padding is needed.
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices");
        // The test leaves this array and m_Colors empty, and expects no channel to appear for
        // either.
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }
};
} // namespace

TEST(MeshSerialization, AMeshRoundTripsThroughEveryTransferKindInBothByteOrders)
{
    enum Kind
    {
        kStreamed,
        kStreamedSwapped,
        kTypeTree,
        kTypeTreeSwapped
    };
    const struct
    {
        const char* name;
        Kind kind;
    } cases[] = {{"streamed", kStreamed},
                 {"streamed, other byte order", kStreamedSwapped},
                 {"type tree", kTypeTree},
                 {"type tree, other byte order", kTypeTreeSwapped}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMesh source;
        FillStoredMesh(*source);
        ScopedMesh copy;
        // Capturing starts after the source is filled, so the empty log expected below speaks for
        // the write and the read.
        LogCapture log;
        // The byte order is fixed when writing and has to be matched when reading: by the template
        // argument for streamed reads, by kConvertEndianess for reads through the tree.
        const bool swapped = c.kind == kStreamedSwapped || c.kind == kTypeTreeSwapped;
        const dynamic_array<uint8_t> bytes =
            swapped ? MeshesTests::WriteMesh<true>(*source) : MeshesTests::WriteMesh<false>(*source);
        switch (c.kind)
        {
            // The reader returns how far it got. Equality with the size written shows that no
            // field was skipped or read twice, even where the values happen to agree.
            case kStreamed: EXPECT_EQ(bytes.size(), MeshesTests::ReadMesh<false>(*copy, bytes)); break;
            case kStreamedSwapped: EXPECT_EQ(bytes.size(), MeshesTests::ReadMesh<true>(*copy, bytes)); break;
            // The tree comes from the source, since the copy is still empty at this point.
            case kTypeTree: MeshesTests::ReadMeshThroughTree(*copy, MeshSerializationTree(*source), bytes); break;
            case kTypeTreeSwapped:
                MeshesTests::ReadMeshThroughTree(*copy, MeshSerializationTree(*source), bytes, kConvertEndianess);
                break;
        }
        EXPECT_EQ("", log.Text());
        ExpectSameStoredMesh(*source, *copy);
        // The writer leaves the source as it was.
        EXPECT_EQ(1.0f, source->GetVertexBegin()[1].x);
        EXPECT_EQ(2u, source->GetGeometry().indexBuffer[4]);
    }
}

TEST(MeshSerialization, TheOtherByteOrderStoresIndicesMostSignificantByteFirst)
{
    ScopedMesh mesh;
    // 258 is 0x0102, so its two bytes differ and their order can be seen; 0 alone would look the
    // same either way. The 259 vertices make 258 the last valid index.
    MeshesTests::FillMesh(*mesh, std::vector<Vector3f>(259, Vector3f(0, 0, 0)), {0, 1, 258});
    const dynamic_array<uint8_t> big = MeshesTests::WriteMesh<true>(*mesh);
    // Two bytes for each index. In the other order the same three indices would be 00 00 01 00 02
    // 01.
    const uint8_t stored[6] = {0, 0, 0, 1, 1, 2};
    bool found = false;
    // Adding to i, rather than subtracting 6 from the unsigned size, keeps the bound from wrapping
    // when the buffer is shorter than the pattern.
    for (size_t i = 0; i + 6 <= big.size() && !found; ++i)
        found = memcmp(big.data() + i, stored, 6) == 0;
    EXPECT_TRUE(found) << "the indices 0, 1, 258 as 00 00 00 01 01 02";
    ScopedMesh copy;
    MeshesTests::ReadMesh<true>(*copy, big);
    dynamic_array<uint32_t> indices;
    copy->GetIndices(indices, 0);
    ASSERT_EQ(3u, indices.size());
    EXPECT_EQ(258u, indices[2]);
}

TEST(MeshSerialization, ACompressedMeshTravelsQuantisedUnlessCopiedInMemory)
{
    ScopedMesh source;
    FillStoredMesh(*source);
    source->SetMeshCompression(2);

    const dynamic_array<uint8_t> compressed = MeshesTests::WriteMesh<false>(*source);
    // The copy flag makes the writer store full values although compression is set on the mesh,
    // which is why this form is the larger one.
    const dynamic_array<uint8_t> raw = MeshesTests::WriteMesh<false>(*source, kCopyValuesOnly);
    EXPECT_LT(compressed.size(), raw.size());

    ScopedMesh fromCompressed;
    EXPECT_EQ(compressed.size(), MeshesTests::ReadMesh<false>(*fromCompressed, compressed));
    ASSERT_EQ(5u, fromCompressed->GetVertexCount());
    EXPECT_EQ(source->GetAvailableChannels(), fromCompressed->GetAvailableChannels());
    // Positions come back rounded, so a tolerance replaces the byte comparison.
    EXPECT_NEAR(1.0f, fromCompressed->GetVertexBegin()[2].y, 1e-4f);
    EXPECT_EQ(2u, fromCompressed->GetSubMeshCount());
    EXPECT_EQ(10u, fromCompressed->GetTotalIndexCount());
    ASSERT_NE(nullptr, fromCompressed->GetBoneWeights());
    // The expected value shows weights kept in steps of 1/31: 0.75 * 31 = 23.25, which becomes 23,
    // and 23 / 31 is about 0.742.
    EXPECT_FLOAT_EQ(23 / 31.0f, fromCompressed->GetBoneWeights()[0].weight[0]);

    ScopedMesh fromCopy;
    // Reading takes the same flag as writing, because the flag decides which of the two forms is
    // expected in the bytes.
    MeshesTests::ReadMesh<false>(*fromCopy, raw, kCopyValuesOnly);
    ExpectSameStoredMesh(*source, *fromCopy);
    // The compression setting itself travels with the copy, even though the values were not
    // compressed.
    EXPECT_EQ(2, fromCopy->GetMeshCompression());
}

TEST(MeshSerialization, SwizzledColoursAreWrittenInRGBAOrderAndSwizzledAgainAfterwards)
{
    ScopedMesh mesh;
    MeshesTests::FillMesh(*mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    const ColorRGBA32 stored[3] = {ColorRGBA32(0xB0, 0xB1, 0xB2, 0xB3), ColorRGBA32(0xB0, 0xB1, 0xB2, 0xB3),
                                   ColorRGBA32(0xB0, 0xB1, 0xB2, 0xB3)};
    // Creates the colour channel first, so that GetColorBegin has storage to write to in the loop
    // below.
    mesh->SetColors(stored, 3);
    // Exchanges red and blue by hand, then the flag tells the mesh that its colours are held that
    // way. Data and flag have to change together, or the writer would put the bytes in the wrong
    // order.
    for (int v = 0; v < 3; ++v)
        mesh->GetColorBegin()[v] = ColorRGBA32(0xB2, 0xB1, 0xB0, 0xB3);
    mesh->SetVertexColorsSwizzledInternal(true);
    const dynamic_array<uint8_t> bytes = MeshesTests::WriteMesh<false>(*mesh);
    // Written without reordering, the colours would be B2 B1 B0 B3 repeated, and that run does not
    // contain this pattern at any offset.
    const uint8_t rgba[4] = {0xB0, 0xB1, 0xB2, 0xB3};
    bool found = false;
    for (size_t i = 0; i + 4 <= bytes.size() && !found; ++i)
        found = memcmp(bytes.data() + i, rgba, 4) == 0;
    EXPECT_TRUE(found);
    // Both the flag and the bytes are checked, since restoring one without the other would leave
    // the mesh with red and blue exchanged.
    EXPECT_TRUE(mesh->GetVertexColorsSwizzled());
    EXPECT_EQ(0xB2, mesh->GetColorBegin()[0].r);
}

TEST(MeshSerialization, OlderLayoutsWithSeparateArraysAndStripFlagsStillRead)
{
    MeshesTests::EnsureMeshClassRegistered();
    LegacyStoredMesh old;
    LegacyStoredSubMesh strip, triangles;
    strip.indexCount = 3;
    // Any value other than zero has to count as a strip; 7 would catch a reader that compares with
    // 1.
    strip.isTriStrip = 7;
    // The second sub-mesh starts after three indices of 2 bytes each, so at byte 6.
    triangles.firstByte = 6;
    triangles.indexCount = 3;
    old.subMeshes.push_back(strip);
    old.subMeshes.push_back(triangles);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
    old.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices) + 12);
    old.vertices.push_back(Vector3f(0, 0, 0));
    old.vertices.push_back(Vector3f(1, 0, 0));
    old.vertices.push_back(Vector3f(0, 1, 0));
    // One normal fewer than there are vertices. The third vertex is expected to get a zero normal
    // rather than whatever lies past the end of the array.
    old.normals.push_back(Vector3f(0, 0, 1));
    old.normals.push_back(Vector3f(0, 1, 0));

    TypeTree tree;
    // The old struct is described into a tree and then written as bytes by the same Transfer
    // function, so the two agree. The mesh is read with this tree and not with its own current
    // layout.
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &old, sizeof(old));
    describe.Transfer(old, "Base");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter writer(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
    write.Transfer(old, "Base");
    // Ends the cached writing, so bytes must not be read before this call.
    write.GetCachedWriter().FinishWriting();

    ScopedMesh mesh;
    MeshesTests::ReadMeshThroughTree(*mesh, tree, bytes);
    EXPECT_STREQ("old", mesh->GetName());
    ASSERT_EQ(3u, mesh->GetVertexCount());
    // Exactly two channels: the empty texture coordinates and colours of the old layout do not add
    // any.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), mesh->GetAvailableChannels());
    EXPECT_EQ(1.0f, mesh->GetVertexBegin()[1].x);
    EXPECT_EQ(1.0f, mesh->GetNormalBegin()[1].y);
    EXPECT_EQ(0.0f, mesh->GetNormalBegin()[2].y) << "the file had two normals only";
    ASSERT_EQ(2u, mesh->GetSubMeshCount());
    EXPECT_EQ(kPrimitiveTriangleStrip, mesh->GetSubMeshFast(0).topology);
    EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMeshFast(1).topology);
    EXPECT_EQ(6u, mesh->GetTotalIndexCount());
}

TEST(MeshSerialization, StoredCountsThatPromiseMoreThanTheDataAreRefused)
{
    ScopedMesh source;
    FillStoredMesh(*source);
    const dynamic_array<uint8_t> bytes = MeshesTests::WriteMesh<false>(*source);
    // "m_VertexCount" lies: find the stored vertex count (5) followed by the eight descriptors.
    const uint8_t countAndChannels[8] = {5, 0, 0, 0, 8, 0, 0, 0};
    // Zero stands for "not found". The loop has no early exit, so the last match wins.
    size_t at = 0;
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (memcmp(bytes.data() + i, countAndChannels, 8) == 0)
            at = i;
    ASSERT_NE(0u, at);
    struct Case
    {
        const char* name;
        uint32_t vertexCount;
    };
    // The first count is wrong by the smallest step. The second lies 16 below 2^32, where a byte
    // size worked out in 32 bits would wrap round.
    const Case cases[] = {{"one more vertex", 6}, {"four billion vertices", 0xFFFFFFF0u}};
    // Without channels a count needs no bytes at all: it is refused as well.
    {
        dynamic_array<uint8_t> damaged(bytes, kMemTempAlloc);
        const uint32_t noChannels = 0, manyVertices = 3000000000u;
        // The channel mask is stored in the four bytes just before the vertex count.
        memcpy(damaged.data() + at - 4, &noChannels, 4);
        memcpy(damaged.data() + at, &manyVertices, 4);
        // The descriptors begin at + 8, after the count and the array length, and take four bytes
        // each with the dimension last. For c = 1 that is at + 8 + 4 + 3 = at + 15.
        for (size_t c = 0; c < 8; ++c)
            damaged[at + 8 + c * 4 + 3] = 0; // every descriptor's dimension
        ScopedMesh copy;
        LogCapture log;
        MeshesTests::ReadMesh<false>(*copy, damaged);
        EXPECT_TRUE(log.Contains("Vertex data has vertices but no channels")) << log.Text();
        EXPECT_EQ(0u, copy->GetVertexCount());
        // No expectation follows: the call runs the mesh code over the emptied state, where the
        // claimed three billion vertices must not be visited.
        copy->RecalculateNormals();
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> damaged(bytes, kMemTempAlloc);
        // Just the count changes; channels, descriptors and vertex bytes stay as written, so the
        // mismatch is between count and data size.
        memcpy(damaged.data() + at, &c.vertexCount, 4);
        ScopedMesh copy;
        LogCapture log;
        MeshesTests::ReadMesh<false>(*copy, damaged);
        EXPECT_TRUE(log.Contains("Vertex data is smaller than its channels and vertex count need")) << log.Text();
        // The count drops to zero and is not trimmed to the five vertices that are really there.
        EXPECT_EQ(0u, copy->GetVertexCount());
        EXPECT_FALSE(copy->HasVertexData());
        EXPECT_EQ(nullptr, copy->GetBoneWeights()) << "weights for vertices that are not there are dropped";
        dynamic_array<uint32_t> triangles;
        // The stored indices still named vertices that are now gone, so this call and
        // RecalculateBounds are run on the mesh in that state.
        copy->GetTriangles(triangles);
        copy->RecalculateBounds();
    }
}

TEST(MeshSerialization, ASubMeshStartingInsideAnIndexIsEmptied)
{
    ScopedMesh source;
    MeshesTests::FillMesh(*source, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    // Indices take two bytes, so byte 1 is the middle of the first one. The value is set directly
    // on the sub-mesh and written out as it is; the correction happens on reading.
    source->GetSubMeshesInternal()[0].firstByte = 1;
    const dynamic_array<uint8_t> bytes = MeshesTests::WriteMesh<false>(*source);
    ScopedMesh copy;
    LogCapture log;
    MeshesTests::ReadMesh<false>(*copy, bytes);
    EXPECT_TRUE(log.Contains("Mesh sub-mesh starts inside an index; it is emptied")) << log.Text();
    // Start and count are both reset, so the sub-mesh remains in the list but covers no indices.
    EXPECT_EQ(0u, copy->GetSubMeshFast(0).firstByte);
    EXPECT_EQ(0u, copy->GetSubMeshFast(0).indexCount);
    dynamic_array<uint32_t> indices;
    copy->GetIndices(indices, 0);
    EXPECT_TRUE(indices.empty());
}

// Cooked collision meshes stored with a mesh (any length: each field is padded to four bytes) are
// read whole and kept for the first collider to ask; without a physics module nothing is made
// from them, and new positions drop them with the geometry they described.
TEST(MeshSerialization, StoredCollisionMeshesAreKeptUntilAskedForAndGoWithTheirGeometry)
{
    ScopedMesh source;
    MeshesTests::FillQuad(*source);
    // Lengths 5 and 3 are not multiples of four, so they need 3 bytes and 1 byte of padding. A
    // reader that skipped the padding would lose its place in the fields behind them.
    const dynamic_array<uint8_t> convex(5, uint8_t(1), kMemTempAlloc), triangles(3, uint8_t(2), kMemTempAlloc),
        none(kMemTempAlloc);
    struct Case
    {
        const char* what;
        // The cases hold references, so the arrays above have to outlive them.
        const dynamic_array<uint8_t>& convex;
        const dynamic_array<uint8_t>& triangles;
    };
    const Case cases[] = {{"both", convex, triangles}, {"convex only", convex, none}, {"neither", none, none}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const dynamic_array<uint8_t> bytes = MeshesTests::WithBakedCollision(*source, c.convex, c.triangles);
        ScopedMesh copy;
        EXPECT_EQ(bytes.size(), MeshesTests::ReadMesh<false>(*copy, bytes));
        copy->AwakeFromLoad(kDefaultAwakeFromLoad);
        // A reference into the copy, so the last check sees what SetVertices did without asking
        // for the data again.
        const CollisionMeshData& collision = copy->GetCollisionMeshData();
        EXPECT_EQ(!c.convex.empty(), collision.HasBakedConvexMesh());
        EXPECT_EQ(!c.triangles.empty(), collision.HasBakedTriangleMesh());
        EXPECT_EQ(nullptr, copy->GetSharedKitMesh()) << "no physics module";
        EXPECT_EQ(4u, copy->GetVertexCount());
        // Still four positions, so it is the new positions, and not a changed vertex count, that
        // make the mesh drop its collision data.
        const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
        copy->SetVertices(moved, 4);
        EXPECT_FALSE(collision.HasBakedConvexMesh() || collision.HasBakedTriangleMesh());
    }
}
