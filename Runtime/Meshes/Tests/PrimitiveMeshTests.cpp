// The built-in primitive meshes: their sizes, outward winding and unit normals, the names the
// built-in resources know them by, and the mesh made under a resource's instance ID.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Meshes/PrimitiveMeshes.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"

// Builds each shape into a fresh mesh and checks it through the mesh's own accessors: channels,
// bounds, normals, then every triangle's winding against the normals of its corners.
TEST(PrimitiveMeshes, EachShapeHasItsSizeUnitNormalsAndOutwardTriangles)
{
    struct Case
    {
        const char* name;
        PrimitiveMeshShape shape;
        // Half the size along each axis, as AABB stores it: the capsule's 1.0 in y means it is 2
        // high.
        Vector3f extent;
        uint32_t triangles; // 0: not checked
    };
    const Case cases[] = {
        {"cube", kPrimitiveMeshCube, Vector3f(0.5f, 0.5f, 0.5f), 12},
        {"sphere", kPrimitiveMeshSphere, Vector3f(0.5f, 0.5f, 0.5f), 0},
        {"capsule", kPrimitiveMeshCapsule, Vector3f(0.5f, 1.0f, 0.5f), 0},
        {"cylinder", kPrimitiveMeshCylinder, Vector3f(0.5f, 1.0f, 0.5f), 0},
        {"plane", kPrimitiveMeshPlane, Vector3f(5.0f, 0.0f, 5.0f), 200},
        {"quad", kPrimitiveMeshQuad, Vector3f(0.5f, 0.5f, 0.0f), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshesTests::ScopedMesh mesh;
        BuildPrimitiveMesh(*mesh, c.shape);
        const uint32_t n = mesh->GetVertexCount();
        ASSERT_GT(n, 0u);
        // Compared as a whole mask, so a channel too many fails just like a missing one.
        const uint32_t expectedChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                          (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
        EXPECT_EQ(expectedChannels, mesh->GetAvailableChannels());
        const AABB& bounds = mesh->GetLocalAABB();
        EXPECT_NEAR(0.0f, Magnitude(bounds.m_Center), 1e-5f);
        EXPECT_NEAR(c.extent.x, bounds.m_Extent.x, 1e-5f);
        EXPECT_NEAR(c.extent.y, bounds.m_Extent.y, 1e-5f);
        EXPECT_NEAR(c.extent.z, bounds.m_Extent.z, 1e-5f);
        dynamic_array<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        // The list holds three indices per triangle, so the cube's 12 triangles give 36.
        if (c.triangles != 0)
            EXPECT_EQ(c.triangles * 3, triangles.size());
        StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
        StrideIterator<Vector3f> normals = mesh->GetNormalBegin();
        for (uint32_t v = 0; v < n; ++v)
            ASSERT_NEAR(1.0f, Magnitude(normals[v]), 1e-5f) << "vertex " << v;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], cc = triangles[t + 2];
            // Has to come before the corners are read: an index past the last vertex would read
            // beyond the streams, and ASSERT leaves the test here.
            ASSERT_LT(std::max(a, std::max(b, cc)), n);
            // The cross product points to the side the winding faces. Only its sign against the
            // summed corner normals matters, so neither needs normalising, and the sum works for
            // flat and smooth shapes alike. A triangle without area gives 0 and fails too.
            const Vector3f face = Cross(positions[b] - positions[a], positions[cc] - positions[a]);
            ASSERT_GT(Dot(face, normals[a] + normals[b] + normals[cc]), 0.0f) << "triangle " << t / 3;
        }
    }
}

