/*
 * Cooks point and triangle descriptions into compact binary streams and builds runtime meshes back
 * from such streams. Cooking checks the whole description before it writes a tag, the counts and
 * the arrays; reading takes them in the same order and checks them again, so a layout change has
 * to be made on both sides. Both sides share the tags, the count limits and the coordinate test. A
 * triangle mesh also gets its library shape on reading, while a convex mesh keeps only its
 * vertices.
 */
#include "External/PhysicsKit/KitMesh.h"
#include <cmath>
#include <cstring>
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"
#include <LinearMath/btConvexHullComputer.h>

namespace PhysicsKit
{
namespace
{
// The cooked forms: a tag, the counts, then the arrays as they are in memory.
constexpr uint32_t kTriangleMeshTag = 0x314D544B; // "KTM1"
// The tag is the only mark of a stream's kind, so each Read refuses data cooked for the other.
constexpr uint32_t kConvexMeshTag = 0x3156434B;   // "KCV1"

// A short write counts as failure, and an empty array succeeds without calling the stream.
bool WriteAll(OutputStream& stream, const void* data, size_t size)
{
    return size == 0 || stream.write(data, static_cast<uint32_t>(size)) == size;
}

bool ReadAll(InputStream& stream, void* data, size_t size)
{
    return size == 0 || stream.read(data, static_cast<uint32_t>(size)) == size;
}

Vec3 PointAt(const BoundedData& points, uint32_t i)
{
    Vec3 p;
    // Points may be interleaved with other data at any stride, so the bytes are copied out rather
    // than read through a possibly misaligned pointer. The offset is widened to size_t before
    // multiplying to avoid 32-bit overflow.
    std::memcpy(&p, static_cast<const char*>(points.data) + size_t(i) * points.stride, sizeof(Vec3));
    return p;
}

// The three corners are packed at the start of each stride. With 16-bit indices and stride 6,
// corner 1 of triangle 2 is read at byte 12 + 2 = 14. The caller checks the stride and the
// triangle count first.
uint32_t IndexAt(const TriangleMeshDesc& desc, uint32_t triangle, uint32_t corner)
{
    const char* at = static_cast<const char*>(desc.triangles.data) + size_t(triangle) * desc.triangles.stride;
    if ((desc.flags & kMesh16BitIndices) != 0)
    {
        uint16_t index;
        std::memcpy(&index, at + corner * sizeof(uint16_t), sizeof(index));
        return index;
    }
    uint32_t index;
    std::memcpy(&index, at + corner * sizeof(uint32_t), sizeof(index));
    return index;
}

} // namespace

// Used when cooking and when reading, so whatever one accepts the other does too. The limit itself
// is allowed.
bool IsCookablePoint(const Vec3& p)
{
    return IsFinite(p) && std::fabs(p.x) <= kMaxCookedCoordinate && std::fabs(p.y) <= kMaxCookedCoordinate &&
           std::fabs(p.z) <= kMaxCookedCoordinate;
}

namespace
{
bool CheckPoints(const BoundedData& points, const char* what)
{
    // Comes before the loop below, which needs a real pointer and a stride that holds a whole
    // point.
    if (points.count == 0 || points.data == nullptr || points.stride < sizeof(Vec3))
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: no points", what);
        return false;
    }
    if (points.count > kMaxCookedPoints)
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: %u points are more than the %u allowed", what, points.count,
                   kMaxCookedPoints);
        return false;
    }
    for (uint32_t i = 0; i < points.count; ++i)
        if (!IsCookablePoint(PointAt(points, i)))
        {
            KIT_REPORT(kErrorInvalidParameter, "%s: point %u is not finite or beyond %g", what, i,
                       double(kMaxCookedCoordinate));
            return false;
        }
    return true;
}

