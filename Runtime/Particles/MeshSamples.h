#pragma once
// MeshSamples: the shape module's compact copy of a mesh for emission: one sample per vertex
// (position, normal, colour) and the triangles by area, largest first, so that choosing a
// triangle by area is one draw and a walk that usually stops early. Built once per mesh change,
// on the main thread; emission only reads it.
//
// Invariant: every triangle's indices name vertices of the cache. A mesh whose indices reach past
// its vertices is refused (the cache stays empty and the particles keep their start positions).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Mesh;
class Rand;

namespace Particles
{
struct MeshVertexSample
{
    Vector3f position;
    Vector3f normal;   // zero without normals
    ColorRGBA32 color; // opaque white without colours
};

struct MeshTriangleSample
{
    float area;
    uint32_t indices[3];
};

enum MeshPlacementMode : int32_t
{
    kPlacementVertex = 0,
    kPlacementEdge = 1,
    kPlacementTriangle = 2,
};

class MeshSamples
{
public:
    // From vertex arrays (normals and colours may be null) and a triangle list. False, leaving
    // the cache empty, when an index reaches past the vertices.
    bool Build(const Vector3f* positions, const Vector3f* normals, const ColorRGBA32* colors, size_t vertexCount,
               const uint32_t* triangles, size_t indexCount);
    // From sub-mesh 0 of the mesh: a triangle list or a strip; false and empty for any other
    // topology, a mesh without float positions, or indices past the vertices.
    bool Build(const Mesh& mesh);
    void Clear();

    bool IsEmpty() const { return m_Vertices.empty() || m_Triangles.empty(); }
    size_t GetVertexCount() const { return m_Vertices.size(); }
    size_t GetTriangleCount() const { return m_Triangles.size(); }
    float GetTotalArea() const { return m_TotalArea; }

    // A point of the mesh by the placement mode: its position, normal and colour.
    MeshVertexSample Sample(Rand& random, int32_t placementMode) const;

private:
    const MeshTriangleSample& ChooseTriangle(Rand& random) const;

    dynamic_array<MeshVertexSample> m_Vertices;
    dynamic_array<MeshTriangleSample> m_Triangles;
    float m_TotalArea = 0.0f;
};
} // namespace Particles
