/*
 * Turns an engine mesh into cooked collision data and then into kit mesh objects.
 * ExtractCollisionData gathers positions and triangles, CookMesh describes them to the kit and
 * writes the result into a MemoryKitStream, and CreateKitMeshFromStream reads such bytes back to
 * make the object. CreateKitMesh runs the whole path at once, while CookMeshToBytes and
 * CreateKitMeshFromBytes split it so that the bytes can be kept in between. Cooking goes through
 * the one object in s_Cooking, so a change to its parameters affects later callers too.
 */
#include "Runtime/Physics/MeshCooking.h"
#include <cmath>
#include <cstring>
#include <unordered_map>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
PhysicsKit::Cooking* s_Cooking = nullptr;

struct WeldKey
{
    // Holds the raw bits of three floats, so 0.0 and -0.0 stay apart, while a NaN matches a NaN of
    // the same bits, which a float comparison would deny.
    uint32_t bits[3];
    bool operator==(const WeldKey& other) const { return std::memcmp(bits, other.bits, sizeof(bits)) == 0; }
};

struct WeldKeyHash
{
    size_t operator()(const WeldKey& key) const
    {
        return (size_t(key.bits[0]) * 73856093u) ^ (size_t(key.bits[1]) * 19349663u) ^
               (size_t(key.bits[2]) * 83492791u);
    }
};

// Positions that are equal bit for bit become one; the indices follow and remap gives, for each
// original vertex, its welded one.
void WeldCollisionPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                            dynamic_array<uint16_t>& remap)
{
    // Compacts in place: kept never runs ahead of i, so no unread position is overwritten. For
    // positions A, B, A, C the result is A, B, C with remap 0, 1, 0, 2, and a triangle index 3
    // becomes 2. The indices must already be below the original vertex count, since remap is read
    // without a check.
    std::unordered_map<WeldKey, uint16_t, WeldKeyHash> seen;
    seen.reserve(positions.size());
    remap.resize_uninitialized(positions.size());
    size_t kept = 0;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        WeldKey key;
        std::memcpy(key.bits, &positions[i], sizeof(key.bits));
        auto inserted = seen.emplace(key, static_cast<uint16_t>(kept));
        if (inserted.second)
            positions[kept++] = positions[i];
        remap[i] = inserted.first->second;
    }
    positions.resize_uninitialized(kept);
    for (uint16_t& index : indices)
        index = remap[index];
}

uint8_t* NewStreamBuffer(uint32_t size)
{
    // At least one byte is asked for, so a stream made with capacity 0 still owns a buffer it can
    // free.
    return static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED(kMemFile, size != 0 ? size : 1, 16));
}
} // namespace

MemoryKitStream::MemoryKitStream(uint32_t capacity)
    : m_Buffer(NewStreamBuffer(capacity)), m_Capacity(capacity), m_Owned(true)
{
}

MemoryKitStream::MemoryKitStream(const void* bytes, uint32_t size)
    : m_Buffer(static_cast<uint8_t*>(const_cast<void*>(bytes))), m_Capacity(size), m_Owned(false)
{
}

MemoryKitStream::~MemoryKitStream()
{
    if (m_Owned)
        KAVRI_FREE(kMemFile, m_Buffer);
}

uint32_t MemoryKitStream::write(const void* source, uint32_t count)
{
    // A stream over a caller's bytes has had their const cast away; refusing the write here is
    // what keeps those bytes unchanged.
    if (!m_Owned)
        return 0;
    // The sums are taken in 64 bits so that they cannot wrap. From capacity 0, a write of 10 bytes
    // grows the buffer to 4096 and a write of 5000 grows it to 10000. A size past 32 bits returns
    // 0 and leaves the old contents in place.
    if (uint64_t(m_WriteSize) + count >= m_Capacity)
    {
        uint64_t grown = uint64_t(m_Capacity) + (count > 4096 ? uint64_t(count) * 2 : 4096);
        if (grown > 0xFFFFFFFFu)
            return 0;
        uint8_t* buffer = NewStreamBuffer(static_cast<uint32_t>(grown));
        std::memcpy(buffer, m_Buffer, m_WriteSize);
        KAVRI_FREE(kMemFile, m_Buffer);
        m_Buffer = buffer;
        m_Capacity = static_cast<uint32_t>(grown);
    }
    std::memcpy(m_Buffer + m_WriteSize, source, count);
    m_WriteSize += count;
    return count;
}

