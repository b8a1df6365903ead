// The physics module's IPhysics object (published at the module's setup, withdrawn at its
// clean-up), its operations (as the scripting host, mesh filters' users and terrains call them), the cooked meshes a
// Mesh shares among its colliders, and the texture coordinate under a mesh collider's hit.
#include <cmath>
#include <vector>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/RaycastTexCoord.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
// A unit quad in the z = 0 plane: triangle 0 is (0,0)-(0,1)-(1,1), triangle 1 (0,0)-(1,1)-(1,0),
// with texture coordinates equal to the positions' x and y (the second set mirrored in u).
class QuadMesh
{
public:
    QuadMesh()
    {
        EnsurePhysicsClassesRegistered();
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    }
    ~QuadMesh() { DestroySingleObject(m_Mesh); }
    QuadMesh(const QuadMesh&) = delete;
    QuadMesh& operator=(const QuadMesh&) = delete;
    Mesh* get() const { return m_Mesh; }
    void AddUvs()
    {
        const Vector2f first[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        const Vector2f second[] = {Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1), Vector2f(0, 0)};
        m_Mesh->SetUv(0, first, 4);
        m_Mesh->SetUv(1, second, 4);
    }

private:
    Mesh* m_Mesh;
};

MeshCollider& MakeMeshCollider(PhysicsFixture& physics, Mesh* mesh, const Vector3f& position,
                               const Vector3f& scale = Vector3f(1, 1, 1))
{
    GameObject& object = physics.Make("Quad", position, {});
    Get<Transform>(object).SetLocalScale(scale);
    AddComponentsByNames(object, "MeshCollider", nullptr);
    MeshCollider& collider = Get<MeshCollider>(object);
    collider.SetSharedMesh(mesh);
    return collider;
}

const void* ShapeMesh(const MeshCollider& collider)
{
    const PhysicsKit::Geometry geometry = collider.GetShape()->getGeometry();
    return geometry.triangleMesh != nullptr ? static_cast<const void*>(geometry.triangleMesh)
                                            : static_cast<const void*>(geometry.convexMesh);
}
} // namespace

TEST(PhysicsModule, SetupPublishesTheInterfaceAndCleanupWithdrawsIt)
{
    EnsurePhysicsClassesRegistered();
    const ModuleLifetime physicsModule = GetModuleLifetime(PlayerModule::Physics);
    ASSERT_NE(nullptr, physicsModule.setup);
    ASSERT_NE(nullptr, physicsModule.cleanup);
    IPhysics* published = GetIPhysics();
    ASSERT_NE(nullptr, published);

    physicsModule.cleanup();
    EXPECT_EQ(nullptr, GetIPhysics());
    {
        // Without the module object a mesh has no shared cooked mesh and its colliders cook their own.
        PhysicsFixture physics;
        QuadMesh quad;
        EXPECT_EQ(nullptr, quad.get()->GetSharedKitMesh());
        MeshCollider& collider = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 0));
        ASSERT_NE(nullptr, collider.GetShape());
        EXPECT_FALSE(collider.GetUsesSharedKitMesh());
    }
    physicsModule.setup();
    ASSERT_NE(nullptr, GetIPhysics());
    physicsModule.setup(); // a second setup keeps the object it has
    IPhysics* again = GetIPhysics();
    physicsModule.setup();
    EXPECT_EQ(again, GetIPhysics());
}

