/*
 * Generates the built-in meshes from formulas instead of loading them. A name is looked up in a
 * table to get a shape, the shape's case fills a PrimitiveBuilder with vertices and triangles, and
 * WriteTo then replaces the mesh's contents in one go. The round solids come from rows of rings,
 * the flat ones from grids, and the light volumes from separate flat triangles. Winding is settled
 * in one place, AddTriangle, so the shape code has to supply correct normals but need not care
 * about corner order.
 */
#include "Runtime/Meshes/PrimitiveMeshes.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"

namespace
{
const float kPi = 3.14159265358979f;

struct PrimitiveName
{
    const char* name;
    PrimitiveMeshShape shape;
};

// The built-in resource names of the shapes, then the plain shape names.
const PrimitiveName kPrimitiveNames[] = {
    {"Cube.fbx", kPrimitiveMeshCube},
    {"New-Sphere.fbx", kPrimitiveMeshSphere},
    {"New-Capsule.fbx", kPrimitiveMeshCapsule},
    {"New-Cylinder.fbx", kPrimitiveMeshCylinder},
    {"New-Plane.fbx", kPrimitiveMeshPlane},
    {"Quad.fbx", kPrimitiveMeshQuad},
    {"icosahedron.fbx", kPrimitiveMeshIcosahedron},
    {"icosphere.fbx", kPrimitiveMeshIcosphere},
    {"pyramid.fbx", kPrimitiveMeshPyramid},
    {"Cube", kPrimitiveMeshCube},
    {"Sphere", kPrimitiveMeshSphere},
    {"Capsule", kPrimitiveMeshCapsule},
    {"Cylinder", kPrimitiveMeshCylinder},
    {"Plane", kPrimitiveMeshPlane},
    {"Quad", kPrimitiveMeshQuad},
};

// Collects geometry in four parallel vertex arrays and one index list. The Add methods append and
// can be combined, as the cylinder does with its side and two caps; each works from the index of
// its own first vertex.
class PrimitiveBuilder
{
public:
    // The one place that grows the vertex arrays, all four together, so they have equal lengths.
    // Returns the new vertex's index for use in triangles.
    uint32_t AddVertex(const Vector3f& position, const Vector3f& normal, const Vector2f& uv, const Vector4f& tangent)
    {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        tangents.push_back(tangent);
        return uint32_t(positions.size() - 1);
    }

