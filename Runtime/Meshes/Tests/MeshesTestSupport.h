#pragma once
// Helpers of the mesh tests: the object model brought up once with the real mesh, sprite and
// texture classes, meshes that destroy themselves, small meshes built through the editing
// operations, and a mesh's bytes written and read back by each transfer kind (also with cooked
// collision meshes in its stored form).
#include <cstring>
#include <initializer_list>
#include <vector>
#include <gtest/gtest.h>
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

// The mesh's stored form with cooked bytes in its two baked collision fields (the writer leaves
// them empty: the stream ends with their two zero counts).
inline dynamic_array<uint8_t> WithBakedCollision(Mesh& mesh, const dynamic_array<uint8_t>& convex,
                                                 const dynamic_array<uint8_t>& triangles)
{
    dynamic_array<uint8_t> bytes = MeshesTests::WriteMesh<false>(mesh);
    const uint8_t emptyFields[8] = {};
    EXPECT_EQ(0, memcmp(bytes.data() + bytes.size() - 8, emptyFields, 8));
    bytes.resize_uninitialized(bytes.size() - 8);
    for (const dynamic_array<uint8_t>* field : {&convex, &triangles})
    {
        const uint32_t count = uint32_t(field->size());
        const uint8_t* countBytes = reinterpret_cast<const uint8_t*>(&count);
        bytes.insert(bytes.end(), countBytes, countBytes + 4);
        bytes.insert(bytes.end(), field->begin(), field->end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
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