TEST(PhysicsModule, OperationsReachTheBodiesCollidersAndCooking)
{
    PhysicsFixture physics;
    IPhysics& module = *GetIPhysics();
    physics.manager().SetGravity(Vector3f(0, -3, 1));
    EXPECT_EQ(Vector3f(0, -3, 1), module.GetGravity());

    GameObject& object = physics.Make("Body", Vector3f(0, 0, 0), {"Rigidbody", "BoxCollider"});
    Rigidbody& body = Get<Rigidbody>(object);
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    state.velocity = Vector3f(4, 0, 0);
    state.angularVelocity = Vector3f(0, 0, 2);
    module.SetRigidbodyState(body, state);
    const RigidbodyState read = module.GetRigidbodyState(body);
    EXPECT_TRUE(CompareApproximately(state.position, read.position)) << read.position.x;
    EXPECT_NEAR(1.0f, std::fabs(Dot(state.rotation, read.rotation)), 1e-5f);
    EXPECT_TRUE(CompareApproximately(state.velocity, read.velocity));
    EXPECT_TRUE(CompareApproximately(state.angularVelocity, read.angularVelocity));
    EXPECT_TRUE(CompareApproximately(state.velocity, module.GetRigidbodyVelocity(body)));

    GameObject& capsuleObject = physics.Make("Capsule", Vector3f(5, 0, 0), {"CapsuleCollider"});
    module.SetCapsuleColliderHeight(Get<CapsuleCollider>(capsuleObject), 2);
    EXPECT_EQ(2.0f, Get<CapsuleCollider>(capsuleObject).GetHeight());

    QuadMesh quad;
    MeshCollider& collider = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 10));
    EXPECT_EQ(quad.get()->GetInstanceID(), module.GetMeshColliderSharedMesh(collider));

    // Cooked bytes read back as the kind they were cooked as; anything else gives null.
    struct Case
    {
        bool convex;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        void* made = module.CreateKitMesh(*quad.get(), c.convex, Matrix4x4f::identity, 0);
        ASSERT_NE(nullptr, made) << c.convex;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        module.CookMeshToBytes(*quad.get(), c.convex, false, bytes);
        ASSERT_FALSE(bytes.empty()) << c.convex;
        void* read = module.CreateKitMeshFromBytes(c.convex, bytes.data(), uint32_t(bytes.size()));
        EXPECT_NE(nullptr, read) << c.convex;
        const uint8_t garbage[16] = {1, 2, 3};
        EXPECT_EQ(nullptr, module.CreateKitMeshFromBytes(c.convex, garbage, sizeof(garbage))) << c.convex;
        if (c.convex)
        {
            module.ReleaseKitConvexMesh(made);
            module.ReleaseKitConvexMesh(read);
        }
        else
        {
            module.ReleaseKitTriangleMesh(made);
            module.ReleaseKitTriangleMesh(read);
        }
    }
    module.ReleaseKitTriangleMesh(nullptr);
    module.ReleaseKitConvexMesh(nullptr);
    EXPECT_EQ(nullptr, module.CreateHeightField(nullptr));
}

namespace
{
// Stands for the scripting host's converter: remembers the record and its receiver.
class ConvertingScriptingHost final : public ScriptingHost
{
public:
    void* ConvertCollision(const Collision& record) override
    {
        converted = &record;
        convertedSide = record.receiverSide;
        return &managedCollision;
    }

    const Collision* converted = nullptr;
    int convertedSide = -1;
    int managedCollision = 0; // its address stands for the managed object
};
} // namespace

// The scripting host turns a collision message's record into its script argument through the
// interface, which hands it back to the host's converter; without a host (or a record) scripts
// get null.
TEST(PhysicsModule, CollisionRecordsReachTheBindingsConverter)
{
    EnsurePhysicsClassesRegistered();
    IPhysics& module = *GetIPhysics();

    Collision record;
    record.receiverSide = 1;
    EXPECT_EQ(nullptr, module.ConvertCollisionToScripting(&record)) << "no scripting host";
    ConvertingScriptingHost host;
    const ScopedScriptingHost installed(host);
    EXPECT_EQ(&host.managedCollision, module.ConvertCollisionToScripting(&record));
    EXPECT_EQ(&record, host.converted);
    EXPECT_EQ(1, host.convertedSide);
    host.converted = nullptr;
    EXPECT_EQ(nullptr, module.ConvertCollisionToScripting(nullptr));
    EXPECT_EQ(nullptr, host.converted) << "no record, no call";
}

