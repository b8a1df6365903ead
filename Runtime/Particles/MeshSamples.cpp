/*
 * Turns a mesh into a table of vertices and area-sorted triangles, from which random surface
 * points can be drawn. Build must succeed before Sample is called: the mesh overload gathers the
 * first sub-mesh as a triangle list and passes it to the array overload, which checks and stores
 * it. Sample then picks a vertex directly, or picks a triangle by area and blends its three
 * corners. Sampling only reads the table, so the generator passed in is the only state that
 * advances.
 */
#include "Runtime/Particles/MeshSamples.h"
#include <algorithm>
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Particles/ShapeRandom.h"

namespace Particles
{
namespace
{
// The cross product's length is the area of the parallelogram on the two edges, twice that of the
// triangle.
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(c - a, b - a)) * 0.5f;
}

uint8_t BlendChannel(float w0, float w1, float w2, uint8_t c0, uint8_t c1, uint8_t c2)
{
    const float value = w0 * (c0 / 255.0f) + w1 * (c1 / 255.0f) + w2 * (c2 / 255.0f);
    // Clamping keeps rounding in the weights from overflowing the byte, and adding 0.5 rounds to
    // nearest: equal halves of 255 and 0 give 127.5, stored as 128.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

void MeshSamples::Clear()
{
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
}

// Every index is checked before anything is stored, so a failed build leaves the table empty.
// Trailing indices that form no whole triangle are ignored: 8 indices make 2 triangles. Normals
// and colors may be null, which gives zero normals and white.
bool MeshSamples::Build(const Vector3f* positions, const Vector3f* normals, const ColorRGBA32* colors,
                        size_t vertexCount, const uint32_t* triangles, size_t indexCount)
{
    Clear();
    const size_t triangleCount = indexCount / 3;
    for (size_t i = 0; i < triangleCount * 3; ++i)
        if (triangles[i] >= vertexCount)
            return false;
    m_Triangles.resize_uninitialized(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        MeshTriangleSample& sample = m_Triangles[t];
        std::copy(triangles + t * 3, triangles + t * 3 + 3, sample.indices);
        sample.area =
            TriangleArea(positions[sample.indices[0]], positions[sample.indices[1]], positions[sample.indices[2]]);
        m_TotalArea += sample.area;
    }
    // Largest first lets the search in ChooseTriangle end early. The vertices keep their order
    // because the triangles refer to them by index.
    std::sort(m_Triangles.begin(), m_Triangles.end(),
              [](const MeshTriangleSample& a, const MeshTriangleSample& b) { return a.area > b.area; });
    m_Vertices.resize_uninitialized(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v)
        m_Vertices[v] = {positions[v], normals != nullptr ? normals[v] : Vector3f::zero,
                         colors != nullptr ? colors[v] : ColorRGBA32(255, 255, 255, 255)};
    return true;
}

bool MeshSamples::Build(const Mesh& mesh)
{
    Clear();
    const size_t vertexCount = mesh.GetVertexCount();
    if (mesh.GetSubMeshCount() == 0 || vertexCount == 0 || !mesh.HasChannel(kShaderChannelVertex))
        return false;
    dynamic_array<Vector3f> positions(vertexCount, kMemTempAlloc);
    mesh.ExtractVertexArray(positions.data());
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    if (mesh.HasChannel(kShaderChannelNormal))
    {
        normals.resize_uninitialized(vertexCount);
        mesh.ExtractNormalArray(normals.data());
    }
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    if (mesh.HasChannel(kShaderChannelColor))
    {
        colors.resize_uninitialized(vertexCount);
        mesh.ExtractColorArray(colors.data());
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, 0);
    const int32_t topology = mesh.GetSubMesh(0).topology;
    if (topology == kPrimitiveTriangleStrip)
    {
        dynamic_array<uint32_t> list(kMemTempAlloc);
        // The array overload expects three indices per triangle, so a strip is expanded into a
        // list first.
        Destripify(indices.data(), indices.size(), list);
        indices.swap(list);
    }
    else if (topology != kPrimitiveTriangles)
        return false;
    // vertexCount is not zero here, so an empty array can only mean that the mesh lacks that
    // channel.
    return Build(positions.data(), normals.empty() ? nullptr : normals.data(), colors.empty() ? nullptr : colors.data(),
                 vertexCount, indices.data(), indices.size());
}

// Picks a triangle with a chance proportional to its area by walking the running sum. With areas
// 6, 3 and 1 a draw of 7 passes the first (6) and stops at the second (9). At least one triangle
// is required.
const MeshTriangleSample& MeshSamples::ChooseTriangle(Rand& random) const
{
    const float x = Rand::RangeFloat(random, 0.0f, m_TotalArea);
    float sum = 0.0f;
    for (const MeshTriangleSample& triangle : m_Triangles)
    {
        sum += triangle.area;
        if (x <= sum)
            return triangle;
    }
    // The total was added up before sorting, so rounding can leave it slightly above the sum
    // reached here; the largest triangle then takes the draw.
    return m_Triangles[0];
}

// Vertex placement gives each vertex the same chance whatever the area around it, and needs a
// table that is not empty. The other modes weight by area.
MeshVertexSample MeshSamples::Sample(Rand& random, int32_t placementMode) const
{
    if (placementMode == kPlacementVertex)
        return m_Vertices[static_cast<size_t>(RangedRandomInt(random, 0, static_cast<int>(m_Vertices.size())))];
    const MeshTriangleSample& triangle = ChooseTriangle(random);
    Vector3f w = RandomBarycentric(random);
    if (placementMode == kPlacementEdge)
    {
        // The weight of one vertex is shared between the other two: a point on the opposite edge.
        switch (RangedRandomInt(random, 0, 3))
        {
            // Halving the dropped weight keeps the sum unchanged: (0.2, 0.3, 0.5) becomes (0, 0.4,
            // 0.6).
            case 0: w = Vector3f(0.0f, w.y + w.x / 2, w.z + w.x / 2); break;
            case 1: w = Vector3f(w.x + w.y / 2, 0.0f, w.z + w.y / 2); break;
            default: w = Vector3f(w.x + w.z / 2, w.y + w.z / 2, 0.0f); break;
        }
    }
    const MeshVertexSample& a = m_Vertices[triangle.indices[0]];
    const MeshVertexSample& b = m_Vertices[triangle.indices[1]];
    const MeshVertexSample& c = m_Vertices[triangle.indices[2]];
    MeshVertexSample sample;
    sample.position = a.position * w.x + b.position * w.y + c.position * w.z;
    // The blend is not made unit length again, so corners with differing normals give a shorter
    // one.
    sample.normal = a.normal * w.x + b.normal * w.y + c.normal * w.z;
    sample.color = ColorRGBA32(BlendChannel(w.x, w.y, w.z, a.color.r, b.color.r, c.color.r),
                               BlendChannel(w.x, w.y, w.z, a.color.g, b.color.g, c.color.g),
                               BlendChannel(w.x, w.y, w.z, a.color.b, b.color.b, c.color.b),
                               BlendChannel(w.x, w.y, w.z, a.color.a, b.color.a, c.color.a));
    return sample;
}
} // namespace Particles