    // One triangle, wound so that its face normal agrees with its vertices' normals; a
    // degenerate one (at a pole) is left out.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product's length is twice the triangle's area, so this drops triangles whose
        // corners coincide or lie on a line. Rounding leaves a pole's radius slightly off zero,
        // hence a threshold and not a test for zero.
        if (SqrMagnitude(face) < 1e-12f)
            return;
        const Vector3f outward = normals[a] + normals[b] + normals[c];
        // The summed vertex normals tell which side is outside; swapping two corners turns the
        // face round. The quad's axes x and y, for instance, give a face along +z while its normal
        // is -z, so its triangles are swapped.
        if (Dot(face, outward) >= 0.0f)
            indices.insert(indices.end(), {a, b, c});
        else
            indices.insert(indices.end(), {a, c, b});
    }
    // The corners must follow the outline in either direction, as the quad is split along the
    // diagonal from a to c.
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
    }

    // A surface of revolution around y: rows of (radius, y, normal in the x-z = 1 and y plane,
    // v), each row a ring of segments + 1 vertices (the seam repeated for its texture
    // coordinates).
    struct Row
    {
        float radius, y, normalRadial, normalY, v;
    };
    void AddRevolution(const std::vector<Row>& rows, int segments)
    {
        const uint32_t first = uint32_t(positions.size());
        // Row by row, with segments + 1 vertices each: 24 segments give 25 vertices a row, and the
        // last one lies on the first but has u = 0 where the first has u = 1.
        for (const Row& row : rows)
            for (int s = 0; s <= segments; ++s)
            {
                const float angle = 2.0f * kPi * float(s) / float(segments);
                const float x = std::cos(angle), z = std::sin(angle);
                const Vector3f normal = NormalizeSafe(Vector3f(x * row.normalRadial, row.normalY, z * row.normalRadial),
                                                      Vector3f(0, row.normalY >= 0 ? 1.0f : -1.0f, 0));
                AddVertex(Vector3f(x * row.radius, row.y, z * row.radius), normal,
                          Vector2f(1.0f - float(s) / float(segments), row.v), Vector4f(-z, 0, x, -1));
            }
        const uint32_t ring = uint32_t(segments + 1);
        // Joins each ring to the next, so a single row yields no triangles. Since the seam vertex
        // is stored, a + 1 never has to wrap round to the start of the ring.
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            for (uint32_t s = 0; s < uint32_t(segments); ++s)
            {
                const uint32_t a = first + uint32_t(r) * ring + s;
                AddQuad(a, a + 1, a + ring + 1, a + ring);
            }
    }

    // A flat disc at height y facing up or down.
    void AddCap(float radius, float y, bool up, int segments)
    {
        const Vector3f normal(0, up ? 1.0f : -1.0f, 0);
        // The cap has vertices of its own, even where its rim meets the side of a cylinder,
        // because the two surfaces need different normals for a sharp edge.
        const uint32_t centre = AddVertex(Vector3f(0, y, 0), normal, Vector2f(0.5f, 0.5f), Vector4f(1, 0, 0, -1));
        for (int s = 0; s <= segments; ++s)
        {
            const float angle = 2.0f * kPi * float(s) / float(segments);
            const float x = std::cos(angle), z = std::sin(angle);
            AddVertex(Vector3f(x * radius, y, z * radius), normal, Vector2f(0.5f + x * 0.5f, 0.5f + z * 0.5f),
                      Vector4f(1, 0, 0, -1));
        }
        // A fan round the centre. With 24 segments the last triangle uses centre + 24 and centre +
        // 25, the repeated rim vertex, so no index wraps.
        for (uint32_t s = 0; s < uint32_t(segments); ++s)
            AddTriangle(centre, centre + 1 + s, centre + 2 + s);
    }

    // A rectangle of cells x cells quads spanning the two axes from the corner, facing the normal.
    void AddGrid(const Vector3f& corner, const Vector3f& axisU, const Vector3f& axisV, const Vector3f& normal,
                 int cells)
    {
        const uint32_t first = uint32_t(positions.size());
        const Vector3f tangent = NormalizeSafe(axisU);
        // Makes (cells + 1) squared vertices, 121 for the plane's 10 cells, shared between
        // neighbouring quads. The count must be at least 1, as it is a divisor below.
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
            {
                const float u = float(i) / float(cells), v = float(j) / float(cells);
                AddVertex(corner + axisU * u + axisV * v, normal, Vector2f(u, v),
                          Vector4f(tangent.x, tangent.y, tangent.z, -1));
            }
        const uint32_t row = uint32_t(cells + 1);
        for (uint32_t j = 0; j < uint32_t(cells); ++j)
            for (uint32_t i = 0; i < uint32_t(cells); ++i)
            {
                const uint32_t a = first + j * row + i;
                AddQuad(a, a + 1, a + row + 1, a + row);
            }
    }

    // A flat-shaded triangle (vertices of its own, each with the face normal), facing away from
    // the centre.
    void AddFlatTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& centre)
    {
        Vector3f normal = NormalizeSafe(Cross(b - a, c - a), Vector3f(0, 0, 1));
        // The centre must lie strictly inside the solid: the sign of this product decides the
        // facing, and a centre in the face's own plane would give about zero.
        if (Dot(normal, (a + b + c) * (1.0f / 3.0f) - centre) < 0.0f)
            normal = -normal;
        const Vector4f tangent(1, 0, 0, -1);
        const uint32_t first = AddVertex(a, normal, Vector2f(0, 0), tangent);
        AddVertex(b, normal, Vector2f(1, 0), tangent);
        AddVertex(c, normal, Vector2f(0, 1), tangent);
        AddTriangle(first, first + 1, first + 2);
    }

    // Replaces all the geometry the mesh had. The bounds are recalculated last, when the new
    // positions are in place.
    void WriteTo(Mesh& mesh) const
    {
        mesh.Clear(false);
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetNormals(normals.data(), normals.size());
        mesh.SetUv(0, uvs.data(), uvs.size());
        mesh.SetTangents(tangents.data(), tangents.size());
        mesh.SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    }

    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<Vector4f> tangents;
    std::vector<uint32_t> indices;
};

