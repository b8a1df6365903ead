#pragma once
// Collision meshes: cooking turns a description of points (and triangles) into the kit's cooked
// bytes; the physics object makes triangle meshes and convex meshes from such bytes. Meshes are
// shared by the shapes that use them through a reference count: release drops the creator's
// reference, each shape holds one of its own.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitTypes.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace PhysicsKit
{
class Foundation;

// Where cooking writes and mesh creation reads; both give the number of bytes moved.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

class InputStream
{
public:
    virtual ~InputStream() = default;
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

// count items of stride bytes each at data.
struct BoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
};

enum ConvexFlag : uint32_t
{
    kConvexComputeConvex = 4,
};

struct TriangleMeshDesc
{
    BoundedData points;    // Vec3 positions
    BoundedData triangles; // three indices each, 16 or 32 bits (kMesh16BitIndices)
    uint32_t flags = 0;
};

struct ConvexMeshDesc
{
    BoundedData points;
    uint32_t flags = 0;
    uint32_t vertexLimit = 256; // the hull keeps at most this many vertices (4 to 256)
};

struct CookingParams
{
    float convexEdgeThreshold = 0.001f;
    int32_t targetPlatform = 0; // 0 this machine; 1 another (the bytes are the same here)
};

// The most triangles and points cooking accepts; larger meshes are refused as invalid.
constexpr uint32_t kMaxCookedTriangles = 500000;
constexpr uint32_t kMaxCookedPoints = 1500000;
// The largest coordinate a mesh point may have: beyond it the library's bounds arithmetic breaks.
constexpr float kMaxCookedCoordinate = 1.0e7f;
bool IsCookablePoint(const Vec3& point);

class Cooking
{
public:
    // Refuses (reports, false) points that are not finite or beyond kMaxCookedCoordinate, indices
    // past the point count and
    // meshes above the limits; drops triangles of no area (reported as a debug warning).
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const;
    // The hull of the points, cut down to the vertex limit; false (reported) for points that
    // are not finite, no points, or more than the limit allows.
    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const;
    const CookingParams& getParams() const { return m_Params; }
    void setParams(const CookingParams& params) { m_Params = params; }
    void release();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    explicit Cooking(const CookingParams& params) : m_Params(params) {}
    CookingParams m_Params;
};

// Null (reported) for a wrong version.
Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);

class TriangleMesh
{
public:
    uint32_t getNbVertices() const { return static_cast<uint32_t>(m_Vertices.size()); }
    const Vec3* getVertices() const { return m_Vertices.data(); }
    uint32_t getNbTriangles() const { return static_cast<uint32_t>(m_Triangles.size() / 3); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }
    // For each triangle, the index of the triangle of the description it came from.
    const uint32_t* getTrianglesRemap() const { return m_Remap.data(); }
    void acquireReference() { ++m_References; }
    void release();

    // Internal to the kit.
    btBvhTriangleMeshShape* getLibraryShape() const { return m_LibraryShape; }
    static TriangleMesh* Read(InputStream& stream);

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    TriangleMesh() = default;
    ~TriangleMesh();
    KitArray<Vec3> m_Vertices;
    KitArray<uint32_t> m_Triangles;
    KitArray<uint32_t> m_Remap;
    btTriangleIndexVertexArray* m_Arrays = nullptr;
    btBvhTriangleMeshShape* m_LibraryShape = nullptr;
    uint32_t m_References = 1;
};

class ConvexMesh
{
public:
    uint32_t getNbVertices() const { return static_cast<uint32_t>(m_Vertices.size()); }
    const Vec3* getVertices() const { return m_Vertices.data(); }
    void acquireReference() { ++m_References; }
    void release();

    static ConvexMesh* Read(InputStream& stream);

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    ConvexMesh() = default;
    KitArray<Vec3> m_Vertices;
    uint32_t m_References = 1;
};
} // namespace PhysicsKit