// Both the file-like resource names and the plain shape names lead to a shape: "New-Sphere.fbx"
// and "sphere" give the same one. An unknown name or null gives -1.
TEST(PrimitiveMeshes, ResourceNamesAndShapeNamesFindTheirShapes)
{
    const struct
    {
        const char* name;
        // An int and not the enum, so that -1 for "no shape" can stand beside the shapes.
        int shape;
    } cases[] = {{"Cube.fbx", kPrimitiveMeshCube},
                 {"New-Sphere.fbx", kPrimitiveMeshSphere},
                 {"New-Capsule.fbx", kPrimitiveMeshCapsule},
                 {"New-Cylinder.fbx", kPrimitiveMeshCylinder},
                 {"New-Plane.fbx", kPrimitiveMeshPlane},
                 {"Quad.fbx", kPrimitiveMeshQuad},
                 {"icosahedron.fbx", kPrimitiveMeshIcosahedron},
                 {"icosphere.fbx", kPrimitiveMeshIcosphere},
                 {"pyramid.fbx", kPrimitiveMeshPyramid},
                 {"sphere", kPrimitiveMeshSphere},
                 {"Torus", -1},
                 {"", -1},
                 {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.shape, FindPrimitiveMeshShape(c.name)) << (c.name != nullptr ? c.name : "null");
}

// The maker has to return an object registered under the ID it was given, named after the resource
// and already filled with the shape's geometry.
TEST(PrimitiveMeshes, TheBuiltinResourceMakerProducesTheMeshUnderTheResourcesID)
{
    MeshesTests::EnsureMeshClassRegistered();
    const int instanceID = 910001; // as the persistent manager hands out for a file's objects
    Object* made = MakeBuiltinPrimitiveMesh(ClassID(Mesh), "New-Cylinder.fbx", instanceID);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, Object::IDToPointer(instanceID));
    Mesh* mesh = static_cast<Mesh*>(made);
    EXPECT_STREQ("New-Cylinder.fbx", mesh->GetName());
    // The cylinder's half height, which shows that the geometry was built and not just an empty
    // mesh made.
    EXPECT_NEAR(1.0f, mesh->GetLocalAABB().m_Extent.y, 1e-5f);
    EXPECT_NE(0u, mesh->GetInternalMeshID());
    // No ScopedMesh holds this object, so the test destroys it itself.
    DestroySingleObject(made);

    // Stricter than the name lookup, which also takes plain shape names.
    EXPECT_EQ(nullptr, MakeBuiltinPrimitiveMesh(ClassID(Mesh), "Cube", 910002)) << "only resource names";
    // The name is a known one, but the class asked for is not Mesh.
    EXPECT_EQ(nullptr, MakeBuiltinPrimitiveMesh(ClassID(Texture2D), "Cube.fbx", 910003));
}

// A flat-sided volume stands in for a round one only if no face cuts into it, so the test finds
// the face plane nearest to the origin and compares that distance with the shape's limit.
TEST(PrimitiveMeshes, LightVolumesHoldTheReachOfTheirLights)
{
    struct Case
    {
        const char* name;
        PrimitiveMeshShape shape;
        uint32_t triangles;
        // Every face plane at least this far from the origin (spheres: outside the unit sphere).
        float nearestFace;
    };
    // The pyramid's limit is 0 because its apex is the origin: the planes of its sides pass
    // through that point, and only the base lies at distance 1.
    const Case cases[] = {
        {"icosahedron", kPrimitiveMeshIcosahedron, 20, 1.0f},
        {"icosphere", kPrimitiveMeshIcosphere, 80, 1.0f},
        {"pyramid", kPrimitiveMeshPyramid, 6, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshesTests::ScopedMesh mesh;
        BuildPrimitiveMesh(*mesh, c.shape);
        dynamic_array<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        ASSERT_EQ(c.triangles * 3, triangles.size());
        StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
        StrideIterator<Vector3f> normals = mesh->GetNormalBegin();
        // Larger than any distance here, so the first triangle replaces it.
        float nearest = 1e9f;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f a = positions[triangles[t]], b = positions[triangles[t + 1]],
                           d = positions[triangles[t + 2]];
            // Normalised, so that its dot product with a corner is the distance of the face's
            // plane from the origin. Any of the three corners would give the same value.
            const Vector3f face = Normalize(Cross(b - a, d - a));
            // 0.99 allows about 8 degrees between the face and the normal of its first corner.
            EXPECT_GT(Dot(face, normals[triangles[t]]), 0.99f) << "triangle " << t / 3 << " faces outward";
            // A face wound towards the origin gives a negative distance, which would fail the
            // limit below as well.
            nearest = std::min(nearest, Dot(face, a));
        }
        EXPECT_GE(nearest, c.nearestFace - 1e-5f);
    }
    // The pyramid: apex at the origin, base of half-size 1 at z = 1.
    MeshesTests::ScopedMesh pyramid;
    BuildPrimitiveMesh(*pyramid, kPrimitiveMeshPyramid);
    // From z = 0 at the apex to z = 1 at the base: the centre is 0.5 and so is the half depth,
    // while the base's half-size gives an extent of 1 in x.
    EXPECT_NEAR(0.5f, pyramid->GetLocalAABB().m_Center.z, 1e-6f);
    EXPECT_NEAR(1.0f, pyramid->GetLocalAABB().m_Extent.x, 1e-6f);
    EXPECT_NEAR(0.5f, pyramid->GetLocalAABB().m_Extent.z, 1e-6f);
}
