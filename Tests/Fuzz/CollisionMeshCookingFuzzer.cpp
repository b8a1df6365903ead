// One input is a collision mesh given to the physics kit's cooking: the first byte chooses convex
// or triangles, 16- or 32-bit indices and whether the rest is cooked bytes read back as they are;
// otherwise a 16-bit point count, the points (three floats each) and the triangles' indices
// follow. Whatever cooks is read back into a kit mesh, which a shape then uses in a scene that
// takes one step and one ray.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
// Bit 8 of the same byte flips the triangle normals, and the top four bits set the convex vertex
// limit.
enum CookingFuzzMode : uint8_t
{
    kCookingFuzzConvex = 1,
    kCookingFuzz16Bit = 2,
    kCookingFuzzCookedBytes = 4,
};

struct FuzzAllocator : PhysicsKit::AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 becomes 35, then 32 once the low four bits are cleared.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

struct QuietErrors : PhysicsKit::ErrorCallback
{
    void reportError(PhysicsKit::ErrorCode, const char*, const char*, int) override {}
};

// Cooking appends at the end while mesh creation reads from readAt, so one stream serves both in
// turn without being rewound.
struct ByteStream : PhysicsKit::OutputStream, PhysicsKit::InputStream
{
    std::vector<uint8_t> bytes;
    size_t readAt = 0;
    uint32_t write(const void* source, uint32_t count) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // Gives fewer bytes than asked near the end, and 0 once all are read. readAt never passes
        // bytes.size(), so the subtraction cannot wrap.
        size_t n = std::min<size_t>(count, bytes.size() - readAt);
        if (n != 0)
            std::memcpy(destination, bytes.data() + readAt, n);
        readAt += n;
        return static_cast<uint32_t>(n);
    }
};

// Static because the foundation is given references to both and is never released here.
FuzzAllocator s_Allocator;
QuietErrors s_Errors;
PhysicsKit::Physics* s_Physics = nullptr;
PhysicsKit::Cooking* s_Cooking = nullptr;
PhysicsKit::Material* s_Material = nullptr;

// Runs each task to its end on the thread that submits it, so no worker threads are needed. The
// task is released only after it has run.
struct InlineDispatcher : PhysicsKit::CpuDispatcher
{
    void submitTask(PhysicsKit::BaseTask& task) override
    {
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
} s_Dispatcher;

// The mesh in a scene: a dynamic body drops on it for a step, a ray goes down through it.
void UseMesh(bool convex, void* mesh)
{
    PhysicsKit::SceneDesc desc;
    desc.gravity = PhysicsKit::Vec3(0, -9.81f, 0);
    desc.cpuDispatcher = &s_Dispatcher;
    PhysicsKit::Scene* scene = s_Physics->createScene(desc);
    PhysicsKit::RigidStatic* actor = s_Physics->createRigidStatic(PhysicsKit::Transform());
    PhysicsKit::Geometry geometry =
        convex ? PhysicsKit::Geometry::Convex(*static_cast<PhysicsKit::ConvexMesh*>(mesh))
               : PhysicsKit::Geometry::Triangles(*static_cast<PhysicsKit::TriangleMesh*>(mesh));
    actor->createShape(geometry, *s_Material, PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery);
    scene->addActor(*actor);
    // The sphere spans y from -0.3 to 0.7, so it already overlaps the origin when the single step
    // begins.
    PhysicsKit::RigidDynamic* ball = s_Physics->createRigidDynamic(PhysicsKit::Transform(PhysicsKit::Vec3(0, 0.2f, 0)));
    ball->createShape(PhysicsKit::Geometry::Sphere(0.5f), *s_Material, PhysicsKit::kShapeSimulation);
    scene->addActor(*ball);
    // Results are fetched only for a step that really started.
    if (scene->simulate(0.02f))
        scene->fetchResults(true);
    PhysicsKit::HitCallback hits(nullptr, 0);
    // Starting at y = 100 with length 200, the ray reaches down to y = -100.
    scene->raycast(PhysicsKit::Vec3(0, 100, 0), PhysicsKit::Vec3(0, -1, 0), 200, hits, 0x8F,
                   PhysicsKit::QueryFilterData(), nullptr);
    // Both actors go before their scene, and all of them before the caller releases the mesh that
    // the shape uses.
    ball->release();
    actor->release();
    scene->release();
}

// The result is untyped, so the same convex flag must go to UseMesh and ReleaseMesh, which cast it
// back by that flag alone.
void* ReadMesh(bool convex, ByteStream& stream)
{
    return convex ? static_cast<void*>(s_Physics->createConvexMesh(stream))
                  : static_cast<void*>(s_Physics->createTriangleMesh(stream));
}

void ReleaseMesh(bool convex, void* mesh)
{
    if (convex)
        static_cast<PhysicsKit::ConvexMesh*>(mesh)->release();
    else
        static_cast<PhysicsKit::TriangleMesh*>(mesh)->release();
}
} // namespace

