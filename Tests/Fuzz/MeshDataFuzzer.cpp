// One input is a stored mesh: the first byte chooses the reader (streamed or through a type
// tree, either byte order) and whether a type tree of its own comes first (a 32-bit length and
// the flat form), the rest is the mesh's data, raw or compressed. Whatever reads is then used
// the way the engine uses a loaded mesh: its triangles, bounds, normals, bone boxes and
// compressed form are computed, it is written back and read again, and awoken.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum MeshFuzzMode : uint8_t
{
    kMeshFuzzSwapped = 1,      // the data has the other byte order
    kMeshFuzzTypeTree = 2,     // read through a type tree (the mesh's own unless the next bit is set)
    kMeshFuzzStoredTree = 4,   // the type tree comes with the input
    kMeshFuzzCopyValues = 8,   // an in-memory copy: raw data even when compressed
    kMeshFuzzCompressBack = 16 // write back compressed
};

dynamic_array<uint8_t> WriteBack(Mesh& mesh, TransferInstructionFlags flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(flags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    mesh.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// What the engine does with a loaded mesh, each step reading only what the mesh holds.
void UseLoadedMesh(Mesh& mesh)
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        mesh.GetIndices(triangles, i);
    mesh.CalculateTriangleCount();
    mesh.RecalculateBounds();
    mesh.GetCachedBonesBounds();
    mesh.GetSkinInfluence(2);
    mesh.GetSkinInfluence(1);
    dynamic_array<uint16_t> uploaded(kMemTempAlloc);
    uploaded.resize_uninitialized(mesh.GetIndexBuffer().size() / 2);
    if (!uploaded.empty())
        std::memcpy(uploaded.data(), mesh.GetIndexBuffer().data(), uploaded.size() * 2);
    AppendTriangleCopies(mesh.GetSubMeshesInternal(), uploaded);
    CompressedMesh compressed;
    compressed.Compress(mesh, 3);
    Mesh* decompressed = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    compressed.Decompress(*decompressed);
    DestroySingleObject(decompressed);
    mesh.RecalculateNormals();
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    TypeTree tree;
    if ((mode & kMeshFuzzTypeTree) && (mode & kMeshFuzzStoredTree))
    {
        uint32_t treeSize;
        if (size < 4)
            return 0;
        std::memcpy(&treeSize, data, 4);
        data += 4;
        size -= 4;
        const uint8_t* position = data;
        if (treeSize > size || !ReadTypeTree(tree, position, data + treeSize, 14, false))
            return 0;
        data += treeSize;
        size -= treeSize;
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    TransferInstructionFlags flags = (mode & kMeshFuzzCopyValues) ? kCopyValuesOnly : kNoTransferInstructionFlags;
    const bool swapped = (mode & kMeshFuzzSwapped) != 0;
    if (mode & kMeshFuzzTypeTree)
        KavriFuzz::ReadObjectThroughTree(*mesh, bytes, swapped, (mode & kMeshFuzzStoredTree) ? &tree : nullptr, flags);
    else
        KavriFuzz::ReadObjectStreamed(*mesh, bytes, swapped, flags);

    UseLoadedMesh(*mesh);
    if (mode & kMeshFuzzCompressBack)
        mesh->SetMeshCompression(2);
    const dynamic_array<uint8_t> written = WriteBack(*mesh, kNoTransferInstructionFlags);
    Mesh* again = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    KavriFuzz::ReadObjectStreamed(*again, written, false);
    again->AwakeFromLoad(kDidLoadFromDisk);
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    DestroySingleObject(again);
    DestroySingleObject(mesh);
    return 0;
}

KAVRI_FUZZ_TARGET(MeshDataFuzzer, InitializeTarget, TestOneInput);
