// Collision meshes: the cooking stream, extraction (welding, strips, bad sub-meshes, hostile
// data) and the mesh collider's shapes, faces, triggers and bodies.
#include <cmath>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
// A mesh produced for a test and destroyed with the holder.
class TestMesh
{
public:
    // The physics classes are registered before Produce runs, since the mesh is made from its
    // class ID. The holder then owns the raw pointer until its destructor destroys the object.
    TestMesh()
    {
        EnsurePhysicsClassesRegistered();
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    }
    ~TestMesh() { DestroySingleObject(m_Mesh); }
    // Copies are forbidden because two holders of one pointer would destroy the same mesh twice.
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    Mesh& operator*() const { return *m_Mesh; }
    Mesh* get() const { return m_Mesh; }

    // Sets the positions first and then the indices that refer to them. The topology says how the
    // indices are read, so the same helper makes triangle lists, strips and lines; empty vectors
    // give a mesh with no data.
    void Fill(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
              int topology = kPrimitiveTriangles)
    {
        m_Mesh->SetVertices(positions.data(), positions.size());
        m_Mesh->SetIndices(indices.data(), indices.size(), 0, topology);
    }

private:
    Mesh* m_Mesh;
};

// A unit quad in the z = 0 plane stored as two triangles of their own vertices (six of them).
void FillSplitQuad(TestMesh& mesh)
{
    // Vertices 0 and 3 are both (0,0,0), and vertices 2 and 4 are both (1,1,0), so welding can
    // bring the six down to four. Triangle 0 lies above the diagonal from (0,0) to (1,1) and
    // triangle 1 below it; the ray test relies on that order.
    mesh.Fill({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 0),
               Vector3f(1, 0, 0)},
              {0, 1, 2, 3, 4, 5});
}
} // namespace

TEST(MeshCooking, StreamGrowsBeforeAWriteWouldReachItsCapacity)
{
    MemoryKitStream stream(10);
    const char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(10u, stream.write(bytes, 10));
    // Ten bytes exactly fill the first capacity of 10, yet the stream has already grown by 4096,
    // because reaching the capacity counts as well as passing it.
    EXPECT_EQ(4106u, stream.GetCapacity());
    std::vector<char> big(5000, 7);
    stream.write(big.data(), 5000);
    // With 10 bytes held, 5000 more would pass 4106. The growth this time is 10000, twice the size
    // of the write, and it is added to the old capacity.
    EXPECT_EQ(4106u + 10000u, stream.GetCapacity());
    // A stream over a caller's bytes serves all of them and no more.
    MemoryKitStream over(bytes, 10);
    // The buffer is larger than the source on purpose: a request for 16 bytes must return 10, and
    // the next one 0 because the position stays at the end.
    char read[16] = {};
    EXPECT_EQ(10u, over.read(read, 16));
    EXPECT_EQ(0u, over.read(read, 16));
    EXPECT_EQ(0u, over.write(bytes, 1)) << "a borrowed buffer is never written";
}

TEST(MeshCooking, ExtractionWeldsStripsAndRefusesWhatItCannotRead)
{
    PhysicsFixture physics;
    // The same output arrays serve all the extractions below, so a successful one must replace
    // what they hold. If the strip's 9 indices were appended to the quad's 6, the count would be
    // 15.
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> indices, remap;
    {
        TestMesh quad;
        FillSplitQuad(quad);
        ASSERT_TRUE(ExtractCollisionData(*quad, positions, indices, remap));
        EXPECT_EQ(4u, positions.size());
        ASSERT_EQ(6u, indices.size());
        for (uint16_t index : indices)
            EXPECT_LT(index, 4);
        // Corners that shared a position must share an index after welding. This also requires the
        // triangles and their corners to keep their source order.
        EXPECT_EQ(indices[0], indices[3]);
        EXPECT_EQ(indices[2], indices[4]);
    }
    {
        TestMesh strip;
        strip.Fill({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 0, 0)},
                   {0, 1, 2, 3, 4}, kPrimitiveTriangleStrip);
        // Each index after the second closes one triangle, so 5 indices give 3 triangles and 9
        // list indices. None of the three is without area, so none may be dropped.
        ASSERT_TRUE(ExtractCollisionData(*strip, positions, indices, remap));
        EXPECT_EQ(9u, indices.size()) << "a strip of 5 indices makes 3 triangles";
    }
    struct Case
    {
        const char* name;
        int topology;
        bool readable;
        const char* error;
    };
    const Case cases[] = {
        {"lines", kPrimitiveLines, true, "Failed to extract collision data: non-triangle mesh."},
        {"unreadable", kPrimitiveTriangles, false,
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
    };
    for (const Case& c : cases)
    {
        TestMesh mesh;
        mesh.Fill({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)}, {0, 1, 2, 3},
                  c.topology);
        (*mesh).SetIsReadable(c.readable);
        // The capture begins once the mesh is set up, so the counts cover just the two calls that
        // follow.
        LogCapture log;
        EXPECT_FALSE(ExtractCollisionData(*mesh, positions, indices, remap)) << c.name;
        EXPECT_EQ(nullptr, CreateKitMesh(*mesh, false, Matrix4x4f::identity, 0)) << c.name;
        // One message comes from the direct extraction and one from CreateKitMesh, which must
        // refuse the same mesh for the same reason.
        EXPECT_EQ(2, log.Count(c.error)) << c.name;
    }
    // Fill is not called here, so the mesh has neither vertices nor indices.
    TestMesh empty;
    EXPECT_FALSE(ExtractCollisionData(*empty, positions, indices, remap)) << "no vertices, silently";
}

