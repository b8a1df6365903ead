#pragma once
// Collision meshes from engine meshes: the positions and triangles of a Mesh (strips turned into
// triangles, duplicate positions welded), described to the kit's cooking object, cooked into
// bytes or straight into a kit triangle mesh or convex mesh.
#include <cstdint>
#include "External/PhysicsKit/KitMesh.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Mesh;

// Cooking flag: the triangles' normals are flipped (a transform that mirrors).
constexpr int kCookingFlipNormals = 4;

// An in-memory stream: cooking writes into it, mesh creation reads from it. Made empty it owns a
// buffer that grows by 4096 bytes (or twice the length written, when that is larger) whenever a
// write would reach its capacity; made over a caller's bytes it only serves them.
class MemoryKitStream : public PhysicsKit::OutputStream, public PhysicsKit::InputStream
{
public:
    explicit MemoryKitStream(uint32_t capacity);
    MemoryKitStream(const void* bytes, uint32_t size);
    ~MemoryKitStream() override;
    MemoryKitStream(const MemoryKitStream&) = delete;
    MemoryKitStream& operator=(const MemoryKitStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetWriteSize() const { return m_WriteSize; }
    void Rewind() { m_ReadPosition = 0; }

private:
    uint8_t* m_Buffer;
    uint32_t m_Capacity;
    uint32_t m_WriteSize = 0;
    uint32_t m_ReadPosition = 0;
    bool m_Owned;
};

// Positions, 16-bit triangle indices and the weld remap of a mesh; false (logged where the mesh
// is at fault) for a mesh without vertices, unreadable data, a sub-mesh without indices or
// indexing past the vertices, and topologies other than triangles and strips.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                          dynamic_array<uint16_t>& remap);
// Extracts, moves the positions by the transform's 3x3 part when flags is not 0, and cooks.
bool CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int flags, MemoryKitStream& stream);
// A kit mesh (PhysicsKit::ConvexMesh or PhysicsKit::TriangleMesh after convex) or null.
void* CreateKitMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int flags);
// The cooked bytes of the mesh (empty when cooking fails).
void CookMeshToBytes(const Mesh& mesh, bool convex, bool otherPlatform, dynamic_array<uint8_t>& out);
void* CreateKitMeshFromBytes(bool convex, const void* bytes, uint32_t size);

// How many dimensions the points span: 0 (none, or all at one point), 1 (a line), 2 (a plane) or 3
// (a volume), each measured against a millionth of the points' extent.
int PointSpanDimension(const Vector3f* points, size_t count);

// The kit's cooking object, made on first use; released with the kit.
PhysicsKit::Cooking* GetPhysicsCooking();
void ReleasePhysicsCooking();
