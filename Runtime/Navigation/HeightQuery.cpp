/*
 * Finds the highest surface just below a raised point, taking height meshes and terrains
 * separately and then choosing between them. SampleHeight raises the point by m_Raise and passes
 * it to HeightMeshHeight and TerrainHeight, which both walk m_Entries. The mesh path goes from
 * boxes to triangles, and each triangle is clipped to the sampling square to get its top. One
 * SampleWindow is shared by the whole mesh search, so a height found early narrows what later
 * meshes must test.
 */
#include "Runtime/Navigation/HeightQuery.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Navigation/NavMeshData.h"

namespace
{
constexpr float kMinHalfSize = 0.001f;

// The sampling square around p and the vertical window from lowest to p.y.
struct SampleWindow
{
    float minX, maxX, minZ, maxZ;
    // top stays at the query height while lowest climbs to the best height found so far. The
    // window therefore shrinks during the search, and Overlaps rejects boxes that end below a
    // surface already found.
    float lowest, top;

    bool Overlaps(const Vector3f& boxMin, const Vector3f& boxMax) const
    {
        return boxMin.x <= maxX && boxMax.x >= minX && boxMin.z <= maxZ && boxMax.z >= minZ && boxMin.y <= top &&
               boxMax.y >= lowest;
    }
};

// Tries every triangle first .. first + count - 1 of the mesh, skipping those whose indices do not
// name vertices.
void SampleTriangles(const HeightMeshData& mesh, int64_t first, int64_t count, const Vector3f& p, float halfSize,
                     SampleWindow& window)
{
    const int64_t triangles = int64_t(mesh.m_Indices.size() / 3);
    // The sum is done in 64 bits and a negative count becomes zero, so a bad range gives an empty
    // loop instead of an overflow. With 10 triangles, first 8 and count 5, end is 10 and triangles
    // 8 and 9 are tried.
    const int64_t end = std::min(triangles, first + std::max<int64_t>(count, 0));
    const int64_t vertexCount = int64_t(mesh.m_Vertices.size());
    for (int64_t t = std::max<int64_t>(first, 0); t < end; ++t)
    {
        const int32_t* index = &mesh.m_Indices[size_t(t * 3)];
        if (index[0] < 0 || index[1] < 0 || index[2] < 0 || index[0] >= vertexCount || index[1] >= vertexCount ||
            index[2] >= vertexCount)
            continue;
        float height;
        // Both comparisons are strict: a surface exactly at p.y does not count, and a height equal
        // to the current best changes nothing. The call must come first because height is unset
        // when it returns false.
        if (TriangleTopInSquare(mesh.m_Vertices[size_t(index[0])], mesh.m_Vertices[size_t(index[1])],
                                mesh.m_Vertices[size_t(index[2])], p, halfSize, height) &&
            window.lowest < height && height < p.y)
            window.lowest = height;
    }
}

void SampleMesh(const HeightMeshData& mesh, const Vector3f& p, float halfSize, SampleWindow& window)
{
    if (!window.Overlaps(mesh.m_Bounds.m_Center - mesh.m_Bounds.m_Extent,
                         mesh.m_Bounds.m_Center + mesh.m_Bounds.m_Extent))
        return;
    // A mesh without a tree is searched in full; the result is the same, only without the box
    // tests.
    if (mesh.m_Nodes.empty())
    {
        SampleTriangles(mesh, 0, int64_t(mesh.m_Indices.size() / 3), p, halfSize, window);
        return;
    }
    const size_t nodeCount = mesh.m_Nodes.size();
    size_t i = 0;
    // Walks the tree in array order without a stack. An inner node that overlaps steps to the next
    // node, its first child; one that does not jumps over its subtree. For example, node 4 with i
    // = -6 continues at node 10.
    while (i < nodeCount)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[i];
        const bool leaf = node.i >= 0;
        const bool overlap = window.Overlaps(node.min, node.max);
        if (leaf && overlap)
            SampleTriangles(mesh, node.i, node.n, p, halfSize, window);
        // A leaf moves on by one whether or not it overlaps, because its i is a triangle index and
        // not an escape. An inner node's i is below zero, so the jump is at least one and the loop
        // ends.
        if (overlap || leaf)
            ++i;
        else
            i += size_t(-int64_t(node.i)); // an escape past the nodes ends the walk
    }
}
} // namespace

void HeightQuery::Init(float raise, float halfSize)
{
    m_Raise = raise;
    m_HalfSize = halfSize < kMinHalfSize ? kMinHalfSize : halfSize;
}

void HeightQuery::SetData(int32_t surfaceId, const std::vector<HeightMeshData>* heightMeshes,
                          const std::vector<HeightmapData>* heightmaps)
{
    const bool meshes = heightMeshes != nullptr && !heightMeshes->empty();
    const bool terrains = heightmaps != nullptr && !heightmaps->empty();
    // The entry keeps pointers, not copies, and an empty array is stored as null so that the
    // height loops can skip it. When both arrays are empty, an entry already registered for this
    // id stays as it is.
    if (meshes || terrains)
        m_Entries[surfaceId] = Entry{meshes ? heightMeshes : nullptr, terrains ? heightmaps : nullptr};
}

