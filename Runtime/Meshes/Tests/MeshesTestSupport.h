#pragma once
// Helpers of the mesh tests: the object model brought up once with the real mesh, sprite and
// texture classes, meshes that destroy themselves, small meshes built through the editing
// operations, and a mesh's bytes written and read back by each transfer kind.
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Support/LogCapture.h"

namespace MeshesTests
{
using KavriTestSupport::LogCapture;

inline void EnsureMeshClassRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterTextureClasses();
        RegisterMeshesCoreClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// A mesh produced for a test and destroyed with the holder.
class ScopedMesh
{
public:
    ScopedMesh()
    {
        EnsureMeshClassRegistered();
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    }
    ~ScopedMesh() { DestroySingleObject(m_Mesh); }
    ScopedMesh(const ScopedMesh&) = delete;
    ScopedMesh& operator=(const ScopedMesh&) = delete;

    Mesh* operator->() const { return m_Mesh; }
    Mesh& operator*() const { return *m_Mesh; }

private:
    Mesh* m_Mesh;
};

// Positions, then the given triangles as sub-mesh 0.
inline void FillMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
{
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetIndices(triangles.data(), triangles.size(), 0, kPrimitiveTriangles);
}

// A unit quad in the x-y plane: four vertices, two triangles.
inline void FillQuad(Mesh& mesh, float x = 0.0f)
{
    FillMesh(mesh, {Vector3f(x, 0, 0), Vector3f(x + 1, 0, 0), Vector3f(x + 1, 1, 0), Vector3f(x, 1, 0)},
             {0, 1, 2, 0, 2, 3});
}

template<bool kSwap>
dynamic_array<uint8_t> WriteMesh(Mesh& mesh, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(flags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    mesh.Transfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Returns the read position at the end.
template<bool kSwap>
size_t ReadMesh(Mesh& mesh, const dynamic_array<uint8_t>& bytes,
                TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(flags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    mesh.VirtualRedirectTransfer(transfer);
    return reader.EndReading();
}

// Reads through a stored type tree (kConvertEndianess for bytes of the other order).
inline void ReadMeshThroughTree(Mesh& mesh, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                                TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), flags, kMemTempAlloc).BeginReading(&reader, 0, bytes.size());
    mesh.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().EndReading();
}
} // namespace MeshesTests