uint32_t MemoryKitStream::read(void* destination, uint32_t count)
{
    // The bound is the capacity, not the number of bytes written. A request past the end is cut
    // short and the smaller count returned, down to 0 at the end.
    uint32_t available = m_Capacity - m_ReadPosition;
    uint32_t n = count < available ? count : available;
    std::memcpy(destination, m_Buffer + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}

bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                          dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          mesh.GetInstanceID());
        return false;
    }
    positions.resize_uninitialized(vertexCount);
    mesh.ExtractVertexArray(positions.data());
    indices.clear();
    const dynamic_array<uint8_t>& buffer = mesh.GetIndexBuffer();
    for (size_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMeshFast(s);
        // The byte range is summed in 64 bits so that large values cannot wrap past the test. One
        // bad sub-mesh fails the whole mesh.
        if (subMesh.indexCount == 0 || uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 > buffer.size())
        {
            ErrorString(Format("Failed getting triangles. Submesh %u has no indices.", static_cast<unsigned>(s)));
            return false;
        }
        dynamic_array<uint16_t> subIndices(subMesh.indexCount, kMemTempAlloc);
        std::memcpy(subIndices.data(), buffer.data() + subMesh.firstByte, size_t(subMesh.indexCount) * 2);
        // A trailing partial triangle is dropped: of 8 indices the first 6 are used.
        if (subMesh.topology == kPrimitiveTriangles)
            indices.insert(indices.end(), subIndices.begin(), subIndices.end() - subIndices.size() % 3);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            Destripify(subIndices.data(), subIndices.size(), indices);
        else
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
    }
    // This has to come before the weld, which uses each index to look into remap.
    for (uint16_t index : indices)
        if (index >= vertexCount)
        {
            ErrorStringObject(Format("Failed to extract collision data: index %u is past the %u vertices.",
                                     static_cast<unsigned>(index), vertexCount),
                              mesh.GetInstanceID());
            return false;
        }
    WeldCollisionPositions(positions, indices, remap);
    return true;
}