void HeightQuery::Remove(int32_t surfaceId) { m_Entries.erase(surfaceId); }

bool HeightQuery::SampleHeight(Vector3f& inOutPos) const
{
    if (m_Entries.empty())
        return false;
    // Raising the search point lets a surface slightly above the agent still count as ground. Only
    // y is written back, so x and z never move.
    const Vector3f p(inOutPos.x, inOutPos.y + m_Raise, inOutPos.z);
    float meshHeight, terrainHeight;
    const bool mesh = HeightMeshHeight(p, meshHeight);
    const bool terrain = TerrainHeight(p, terrainHeight);
    // Both heights lie below p.y, so the nearer one is also the higher one. With p.y = 3, a mesh
    // at 2.5 and a terrain at 2.2, the distances are 0.5 and 0.8 and the mesh wins.
    if (mesh && terrain)
        inOutPos.y = std::fabs(meshHeight - p.y) < std::fabs(terrainHeight - p.y) ? meshHeight : terrainHeight;
    else if (mesh)
        inOutPos.y = meshHeight;
    else if (terrain)
        inOutPos.y = terrainHeight;
    return mesh || terrain;
}

bool HeightQuery::HeightMeshHeight(const Vector3f& pos, float& outHeight) const
{
    // Minus infinity means nothing found yet. The same window goes through every mesh of every
    // entry, so the result does not depend on their order.
    SampleWindow window{pos.x - m_HalfSize,
                        pos.x + m_HalfSize,
                        pos.z - m_HalfSize,
                        pos.z + m_HalfSize,
                        -std::numeric_limits<float>::infinity(),
                        pos.y};
    for (const auto& [id, entry] : m_Entries)
    {
        if (entry.heightMeshes == nullptr)
            continue;
        for (const HeightMeshData& mesh : *entry.heightMeshes)
            SampleMesh(mesh, pos, m_HalfSize, window);
    }
    const bool found = window.lowest > -std::numeric_limits<float>::infinity();
    outHeight = found ? window.lowest : pos.y;
    return found;
}

bool HeightQuery::TerrainHeight(const Vector3f& pos, float& outHeight) const
{
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains == nullptr)
        return false;
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, entry] : m_Entries)
    {
        if (entry.heightmaps == nullptr)
            continue;
        for (const HeightmapData& record : *entry.heightmaps)
        {
            // The terrain data is looked up by instance id on each query, and a record whose
            // object does not resolve is skipped.
            const Object* terrainData = Object::IDToPointer(record.terrainData.GetInstanceID());
            float height;
            if (terrainData != nullptr && terrains->SampleTerrainHeight(terrainData, record.position, pos, height) &&
                best < height && height < pos.y)
                best = height;
        }
    }
    if (!(best > -std::numeric_limits<float>::infinity()))
        return false;
    // outHeight is written on success alone, so the caller must check the return value before
    // reading it.
    outHeight = best;
    return true;
}

int ClipPolyByHalfSpace(const Vector3f& normal, float distance, const Vector3f* points, int count, Vector3f* out)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % count];
        const float da = Dot(normal, a) + distance;
        const float db = Dot(normal, b) + distance;
        if (da >= 0.0f)
            out[written++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            // The two signs differ here, so the divisor cannot be zero. With da = 3 and db = -1, t
            // is 0.75 and the cut lies three quarters of the way to b.
            const float t = da / (da - db);
            out[written++] = a + (b - a) * t;
        }
    }
    return written;
}

bool TriangleTopInSquare(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& center,
                         float halfSize, float& outHeight)
{
    // A triangle clipped by four half-spaces has at most 7 corners.
    Vector3f first[8] = {a, b, c};
    Vector3f second[8];
    const Vector3f planes[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // Each distance turns one side of the square into the form the clipper expects. With center.x
    // = 10 and halfSize = 0.5, the first two planes keep x >= 9.5 and x <= 10.5.
    const float distances[4] = {-(center.x - halfSize), center.x + halfSize, -(center.z - halfSize),
                                center.z + halfSize};
    Vector3f* from = first;
    Vector3f* to = second;
    int count = 3;
    for (int i = 0; i < 4; ++i)
    {
        count = ClipPolyByHalfSpace(planes[i], distances[i], from, count, to);
        if (count < 3)
            return false;
        // The output of one cut is the input of the next, so after the loop from holds the final
        // polygon.
        std::swap(from, to);
    }
    float top = from[0].y;
    for (int i = 1; i < count; ++i)
        top = std::max(top, from[i].y);
    outHeight = top;
    return true;
}