bool IsDegenerate(const Vec3& a, const Vec3& b, const Vec3& c)
{
    // The cross product's length is twice the triangle's area, so repeated or collinear corners
    // give 0. The negated comparison also treats NaN as degenerate.
    btVector3 cross = (ToLibrary(b) - ToLibrary(a)).cross(ToLibrary(c) - ToLibrary(a));
    return !(cross.length2() > 0.0f);
}

// Keeps the hull's vertices that are extreme along `limit` directions spread over the sphere,
// so a cut-down hull still reaches out in every direction.
void CutDownHull(KitArray<Vec3>& vertices, uint32_t limit)
{
    KitArray<Vec3> kept;
    KitArray<bool> taken(vertices.size(), false);
    // The golden angle in radians: turning by it from one direction to the next winds a spiral
    // that covers the sphere evenly.
    const float golden = 2.39996323f;
    const uint32_t directions = limit * 4;
    // Several directions can pick the same vertex, so four times as many directions as vertices
    // are tried. The result may still hold fewer than limit vertices. With limit 4 there are 16
    // directions, and steps 0, 1, 2 visit 0, 5, 10.
    for (uint32_t step = 0; step < directions && kept.size() < limit; ++step)
    {
        // Visit the directions in a scattered order (613 is a prime that divides none of the counts), so a
        // limit reached early still leaves vertices all around.
        uint32_t d = (step * 613u) % directions;
        // Takes the middle of each of the equal bands in y, which keeps clear of the poles: with
        // 16 directions y runs from 0.9375 down to -0.9375.
        float y = 1.0f - 2.0f * (float(d) + 0.5f) / float(directions);
        float r = std::sqrt(std::fmax(0.0f, 1.0f - y * y));
        btVector3 dir(std::cos(golden * float(d)) * r, y, std::sin(golden * float(d)) * r);
        size_t best = 0;
        float bestDot = -INFINITY;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            float dot = ToLibrary(vertices[i]).dot(dir);
            // The strict comparison keeps the first of equally far vertices, so the choice does
            // not vary between runs on the same input.
            if (dot > bestDot)
                bestDot = dot, best = i;
        }
        if (!taken[best])
        {
            taken[best] = true;
            kept.push_back(vertices[best]);
        }
    }
    // The kept vertices end up in the order they were picked, not in their order in the hull.
    vertices.swap(kept);
}
} // namespace

// Returns null on a version mismatch. The foundation is required by the signature but not used
// here.
Cooking* CreateCooking(uint32_t version, Foundation&, const CookingParams& params)
{
    if (version != kKitVersion)
    {
        KIT_REPORT(kErrorInvalidParameter, "CreateCooking: wrong version %u", version);
        return nullptr;
    }
    return KitNew<Cooking>("Cooking", params);
}

void Cooking::release() { KitDelete(this); }