bool CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int flags, MemoryKitStream& stream)
{
    PhysicsKit::Cooking* cooking = GetPhysicsCooking();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    if (cooking == nullptr || !ExtractCollisionData(mesh, positions, indices, remap))
        return false;
    for (Vector3f& position : positions)
    {
        // One such vertex rejects the whole mesh, even when no triangle uses it.
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        {
            WarningStringObject("Collision mesh cooking: a vertex is not a finite number; the mesh has no collider.",
                                mesh.GetInstanceID());
            return false;
        }
        if (flags != 0)
            position = transform.MultiplyVector3(position);
    }
    if (convex)
    {
        PhysicsKit::ConvexMeshDesc desc;
        // Only the points are handed over; the kit computes the hull from them, so the triangle
        // indices play no part in convex cooking.
        desc.points = {static_cast<uint32_t>(positions.size()), sizeof(Vector3f), positions.data()};
        desc.flags = PhysicsKit::kConvexComputeConvex;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    PhysicsKit::TriangleMeshDesc desc;
    desc.points = {static_cast<uint32_t>(positions.size()), sizeof(Vector3f), positions.data()};
    desc.triangles = {static_cast<uint32_t>(indices.size() / 3), 3 * sizeof(uint16_t), indices.data()};
    desc.flags =
        PhysicsKit::kMesh16BitIndices | ((flags & kCookingFlipNormals) != 0 ? PhysicsKit::kMeshFlipNormals : 0u);
    return cooking->cookTriangleMesh(desc, stream);
}

int PointSpanDimension(const Vector3f* points, size_t count)
{
    if (count == 0)
        return 0;
    // Finds the farthest point from the first one, then the farthest from the line through both,
    // then the farthest from the plane of all three, and stops at the first distance within
    // tolerance. For (0, 0, 0), (10, 0, 0) and (0, 0, 5) the extent is 10, the tolerance 1e-5, the
    // width 5 and the distance from the plane 0, so the result is 2.
    const Vector3f origin = points[0];
    // The point farthest from `origin` along `measure`, and its distance.
    auto farthest = [&](auto measure, Vector3f& found) {
        float best = 0.0f;
        for (size_t i = 0; i < count; ++i)
            if (const float distance = measure(points[i] - origin); distance > best)
            {
                best = distance;
                found = points[i];
            }
        return best;
    };
    Vector3f far = origin;
    const float extent = farthest([](const Vector3f& d) { return Magnitude(d); }, far);
    const float tolerance = extent * 1e-6f;
    if (!(extent > 0.0f))
        return 0;
    const Vector3f direction = (far - origin) / extent;
    Vector3f side = origin;
    const float width = farthest([&](const Vector3f& d) { return Magnitude(d - direction * Dot(d, direction)); }, side);
    if (width <= tolerance)
        return 1;
    // The width is above the tolerance here, so the two vectors are not parallel and their cross
    // product has a direction.
    const Vector3f normal = Normalize(Cross(direction, side - origin));
    Vector3f off = origin;
    return farthest([&](const Vector3f& d) { return std::fabs(Dot(d, normal)); }, off) <= tolerance ? 2 : 3;
}

namespace
{
void* CreateKitMeshFromStream(bool convex, MemoryKitStream& stream)
{
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}
} // namespace

void* CreateKitMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int flags)
{
    MemoryKitStream stream(0);
    if (!CookMesh(mesh, convex, transform, flags, stream))
        return nullptr;
    // The writing stream usually has spare capacity, which its own read would serve as data. This
    // second stream ends at the last byte written; it borrows the buffer, so the first must
    // outlive it.
    MemoryKitStream written(stream.GetBuffer(), stream.GetWriteSize());
    return CreateKitMeshFromStream(convex, written);
}

void CookMeshToBytes(const Mesh& mesh, bool convex, bool otherPlatform, dynamic_array<uint8_t>& out)
{
    out.clear();
    PhysicsKit::Cooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return;
    // CookMesh fetches the same shared cooking object, so the target set here reaches it. The
    // saved parameters are put back whether or not cooking succeeds, or later meshes would be
    // cooked for the wrong platform.
    const PhysicsKit::CookingParams saved = cooking->getParams();
    PhysicsKit::CookingParams params = saved;
    params.targetPlatform = otherPlatform ? 1 : 0;
    cooking->setParams(params);
    MemoryKitStream stream(0);
    if (CookMesh(mesh, convex, Matrix4x4f::identity, 0, stream))
        out.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetWriteSize());
    cooking->setParams(saved);
}

void* CreateKitMeshFromBytes(bool convex, const void* bytes, uint32_t size)
{
    MemoryKitStream stream(bytes, size);
    return CreateKitMeshFromStream(convex, stream);
}

PhysicsKit::Cooking* GetPhysicsCooking()
{
    // Without a foundation this returns null and tries again on the next call.
    if (s_Cooking == nullptr && PhysicsKit::GetFoundation() != nullptr)
        s_Cooking = PhysicsKit::CreateCooking(PhysicsKit::kKitVersion, *PhysicsKit::GetFoundation(),
                                              PhysicsKit::CookingParams());
    return s_Cooking;
}

void ReleasePhysicsCooking()
{
    if (s_Cooking != nullptr)
        s_Cooking->release();
    // Cleared so that a later GetPhysicsCooking makes a new object instead of returning the
    // released one.
    s_Cooking = nullptr;
}