TEST(MeshCooking, HostileMeshesAreRefusedWithAMessage)
{
    PhysicsFixture physics;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        const char* message;
    };
    // One bad coordinate in one vertex is enough for a refusal. In the second case the three
    // points lie along the x axis, so the triangle's edges are parallel and its area is 0 although
    // all the numbers are finite.
    const Case cases[] = {
        {"a vertex not a number",
         {Vector3f(0, 0, 0), Vector3f(nan, 1, 0), Vector3f(1, 0, 0)},
         {0, 1, 2},
         "a vertex is not a finite number"},
        {"only triangles without area",
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)},
         {0, 1, 2},
         "every triangle is without area"},
    };
    for (const Case& c : cases)
    {
        TestMesh mesh;
        mesh.Fill(c.positions, c.indices);
        LogCapture log;
        EXPECT_EQ(nullptr, CreateKitMesh(*mesh, false, Matrix4x4f::identity, 0)) << c.name;
        EXPECT_EQ(1, log.Count(c.message)) << c.name << ": " << log.Text();
    }
    // Bytes that are not a cooked mesh make none.
    const uint8_t junk[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    LogCapture log;
    // The same bytes are tried with both values of the flag, so neither way of loading may return
    // a mesh for them.
    EXPECT_EQ(nullptr, CreateKitMeshFromBytes(false, junk, sizeof(junk)));
    EXPECT_EQ(nullptr, CreateKitMeshFromBytes(true, junk, sizeof(junk)));
}

TEST(MeshColliders, RaysReportTheSourceTriangleAndScalesFollowTheTransform)
{
    PhysicsFixture physics;
    TestMesh quad;
    FillSplitQuad(quad);
    struct Case
    {
        Vector3f scale;
        bool baked;
        // Dividing the ray's x and y by the scale gives the point on the unscaled quad. For scale
        // 2, (1.5, 0.5) becomes (0.75, 0.25), below the diagonal, so face 1; for the mirrored
        // scale (1, -1, 1), (0.25, -0.75) becomes (0.25, 0.75), face 0. Of these scales, the
        // mirrored one alone is expected to be baked.
        Vector3f rayOrigin;
        int face;
    };
    // The quad's second triangle (1,1)-(1,0)-(0,0) lies below the diagonal.
    const Case cases[] = {
        {Vector3f(1, 1, 1), false, Vector3f(0.25f, 0.75f, -1), 0},
        {Vector3f(2, 2, 2), false, Vector3f(1.5f, 0.5f, -1), 1},
        {Vector3f(1, 2, 3), false, Vector3f(0.75f, 0.25f, -1), 1},
        {Vector3f(1, -1, 1), true, Vector3f(0.25f, -0.75f, -1), 0},
    };
    float z = 0;
    for (const Case& c : cases)
    {
        z += 10; // each case's quad apart from the others
        // The object starts without components so that its scale is in place before the collider
        // is added and given its mesh.
        GameObject& object = physics.Make("Quad", Vector3f(0, 0, z), {});
        Get<Transform>(object).SetLocalScale(c.scale);
        AddComponentsByNames(object, "MeshCollider", nullptr);
        MeshCollider& collider = Get<MeshCollider>(object);
        collider.SetSharedMesh(quad.get());
        ASSERT_NE(nullptr, collider.GetShape()) << c.scale.y;
        EXPECT_EQ(c.baked, collider.GetBakedScale()) << c.scale.y;
        RaycastHit hit;
        // The ray starts 1 in front of this case's quad and is 2 long, so it cannot reach a quad
        // of another case 10 away.
        ASSERT_TRUE(
            physics.manager().Raycast(Ray(c.rayOrigin + Vector3f(0, 0, z), Vector3f(0, 0, 1)), 2, hit, 0xFFFFFFFFu))
            << c.scale.y;
        EXPECT_EQ(c.face, hit.faceID) << c.scale.y;
        EXPECT_EQ(&collider, hit.collider);
    }
}