// Nothing is written until every check has passed, so a refused description leaves the stream
// untouched; a write that fails later can leave a partial mesh in it.
bool Cooking::cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const
{
    const char* what = "Cooking::cookTriangleMesh";
    if (!CheckPoints(desc.points, what))
        return false;
    size_t indexSize = (desc.flags & kMesh16BitIndices) != 0 ? sizeof(uint16_t) : sizeof(uint32_t);
    // Three indices must fit in one stride: 6 bytes with 16-bit indices, 12 with 32-bit ones.
    if (desc.triangles.count == 0 || desc.triangles.data == nullptr || desc.triangles.stride < 3 * indexSize)
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: no triangles", what);
        return false;
    }
    if (desc.triangles.count > kMaxCookedTriangles)
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: %u triangles are more than the %u allowed", what, desc.triangles.count,
                   kMaxCookedTriangles);
        return false;
    }
    // remap holds, for each kept triangle, its number in the description. If the second of three
    // triangles has no area, remap becomes {0, 2}.
    KitArray<uint32_t> triangles, remap;
    triangles.reserve(size_t(desc.triangles.count) * 3);
    remap.reserve(desc.triangles.count);
    uint32_t degenerate = 0;
    bool flip = (desc.flags & kMeshFlipNormals) != 0;
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        uint32_t i0 = IndexAt(desc, t, 0), i1 = IndexAt(desc, t, 1), i2 = IndexAt(desc, t, 2);
        // Must precede the area test, which fetches the points by these indices.
        if (i0 >= desc.points.count || i1 >= desc.points.count || i2 >= desc.points.count)
        {
            KIT_REPORT(kErrorInvalidParameter, "%s: triangle %u indexes past the %u points", what, t,
                       desc.points.count);
            return false;
        }
        if (IsDegenerate(PointAt(desc.points, i0), PointAt(desc.points, i1), PointAt(desc.points, i2)))
        {
            ++degenerate;
            continue;
        }
        // Swapping the last two corners reverses the winding, and with it the normal, while the
        // first corner stays in place.
        triangles.insert(triangles.end(), {i0, flip ? i2 : i1, flip ? i1 : i2});
        remap.push_back(t);
    }
    if (degenerate != 0)
        KIT_REPORT(kErrorDebugWarning, "%s: %u triangles without area were left out", what, degenerate);
    if (triangles.empty())
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: every triangle is without area", what);
        return false;
    }
    // All points are written, even those that no kept triangle uses, so the indices need no
    // renumbering. The triangle count comes from remap, which has one entry per triangle against
    // three in triangles.
    uint32_t header[3] = {kTriangleMeshTag, desc.points.count, static_cast<uint32_t>(remap.size())};
    bool written = WriteAll(stream, header, sizeof(header));
    // Points go out one by one because the source stride may be wider than a point; the stream
    // holds them tightly packed.
    for (uint32_t i = 0; written && i < desc.points.count; ++i)
    {
        Vec3 p = PointAt(desc.points, i);
        written = WriteAll(stream, &p, sizeof(p));
    }
    return written && WriteAll(stream, triangles.data(), triangles.size() * sizeof(uint32_t)) &&
           WriteAll(stream, remap.data(), remap.size() * sizeof(uint32_t));
}

bool Cooking::cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const
{
    const char* what = "Cooking::cookConvexMesh";
    if (!CheckPoints(desc.points, what))
        return false;
    // The upper bound matches the largest vertex count that ConvexMesh::Read accepts.
    if (desc.vertexLimit < 4 || desc.vertexLimit > 256)
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: the vertex limit %u is not within 4 to 256", what, desc.vertexLimit);
        return false;
    }
    KitArray<Vec3> points(desc.points.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
        points[i] = PointAt(desc.points, i);
    KitArray<Vec3> hull;
    btConvexHullComputer computer;
    float size = computer.compute(&points[0].x, sizeof(Vec3), static_cast<int>(points.size()), 0, 0);
    // The hull is used only if the computation succeeded and left at least one vertex.
    if (size >= 0 && computer.vertices.size() > 0)
        for (int i = 0; i < computer.vertices.size(); ++i)
            hull.push_back(FromLibrary(computer.vertices[i]));
    else
        hull = points; // flat or tiny point sets: the points themselves
    // This also applies to the fallback above, where the raw points may far exceed the limit.
    if (hull.size() > desc.vertexLimit)
        CutDownHull(hull, desc.vertexLimit);
    uint32_t header[2] = {kConvexMeshTag, static_cast<uint32_t>(hull.size())};
    return WriteAll(stream, header, sizeof(header)) && WriteAll(stream, hull.data(), hull.size() * sizeof(Vec3));
}

// The library shape refers to the arrays, so it goes first. The arrays in turn point into the
// vertex and triangle members, which outlive this body. Both pointers are still null when Read
// gives up early, and deleting null does nothing.
TriangleMesh::~TriangleMesh()
{
    delete m_LibraryShape;
    delete m_Arrays;
}

void TriangleMesh::release()
{
    if (--m_References == 0)
        KitDelete(this);
}