// Half spheres and the straight part between them: rows from the bottom pole to the top one.
// The faces of an icosahedron on the unit sphere, each split into four subdivisions times
// (the new corners pushed out onto the sphere), then scaled so that the face nearest the centre
// touches the unit sphere from outside.
std::vector<Vector3f> GeodesicTriangles(int subdivisions)
{
    // The golden ratio: the twelve corners below, built from 1 and t, are those of a regular
    // icosahedron with edges of length 2.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vector3f corners[12] = {Vector3f(-1, t, 0), Vector3f(1, t, 0), Vector3f(-1, -t, 0), Vector3f(1, -t, 0),
                                  Vector3f(0, -1, t), Vector3f(0, 1, t), Vector3f(0, -1, -t), Vector3f(0, 1, -t),
                                  Vector3f(t, 0, -1), Vector3f(t, 0, 1), Vector3f(-t, 0, -1), Vector3f(-t, 0, 1)};
    // The corner order within a face has no effect on the result, since the distance below is
    // taken as an absolute value and AddFlatTriangle works out the facing itself.
    const int faces[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::vector<Vector3f> triangles;
    for (const auto& face : faces)
        for (int i = 0; i < 3; ++i)
            triangles.push_back(Normalize(corners[face[i]]));
    // Each level turns a triangle into three at its corners and one in the middle, so one level
    // makes 80 faces out of 20. The finer list is separate because the old one is still being
    // read.
    for (int level = 0; level < subdivisions; ++level)
    {
        std::vector<Vector3f> finer;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const Vector3f a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            const Vector3f ab = Normalize(a + b), bc = Normalize(b + c), ca = Normalize(c + a);
            finer.insert(finer.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        triangles.swap(finer);
    }
    // Finds the smallest distance from the centre to a face's plane; any corner of the face will
    // do for the product. For the plain icosahedron it is about 0.795, so the corners move out by
    // about 1.258 and no face cuts into the unit sphere.
    float nearest = 1.0f;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f normal = Normalize(Cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i]));
        nearest = std::min(nearest, std::fabs(Dot(normal, triangles[i])));
    }
    for (Vector3f& corner : triangles)
        corner = corner * (1.0f / nearest);
    return triangles;
}

// Profile rows for AddRevolution, from the bottom pole to the top, with rings + 1 rows in each
// half. The equator appears twice, at -halfStraight and +halfStraight, and the quads between the
// two rows form the straight wall. For a sphere both rows coincide and AddTriangle drops the empty
// quads. v follows the height: the capsule (0.5, 0.5) is 2 high, so y = -0.5 gives v = 0.25.
std::vector<PrimitiveBuilder::Row> CapsuleRows(float radius, float halfStraight, int rings)
{
    std::vector<PrimitiveBuilder::Row> rows;
    const float height = 2.0f * (radius + halfStraight);
    for (int half = 0; half < 2; ++half)
        for (int r = 0; r <= rings; ++r)
        {
            // From -90 to 0 degrees for the lower half, 0 to 90 for the upper one.
            const float angle = (float(half * rings + r) / float(2 * rings) - 0.5f) * kPi;
            const float y = std::sin(angle) * radius + (half == 0 ? -halfStraight : halfStraight);
            rows.push_back(
                {std::cos(angle) * radius, y, std::cos(angle), std::sin(angle), (y + height * 0.5f) / height});
        }
    return rows;
}
} // namespace

int FindPrimitiveMeshShape(const char* name)
{
    if (name == nullptr)
        return -1;
    // The whole name must match, apart from case: "cube.FBX" finds the cube, "Cube2" finds
    // nothing.
    for (const PrimitiveName& entry : kPrimitiveNames)
        if (strcasecmp(entry.name, name) == 0)
            return entry.shape;
    return -1;
}