// Network synchronisation and the like ask for a mesh filter's mesh by instance ID.
TEST(PhysicsModule, AMeshFiltersSharedMeshIsGivenByInstanceID)
{
    PhysicsFixture physics;
    QuadMesh quad;
    GameObject& object = physics.Make("Filtered", Vector3f(0, 0, 0), {"MeshFilter"});
    MeshFilter& filter = Get<MeshFilter>(object);
    EXPECT_EQ(0, GetIPhysics()->GetMeshFilterSharedMesh(filter)) << "no mesh";
    filter.SetSharedMesh(quad.get());
    EXPECT_EQ(quad.get()->GetInstanceID(), GetIPhysics()->GetMeshFilterSharedMesh(filter));
}

// A terrain's way: a height field made through the interface from a kit description, a static
// shape of it in the scene that rays hit at the sampled heights, and its release.
TEST(PhysicsModule, HeightFieldsAreMadeAndReleasedThroughTheInterface)
{
    PhysicsFixture physics;
    IPhysics& module = *GetIPhysics();
    // 4 rows of 3 samples, a peak of 10 at row 1, column 1, the rest 0; height scale 0.1, rows
    // 2 m apart along x, columns 1 m along z. Rays meet the peak, the middles of edges from it
    // (heights the cells' two triangles agree on) and the flat cell of rows 2 and 3.
    PhysicsKit::HeightFieldSample samples[12];
    samples[1 * 3 + 1].height = 10;
    PhysicsKit::HeightFieldDesc desc;
    desc.nbRows = 4;
    desc.nbColumns = 3;
    desc.samples.count = 12;
    desc.samples.stride = sizeof(PhysicsKit::HeightFieldSample);
    desc.samples.data = samples;
    auto* field = static_cast<PhysicsKit::HeightField*>(module.CreateHeightField(&desc));
    ASSERT_NE(nullptr, field);
    PhysicsKit::RigidStatic* ground =
        GetPhysicsSDK()->createRigidStatic(PhysicsKit::Transform(PhysicsKit::Vec3(10, 0, 0)));
    ASSERT_NE(nullptr, ground->createShape(PhysicsKit::Geometry::Heights(*field, 0.1f, 2, 1), *GetDefaultKitMaterial(),
                                           PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery));
    module.ReleaseKitHeightField(field); // the shape keeps its own reference
    GetPhysicsScene()->addActor(*ground);

    struct Case
    {
        float x, z, height;
    };
    for (const Case c : {Case{12, 1, 1}, Case{15, 0.5f, 0}, Case{11, 1, 0.5f}, Case{12, 1.5f, 0.5f}})
    {
        PhysicsKit::HitCallback hits(nullptr, 0);
        ASSERT_TRUE(GetPhysicsScene()->raycast(PhysicsKit::Vec3(c.x, 5, c.z), PhysicsKit::Vec3(0, -1, 0), 10, hits,
                                               PhysicsKit::kHitPosition | PhysicsKit::kHitDistance,
                                               PhysicsKit::QueryFilterData(), nullptr))
            << c.x << ", " << c.z;
        EXPECT_NEAR(c.height, hits.block.position.y, 1e-4f) << c.x << ", " << c.z;
    }
    ground->release();

    desc.nbRows = 1;
    EXPECT_EQ(nullptr, module.CreateHeightField(&desc)) << "one row";
    EXPECT_EQ(nullptr, module.CreateHeightField(nullptr));
    module.ReleaseKitHeightField(nullptr);
}