TriangleMesh* TriangleMesh::Read(InputStream& stream)
{
    uint32_t header[3] = {};
    // The counts are bounded before they size any array, so a corrupt header can't ask for a huge
    // allocation.
    if (!ReadAll(stream, header, sizeof(header)) || header[0] != kTriangleMeshTag || header[1] == 0 ||
        header[1] > kMaxCookedPoints || header[2] == 0 || header[2] > kMaxCookedTriangles)
    {
        KIT_REPORT(kErrorInvalidParameter, "TriangleMesh: the cooked data is not a triangle mesh");
        return nullptr;
    }
    TriangleMesh* mesh = KitNew<TriangleMesh>("TriangleMesh");
    mesh->m_Vertices.resize(header[1]);
    mesh->m_Triangles.resize(size_t(header[2]) * 3);
    mesh->m_Remap.resize(header[2]);
    // The && chain stops at the first short read, and the checks below are then skipped because
    // read is false.
    bool read = ReadAll(stream, mesh->m_Vertices.data(), mesh->m_Vertices.size() * sizeof(Vec3)) &&
                ReadAll(stream, mesh->m_Triangles.data(), mesh->m_Triangles.size() * sizeof(uint32_t)) &&
                ReadAll(stream, mesh->m_Remap.data(), mesh->m_Remap.size() * sizeof(uint32_t));
    for (size_t i = 0; read && i < mesh->m_Vertices.size(); ++i)
        read = IsCookablePoint(mesh->m_Vertices[i]);
    // The shape built below looks vertices up through these indices, so each must be in range
    // before that.
    for (size_t i = 0; read && i < mesh->m_Triangles.size(); ++i)
        read = mesh->m_Triangles[i] < header[1];
    if (!read)
    {
        KIT_REPORT(kErrorInvalidParameter, "TriangleMesh: the cooked data is cut short or corrupt");
        KitDelete(mesh);
        return nullptr;
    }
    // The library keeps pointers into the mesh's own arrays instead of copying them, so neither
    // may be resized from here on.
    mesh->m_Arrays = new btTriangleIndexVertexArray(
        static_cast<int>(header[2]), reinterpret_cast<int*>(mesh->m_Triangles.data()), 3 * sizeof(uint32_t),
        static_cast<int>(header[1]), &mesh->m_Vertices[0].x, sizeof(Vec3));
    // Passing true selects quantized bounds, which make the bounding volume tree smaller. The
    // constructor builds that tree at once, so the data has to be complete by now.
    mesh->m_LibraryShape = new btBvhTriangleMeshShape(mesh->m_Arrays, true);
    return mesh;
}

void ConvexMesh::release()
{
    if (--m_References == 0)
        KitDelete(this);
}

// Follows TriangleMesh::Read: header bounds first, then the vertices, then the coordinate test. A
// failure after creation deletes the half-filled mesh and returns null.
ConvexMesh* ConvexMesh::Read(InputStream& stream)
{
    uint32_t header[2] = {};
    if (!ReadAll(stream, header, sizeof(header)) || header[0] != kConvexMeshTag || header[1] == 0 || header[1] > 256)
    {
        KIT_REPORT(kErrorInvalidParameter, "ConvexMesh: the cooked data is not a convex mesh");
        return nullptr;
    }
    ConvexMesh* mesh = KitNew<ConvexMesh>("ConvexMesh");
    mesh->m_Vertices.resize(header[1]);
    bool read = ReadAll(stream, mesh->m_Vertices.data(), mesh->m_Vertices.size() * sizeof(Vec3));
    for (size_t i = 0; read && i < mesh->m_Vertices.size(); ++i)
        read = IsCookablePoint(mesh->m_Vertices[i]);
    if (!read)
    {
        KIT_REPORT(kErrorInvalidParameter, "ConvexMesh: the cooked data is cut short or corrupt");
        KitDelete(mesh);
        return nullptr;
    }
    return mesh;
}
} // namespace PhysicsKit