static int InitializeTarget(int*, char***)
{
    // The physics and cooking objects are both built on this foundation, and the material needs
    // the physics object.
    PhysicsKit::Foundation* foundation = PhysicsKit::CreateFoundation(PhysicsKit::kKitVersion, s_Allocator, s_Errors);
    s_Physics = PhysicsKit::CreatePhysics(PhysicsKit::kKitVersion, *foundation, PhysicsKit::TolerancesScale());
    s_Cooking = PhysicsKit::CreateCooking(PhysicsKit::kKitVersion, *foundation, PhysicsKit::CookingParams());
    s_Material = s_Physics->createMaterial(0.5f, 0.5f, 0);
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    // The mode byte and the two-byte point count must be present; this also keeps size - 3 below
    // from wrapping.
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    const bool convex = (mode & kCookingFuzzConvex) != 0;
    ByteStream stream;
    if ((mode & kCookingFuzzCookedBytes) != 0)
    {
        // These bytes skip cooking and go straight to the mesh reader.
        stream.bytes.assign(data + 1, data + size);
    }
    else
    {
        uint16_t pointCount;
        // Copied because data + 1 need not be aligned for a 16-bit read.
        std::memcpy(&pointCount, data + 1, sizeof(pointCount));
        // Takes the smaller of the promised points and the whole points present. With size 40 and
        // a count of 5, 60 bytes are promised but 37 remain, so 36 are used: three points.
        size_t pointBytes = std::min<size_t>(size_t(pointCount) * 12, (size - 3) / 12 * 12);
        std::vector<float> points(pointBytes / 4);
        if (pointBytes != 0)
            std::memcpy(points.data(), data + 3, pointBytes);
        const uint8_t* indexData = data + 3 + pointBytes;
        const size_t indexBytes = size - 3 - pointBytes;
        const bool sixteen = (mode & kCookingFuzz16Bit) != 0;
        const size_t indexSize = sixteen ? 2 : 4;
        // Keeps whole triangles only: 20 bytes of 16-bit indices give 18, which is three
        // triangles. The index values are not checked against the point count here, so
        // out-of-range ones reach the cooker.
        std::vector<uint8_t> indices(indexData, indexData + indexBytes / (3 * indexSize) * (3 * indexSize));
        bool cooked;
        if (convex)
        {
            PhysicsKit::ConvexMeshDesc desc;
            desc.points = {static_cast<uint32_t>(points.size() / 3), 12, points.data()};
            // Ranges from 4 to 244 in steps of 16; a mode of 0x31 gives 4 + 3 * 16 = 52.
            desc.vertexLimit = 4 + (mode >> 4) * 16;
            cooked = s_Cooking->cookConvexMesh(desc, stream);
        }
        else
        {
            PhysicsKit::TriangleMeshDesc desc;
            desc.points = {static_cast<uint32_t>(points.size() / 3), 12, points.data()};
            desc.triangles = {static_cast<uint32_t>(indices.size() / (3 * indexSize)), uint32_t(3 * indexSize),
                              indices.data()};
            desc.flags =
                (sixteen ? PhysicsKit::kMesh16BitIndices : 0u) | ((mode & 8) != 0 ? PhysicsKit::kMeshFlipNormals : 0u);
            cooked = s_Cooking->cookTriangleMesh(desc, stream);
        }
        // A refused mesh is a normal end for an input.
        if (!cooked)
            return 0;
    }
    // Creation may yield null, notably for raw cooked bytes, and then there is nothing to use or
    // release.
    if (void* mesh = ReadMesh(convex, stream))
    {
        UseMesh(convex, mesh);
        ReleaseMesh(convex, mesh);
    }
    return 0;
}

KAVRI_FUZZ_TARGET(CollisionMeshCookingFuzzer, InitializeTarget, TestOneInput);