TEST(MeshColliders, CollidersOfOneMeshShareItsCookedMeshUntilTheMeshChanges)
{
    PhysicsFixture physics;
    QuadMesh quad;
    MeshCollider& first = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 0));
    MeshCollider& scaled = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 10), Vector3f(2, 2, 2));
    MeshCollider& mirrored = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 20), Vector3f(1, -1, 1));
    ASSERT_NE(nullptr, first.GetShape());
    ASSERT_NE(nullptr, scaled.GetShape());
    ASSERT_NE(nullptr, mirrored.GetShape());
    void* shared = quad.get()->GetSharedKitMesh();
    ASSERT_NE(nullptr, shared);
    EXPECT_TRUE(first.GetUsesSharedKitMesh());
    EXPECT_TRUE(scaled.GetUsesSharedKitMesh());
    EXPECT_FALSE(mirrored.GetUsesSharedKitMesh());
    EXPECT_EQ(shared, ShapeMesh(first));
    EXPECT_EQ(shared, ShapeMesh(scaled));
    EXPECT_NE(shared, ShapeMesh(mirrored));

    // Convex colliders share the mesh's convex copy.
    MeshCollider& convex = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 30));
    convex.SetConvex(true);
    ASSERT_NE(nullptr, convex.GetShape());
    EXPECT_TRUE(quad.get()->GetCollisionMeshData().HasConvexMesh());
    EXPECT_EQ(quad.get()->GetSharedKitConvexMesh(), ShapeMesh(convex));

    // New positions drop the shared copies; the shapes built from them keep working, and the
    // next collider gets a fresh copy cooked from the new positions.
    const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(0, 3, 0), Vector3f(3, 3, 0), Vector3f(3, 0, 0)};
    quad.get()->SetVertices(moved, 4);
    EXPECT_FALSE(quad.get()->GetCollisionMeshData().HasTriangleMesh());
    EXPECT_FALSE(quad.get()->GetCollisionMeshData().HasConvexMesh());
    RaycastHit hit;
    EXPECT_TRUE(physics.manager().Raycast(Ray(Vector3f(0.5f, 0.5f, -1), Vector3f(0, 0, 1)), 2, hit, ~0u));
    MeshCollider& later = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 40));
    ASSERT_NE(nullptr, later.GetShape());
    EXPECT_NE(shared, ShapeMesh(later));
    EXPECT_TRUE(physics.manager().Raycast(Ray(Vector3f(2.5f, 2.5f, 39), Vector3f(0, 0, 1)), 2, hit, ~0u));
    EXPECT_EQ(&later, hit.collider);
}

TEST(MeshColliders, AStoredMeshsBakedCollisionMeshIsTheShapeItsCollidersGet)
{
    PhysicsFixture physics;
    IPhysics& module = *GetIPhysics();
    // The bytes are cooked from a quad ten times the stored one's size, so a collider's bounds
    // tell which of the two it was given.
    QuadMesh stored;
    Mesh& large = *static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    const Vector3f corners[] = {Vector3f(0, 0, 0), Vector3f(0, 10, 0), Vector3f(10, 10, 0), Vector3f(10, 0, 0)};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    large.SetVertices(corners, 4);
    large.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    struct Case
    {
        const char* name;
        bool convex;
        bool readable; // bytes the module can read; others leave the collider to cook the mesh
        bool moved;    // positions set after loading: the bytes no longer describe the mesh
        float width;   // of the collider's bounds
    };
    const Case cases[] = {{"triangle mesh", false, true, false, 10.0f},
                          {"convex mesh", true, true, false, 10.0f},
                          {"unreadable triangle bytes", false, false, false, 1.0f},
                          {"unreadable convex bytes", true, false, false, 1.0f},
                          {"triangle mesh, positions set after loading", false, true, true, 1.0f}};
    float z = 0.0f;
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> baked(kMemTempAlloc), none(kMemTempAlloc);
        if (c.readable)
            module.CookMeshToBytes(large, c.convex, false, baked);
        else
            baked.assign(16, uint8_t(7));
        ASSERT_FALSE(baked.empty()) << c.name;
        const dynamic_array<uint8_t> bytes =
            MeshesTests::WithBakedCollision(*stored.get(), c.convex ? baked : none, c.convex ? none : baked);
        Mesh& loaded = *static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        EXPECT_EQ(bytes.size(), MeshesTests::ReadMesh<false>(loaded, bytes)) << c.name;
        loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(c.convex ? loaded.GetCollisionMeshData().HasBakedConvexMesh()
                             : loaded.GetCollisionMeshData().HasBakedTriangleMesh())
            << c.name << ": kept for the first collider";
        if (c.moved)
        {
            const Vector3f unit[] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
            loaded.SetVertices(unit, 4);
        }

        z += 20.0f;
        GameObject& object = physics.Make("Stored", Vector3f(0, 0, z), {});
        AddComponentsByNames(object, "MeshCollider", nullptr);
        MeshCollider& collider = Get<MeshCollider>(object);
        collider.SetConvex(c.convex);
        collider.SetSharedMesh(&loaded);
        ASSERT_NE(nullptr, collider.GetShape()) << c.name;
        EXPECT_NEAR(c.width, collider.GetBounds().GetExtent().x * 2.0f, 0.2f) << c.name; // a convex hull has a skin
        EXPECT_EQ(c.convex ? loaded.GetSharedKitConvexMesh() : loaded.GetSharedKitMesh(), ShapeMesh(collider))
            << c.name;
        DestroySingleObject(&loaded);
    }
    DestroySingleObject(&large);
}

