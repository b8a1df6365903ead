#include "Runtime/Meshes/PrimitiveMeshes.h"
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
    {"Cube", kPrimitiveMeshCube},
    {"Sphere", kPrimitiveMeshSphere},
    {"Capsule", kPrimitiveMeshCapsule},
    {"Cylinder", kPrimitiveMeshCylinder},
    {"Plane", kPrimitiveMeshPlane},
    {"Quad", kPrimitiveMeshQuad},
};

class PrimitiveBuilder
{
public:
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
        if (SqrMagnitude(face) < 1e-12f)
            return;
        const Vector3f outward = normals[a] + normals[b] + normals[c];
        if (Dot(face, outward) >= 0.0f)
            indices.insert(indices.end(), {a, b, c});
        else
            indices.insert(indices.end(), {a, c, b});
    }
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
        const uint32_t centre = AddVertex(Vector3f(0, y, 0), normal, Vector2f(0.5f, 0.5f), Vector4f(1, 0, 0, -1));
        for (int s = 0; s <= segments; ++s)
        {
            const float angle = 2.0f * kPi * float(s) / float(segments);
            const float x = std::cos(angle), z = std::sin(angle);
            AddVertex(Vector3f(x * radius, y, z * radius), normal, Vector2f(0.5f + x * 0.5f, 0.5f + z * 0.5f),
                      Vector4f(1, 0, 0, -1));
        }
        for (uint32_t s = 0; s < uint32_t(segments); ++s)
            AddTriangle(centre, centre + 1 + s, centre + 2 + s);
    }

    // A rectangle of cells x cells quads spanning the two axes from the corner, facing the normal.
    void AddGrid(const Vector3f& corner, const Vector3f& axisU, const Vector3f& axisV, const Vector3f& normal,
                 int cells)
    {
        const uint32_t first = uint32_t(positions.size());
        const Vector3f tangent = NormalizeSafe(axisU);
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
        default: return;
    }
    builder.WriteTo(mesh);
}

Object* MakeBuiltinPrimitiveMesh(int classID, const char* name, int instanceID)
{
    const int shape = FindPrimitiveMeshShape(name);
    if (classID != ClassID(Mesh) || shape < 0 || strstr(name, ".fbx") == nullptr)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), instanceID));
    if (mesh == nullptr)
        return nullptr;
    BuildPrimitiveMesh(*mesh, PrimitiveMeshShape(shape));
    mesh->SetName(name);
    mesh->SetHideFlags(kNotEditable);
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    return mesh;
}

void InstallBuiltinPrimitiveMeshes()
{
    BuiltinResourceHooks hooks = {};
    hooks.makeBuiltinResource = &MakeBuiltinPrimitiveMesh;
    SetBuiltinResourceHooks(&hooks);
}
