// Seeds of the mesh data fuzz target: meshes built through the editing operations (sub-meshes of
// two topologies, every attribute kind, a skin with bind poses and a blend shape) and written by
// the mesh's own transfer, raw and compressed, in both byte orders, bare or behind its type tree.
#include "Tests/Fuzz/Seeds/MeshSeeds.h"
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"

namespace
{
// Gives the mesh a unit square and a fifth vertex above its middle. Without skinned it stops after
// the texture coordinates, so the plain variant carries no weights, bind poses or blend shapes.
// Every attribute array has five entries, one per vertex.
void FillSeedMesh(Mesh& mesh, bool skinned)
{
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                   Vector3f(0.5f, 0.5f, 1)};
    mesh.SetName("seed");
    mesh.SetVertices(positions, 5);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    // A strip of four indices makes two triangles, over the vertices 1, 2, 4 and 2, 4, 3. The
    // sub-mesh count is raised to 2 before index 1 is used.
    const uint32_t strip[4] = {1, 2, 4, 3};
    mesh.SetSubMeshCount(2, false);
    mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh.SetIndices(strip, 4, 1, kPrimitiveTriangleStrip);
    const Vector3f normals[5] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                                 Vector3f(0, 0, -1)};
    mesh.SetNormals(normals, 5);
    const Vector4f tangents[5] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, -1), Vector4f(0, 1, 0, 1),
                                  Vector4f(0, 0, 1, 1), Vector4f(1, 0, 0, 1)};
    mesh.SetTangents(tangents, 5);
    const ColorRGBA32 colors[5] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                   ColorRGBA32(0, 0, 255, 255), ColorRGBA32(9, 9, 9, 9), ColorRGBA32(1, 2, 3, 4)};
    mesh.SetColors(colors, 5);
    const float uv[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 1};
    mesh.SetUv(0, uv, 3, 5);
    // The same floats are read again as pairs, so only the first ten are used and the values
    // shift: vertex 1 gets (0, 1), where set 0 gave it (1, 0, 0).
    mesh.SetUv(2, uv, 2, 5);
    if (!skinned)
        return;
    BoneInfluence weights[5];
    for (int v = 0; v < 5; ++v)
    {
        // The three weights add up to 1. Bone indices stay at 0 or 1, as there are only two bind
        // poses and two name hashes.
        weights[v].weight[0] = 0.5f;
        weights[v].weight[1] = 0.3f;
        weights[v].weight[2] = 0.2f;
        weights[v].boneIndex[1] = 1;
        weights[v].boneIndex[2] = v % 2;
    }
    mesh.SetBoneWeights(weights, 5);
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(0, 1, 0));
    mesh.SetBindposes(poses, 2);
    mesh.GetBoneNameHashes().push_back(11);
    mesh.GetBoneNameHashes().push_back(12);
    // The counts have to agree: one delta, for vertex 4, one frame with a vertexCount of 1, one
    // channel with a frameCount of 1 and one full weight.
    BlendShapeData shapes;
    BlendShapeVertex delta;
    delta.vertex = Vector3f(0, 0, 1);
    delta.index = 4;
    shapes.vertices.push_back(delta);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.name.AssignText("Lift", kMemVertexData);
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh.SwapBlendShapeData(shapes);
    mesh.RecalculateBounds();
}

template<bool kSwap> dynamic_array<uint8_t> WriteSeedMesh(Mesh& mesh, TransferInstructionFlags flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(flags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    mesh.Transfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}
} // namespace

void WriteMeshSeeds(MeshSeedEmitter emit)
{
    struct Variant
    {
        const char* name;
        bool skinned;
        uint8_t compression;
    };
    // The last variant holds the same mesh data as the second and differs only in the compression
    // setting.
    const Variant variants[] = {{"plain", false, 0}, {"skinned", true, 0}, {"compressed", true, 2}};
    for (const Variant& variant : variants)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        FillSeedMesh(*mesh, variant.skinned);
        mesh->SetMeshCompression(variant.compression);
        TypeTree tree;
        // The tree is built after the mesh is filled and its compression set, then flattened once
        // and shared by the variant's modes.
        BuildTypeTree(*mesh, tree);
        dynamic_array<uint8_t> flatTree(kMemTempAlloc);
        WriteTypeTree(tree, flatTree, 14, false);
        // Bit 0 swaps the data, bit 2 adds the tree and bit 3 writes with kCopyValuesOnly. Bits 1
        // and 4 change nothing here but the first byte, so modes 0, 2 and 16 carry equal data. In
        // mode 7 the data is swapped while the tree and its length stay in this machine's order.
        for (uint8_t mode : {0, 1, 2, 3, 6, 7, 8, 16})
        {
            const bool swap = (mode & 1) != 0;
            const TransferInstructionFlags flags = (mode & 8) ? kCopyValuesOnly : kNoTransferInstructionFlags;
            const dynamic_array<uint8_t> data =
                swap ? WriteSeedMesh<true>(*mesh, flags) : WriteSeedMesh<false>(*mesh, flags);
            std::vector<uint8_t> input(1, mode);
            if (mode & 4)
            {
                const uint32_t treeSize = uint32_t(flatTree.size());
                const uint8_t* sizeBytes = reinterpret_cast<const uint8_t*>(&treeSize);
                input.insert(input.end(), sizeBytes, sizeBytes + 4);
                input.insert(input.end(), flatTree.begin(), flatTree.end());
            }
            input.insert(input.end(), data.begin(), data.end());
            emit("MeshDataFuzzer", std::string(variant.name) + "-mode" + std::to_string(mode), input.data(),
                 input.size());
        }
        // The mesh is written again for every mode, so it can only be destroyed after the inner
        // loop.
        DestroySingleObject(mesh);
    }
}