TEST(MeshColliders, HitsGiveTheTextureCoordinateUnderThePoint)
{
    PhysicsFixture physics;
    QuadMesh quad;
    quad.AddUvs();
    MeshCollider& collider = MakeMeshCollider(physics, quad.get(), Vector3f(0, 0, 0));
    GameObject& boxObject = physics.Make("Box", Vector3f(5, 0, 0), {"BoxCollider"});
    QuadMesh bare; // no texture coordinates
    MeshCollider& bareCollider = MakeMeshCollider(physics, bare.get(), Vector3f(0, 0, 10));

    struct Case
    {
        Vector3f origin;
        int set;
        Vector2f expected;
    };
    const Case rays[] = {
        {Vector3f(0.25f, 0.75f, -1), 0, Vector2f(0.25f, 0.75f)},
        {Vector3f(0.75f, 0.25f, -1), 0, Vector2f(0.75f, 0.25f)},
        {Vector3f(0.75f, 0.25f, -1), 1, Vector2f(0.25f, 0.25f)},
        {Vector3f(0.6f, 0.3f, -1), 2, Vector2f(0.6f, 0.3f)}, // a set other than 1 reads the first
    };
    for (const Case& c : rays)
    {
        RaycastHit hit;
        ASSERT_TRUE(physics.manager().Raycast(Ray(c.origin, Vector3f(0, 0, 1)), 2, hit, ~0u)) << c.origin.x;
        const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, hit.faceID, c.set);
        EXPECT_NEAR(c.expected.x, uv.x, 1e-4f) << c.origin.x << " set " << c.set;
        EXPECT_NEAR(c.expected.y, uv.y, 1e-4f) << c.origin.x << " set " << c.set;
    }

    // (0, 0) wherever there is nothing to read.
    struct Nothing
    {
        const char* name;
        const Collider* collider;
        int face;
    };
    const Nothing nothing[] = {
        {"no collider", nullptr, 0},
        {"a box", &Get<BoxCollider>(boxObject), 0},
        {"a triangle the mesh lacks", &collider, 2},
        {"a negative triangle", &collider, -1},
        {"a mesh without texture coordinates", &bareCollider, 0},
    };
    for (const Nothing& n : nothing)
        EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexCoord(n.collider, Vector2f(0.2f, 0.3f), Vector3f(), n.face, 0))
            << n.name;
}

TEST(MeshColliders, KitShutdownTakesBackTheMeshesSharedCookedMeshes)
{
    EnsurePhysicsClassesRegistered();
    QuadMesh quad;
    ASSERT_NE(nullptr, quad.get()->GetSharedKitMesh());
    ASSERT_NE(nullptr, quad.get()->GetSharedKitConvexMesh());
    // The kit goes (as at the player's exit) while the mesh still exists: the mesh's copies go
    // back through the kit's allocator before it is gone, and the mesh's own end frees nothing.
    PhysicsManager::CleanupClass();
    EXPECT_FALSE(quad.get()->GetCollisionMeshData().HasTriangleMesh());
    EXPECT_FALSE(quad.get()->GetCollisionMeshData().HasConvexMesh());
    PhysicsManager::InitializeClass();
    EXPECT_NE(nullptr, quad.get()->GetSharedKitMesh()) << "cooked again with the new kit";
}