void BuildPrimitiveMesh(Mesh& mesh, PrimitiveMeshShape shape)
{
    PrimitiveBuilder builder;
    const int segments = 24;
    switch (shape)
    {
        case kPrimitiveMeshCube:
        {
            const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
            // One grid of a single cell per face, so each corner position is stored three times
            // with different normals: 24 vertices and 12 triangles. For axis 0 and side -1 the
            // normal is -x, u is y, v is z and the corner is (-0.5, -0.5, -0.5).
            for (int a = 0; a < 3; ++a)
                for (float side : {-1.0f, 1.0f})
                {
                    const Vector3f normal = axes[a] * side;
                    const Vector3f u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
                    builder.AddGrid(normal * 0.5f - u * 0.5f - v * 0.5f, u, v, normal, 1);
                }
            break;
        }
        case kPrimitiveMeshSphere: builder.AddRevolution(CapsuleRows(0.5f, 0.0f, 8), segments); break;
        case kPrimitiveMeshCapsule: builder.AddRevolution(CapsuleRows(0.5f, 0.5f, 8), segments); break;
        case kPrimitiveMeshCylinder:
            // The side's two rows have purely radial normals; the caps close it at y = 1 and y =
            // -1.
            builder.AddRevolution({{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}}, segments);
            builder.AddCap(0.5f, 1.0f, true, segments);
            builder.AddCap(0.5f, -1.0f, false, segments);
            break;
        case kPrimitiveMeshPlane:
            builder.AddGrid(Vector3f(-5, 0, -5), Vector3f(10, 0, 0), Vector3f(0, 0, 10), Vector3f(0, 1, 0), 10);
            break;
        case kPrimitiveMeshQuad:
            builder.AddGrid(Vector3f(-0.5f, -0.5f, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), 1);
            break;
        case kPrimitiveMeshIcosahedron:
        case kPrimitiveMeshIcosphere:
        {
            // The icosphere is the icosahedron split once: 80 faces, or 240 vertices, against 20
            // faces and 60 vertices.
            const std::vector<Vector3f> triangles = GeodesicTriangles(shape == kPrimitiveMeshIcosphere ? 1 : 0);
            for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                builder.AddFlatTriangle(triangles[i], triangles[i + 1], triangles[i + 2], Vector3f(0, 0, 0));
            break;
        }
        case kPrimitiveMeshPyramid:
        {
            // The reference point lies on the axis inside the pyramid. The origin would not do: it
            // is the apex, so it lies in the plane of all four side faces.
            const Vector3f apex(0, 0, 0), centre(0, 0, 0.75f);
            const Vector3f base[4] = {Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
            for (int i = 0; i < 4; ++i)
                builder.AddFlatTriangle(apex, base[i], base[(i + 1) % 4], centre);
            builder.AddFlatTriangle(base[0], base[1], base[2], centre);
            builder.AddFlatTriangle(base[0], base[2], base[3], centre);
            break;
        }
        // An unknown value leaves before WriteTo, so the mesh keeps its old geometry.
        default: return;
    }
    builder.WriteTo(mesh);
}

Object* MakeBuiltinPrimitiveMesh(int classID, const char* name, int instanceID)
{
    const int shape = FindPrimitiveMeshShape(name);
    // The order matters: a null name gives shape -1, which ends the test before strstr could read
    // it. Plain names such as "Cube" are known shapes but not resources, so they are refused here.
    if (classID != ClassID(Mesh) || shape < 0 || strstr(name, ".fbx") == nullptr)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), instanceID));
    if (mesh == nullptr)
        return nullptr;
    // Geometry, name and flags are all set before the mesh is awakened.
    BuildPrimitiveMesh(*mesh, PrimitiveMeshShape(shape));
    mesh->SetName(name);
    mesh->SetHideFlags(kNotEditable);
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    return mesh;
}

void InstallBuiltinPrimitiveMeshes()
{
    // Zeroed first, so hooks other than the maker are null.
    BuiltinResourceHooks hooks = {};
    hooks.makeBuiltinResource = &MakeBuiltinPrimitiveMesh;
    SetBuiltinResourceHooks(&hooks);
}