TEST(MeshColliders, ConcaveCollidersRefuseTriggersAndNonKinematicBodies)
{
    PhysicsFixture physics;
    TestMesh quad;
    FillSplitQuad(quad);
    GameObject& object = physics.Make("Quad", Vector3f(0, 0, 0), {"MeshCollider"});
    MeshCollider& collider = Get<MeshCollider>(object);
    collider.SetSharedMesh(quad.get());
    {
        LogCapture log;
        collider.SetIsTrigger(true);
        // A refused change leaves the flag as it was.
        EXPECT_FALSE(collider.GetIsTrigger());
        EXPECT_EQ(1, log.Count("Triggers on concave MeshColliders are not supported"));
    }
    // Convexity has to come first, because the trigger flag has just been refused on a concave
    // collider.
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    {
        LogCapture log;
        collider.SetConvex(false);
        EXPECT_TRUE(collider.GetConvex()) << "a trigger stays convex";
        EXPECT_EQ(1, log.Count("Triggers on concave MeshColliders are not supported"));
    }
    // The way back runs in the opposite order: while the collider is a trigger, SetConvex(false)
    // is refused as above.
    collider.SetIsTrigger(false);
    collider.SetConvex(false);
    ASSERT_NE(nullptr, collider.GetShape());
    // A body that simulates cannot carry triangles: no shape, one error at the next step.
    LogCapture log;
    // Adding a body that is not kinematic takes the shape away at once, but the error waits for a
    // step. Two steps are then run and must still give a single error.
    AddComponentsByNames(object, "Rigidbody", nullptr);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_EQ(0, log.Count("Non-convex MeshColliders with non-kinematic Rigidbodies"));
    physics.Step(2);
    EXPECT_EQ(1, log.Count("Non-convex MeshColliders with non-kinematic Rigidbodies are no longer supported"));
    // Kinematic, it carries them.
    Get<Rigidbody>(object).SetIsKinematic(true);
    // Clearing the mesh and setting it again has the collider build its shape anew, this time
    // under a kinematic body.
    collider.SetSharedMesh(nullptr);
    collider.SetSharedMesh(quad.get());
    EXPECT_NE(nullptr, collider.GetShape());
}

// A convex collider on a mesh without volume says what the kit makes of it, naming the collider
// and the mesh; a mesh with volume says nothing.
TEST(MeshColliders, ConvexMeshesWithoutVolumeSayWhatTheKitMakesOfThem)
{
    PhysicsFixture physics;
    struct Case
    {
        const char* name;
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        const char* message; // null: no message
        // True demands a shape at the end; for false, the message is what the case tests. A flat
        // mesh and a single point still get a shape.
        bool shape;
    };
    const Case cases[] = {
        {"tetrahedron",
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
         {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2},
         nullptr,
         true},
        {"flat",
         {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)},
         {0, 1, 2, 0, 2, 3},
         "has no volume (its points lie in a plane); the collider is the hull of those points",
         true},
        {"line",
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)},
         {0, 1, 2},
         "has no volume (its points lie on a line)",
         false},
        {"point",
         {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)},
         {0, 1, 2},
         "all its points are one point",
         true},
        {"empty", {}, {}, "is empty; the collider has no shape", false},
    };
    float z = 0;
    for (const Case& c : cases)
    {
        TestMesh mesh;
        mesh.Fill(c.positions, c.indices);
        (*mesh).SetName(c.name);
        z += 10;
        GameObject& object = physics.Make("Hull", Vector3f(0, 0, z), {"MeshCollider"});
        MeshCollider& collider = Get<MeshCollider>(object);
        // Convex is set before the mesh is assigned and before the capture starts, so the counted
        // messages come from building the convex mesh.
        collider.SetConvex(true);
        LogCapture log;
        collider.SetSharedMesh(mesh.get());
        if (c.message == nullptr)
            EXPECT_EQ(0, log.Count("MeshCollider on 'Hull'")) << c.name << ": " << log.Text();
        else
        {
            // The prefix and the explanation are counted separately: the first shows that the
            // message names both the collider and the mesh, the second that it gives the right
            // reason.
            EXPECT_EQ(1, log.Count((std::string("MeshCollider on 'Hull': convex mesh '") + c.name + "'").c_str()))
                << log.Text();
            EXPECT_EQ(1, log.Count(c.message)) << c.name << ": " << log.Text();
        }
        if (c.shape)
            EXPECT_NE(nullptr, collider.GetShape()) << c.name;
        // The mesh is destroyed at the end of this round while the object lives on in the fixture,
        // so the collider has to let go of it first.
        collider.SetSharedMesh(nullptr);
    }
}
