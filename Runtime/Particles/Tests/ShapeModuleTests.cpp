// Where the shape module puts new particles and where it sends them: each shape's region and
// direction, the emitter's scale, the fixed seed's repeat, and mesh emission (vertex, edge and
// triangle placement, vertex colours, strips, refused and empty meshes) with a real mesh.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Particles/ParticleSystemCore.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

using namespace Particles;

namespace
{
constexpr int kParticles = 200;

// A system that bursts kParticles particles from the shape at its first step and reports them
// before they move.
struct ShapeSystem : ParticleSystemCore
{
    ShapeSystem()
    {
        // The seed is set before ResetSeeds, so that each ShapeSystem draws the same random
        // numbers. The test of the fixed seed relies on this.
        settings.randomSeed = 31;
        ResetSeeds();
        // With no rate emission, the single burst is the only source, and the count after one step
        // is exactly kParticles.
        emissionModule.rate.SetScalar(0.0f);
        emissionModule.m_BurstCount = 1;
        emissionModule.burstCounts[0] = kParticles;
        runtime.playing = true;
    }
    // Change the shape before this call, since the burst takes place in it. A failed ASSERT leaves
    // only this function, not the test that called it.
    void Emit()
    {
        Update(0.02f);
        ASSERT_EQ(particles.GetCount(), size_t(kParticles));
    }
};

TEST(ShapeModule, EachShapeKeepsItsParticlesInItsRegionAndDirection)
{
    struct Case
    {
        const char* name;
        // Changes only what the case is about; the other fields keep the shape module's defaults.
        std::function<void(ShapeModule&)> set;
        // Gets the position as emitted and the velocity scaled to length 1, and must hold for each
        // of the particles.
        std::function<bool(const Vector3f& position, const Vector3f& direction)> holds;
    } cases[] = {
        {"default cone: radius 1 in the base plane, within 25 degrees of +z", [](ShapeModule&) {},
         [](const Vector3f& p, const Vector3f& d) {
             // 0.4364 is 25 degrees in radians, rounded up. A direction within that angle of +z
             // has a z of at least its cosine, less a small allowance for rounding.
             return Magnitude(Vector3f(p.x, p.y, 0)) <= 1.0001f && p.z == 0.0f && d.z >= std::cos(0.4364f) - 1e-4f;
         }},
        {"cone of angle 0 goes along +z", [](ShapeModule& s) { s.angle = 0.0f; },
         [](const Vector3f&, const Vector3f& d) { return std::fabs(d.z - 1.0f) < 1e-5f; }},
        {"sphere within its radius", [](ShapeModule& s) { s.type = kShapeSphere, s.radius = 2.0f; },
         [](const Vector3f& p, const Vector3f&) { return Magnitude(p) <= 2.0001f; }},
        {"sphere surface on its radius", [](ShapeModule& s) { s.type = kShapeSphereSurface, s.radius = 2.0f; },
         [](const Vector3f& p, const Vector3f& d) { return std::fabs(Magnitude(p) - 2.0f) < 1e-4f && Dot(p, d) > 0; }},
        {"hemispheres never go below z = 0", [](ShapeModule& s) { s.type = kShapeHemisphere; },
         [](const Vector3f& p, const Vector3f&) { return p.z >= 0.0f; }},
        {"hemisphere surface", [](ShapeModule& s) { s.type = kShapeHemisphereSurface; },
         [](const Vector3f& p, const Vector3f&) { return p.z >= 0.0f; }},
        {"a box of height 0 is a flat rectangle, all along +z",
         [](ShapeModule& s) { s.type = kShapeBox, s.boxX = 4.0f, s.boxY = 0.0f; },
         [](const Vector3f& p, const Vector3f& d) {
             // The box is centred, so boxX = 4 allows x from -2 to 2. The direction can be
             // compared exactly: its x and y are 0, and z is divided by itself.
             return p.y == 0.0f && std::fabs(p.x) <= 2.0f && std::fabs(p.z) <= 0.5f && d == Vector3f(0, 0, 1);
         }},
        {"a circle of arc 90 stays in the first quadrant", [](ShapeModule& s) { s.type = kShapeCircle, s.arc = 90.0f; },
         [](const Vector3f& p, const Vector3f&) { return p.x >= -1e-6f && p.y >= -1e-6f && p.z == 0.0f; }},
        {"a circle of arc 0 lies on +x", [](ShapeModule& s) { s.type = kShapeCircleRim, s.arc = 0.0f; },
         [](const Vector3f& p, const Vector3f&) { return std::fabs(p.x - 1.0f) < 1e-6f && std::fabs(p.y) < 1e-6f; }},
        {"line on the x axis moving along +y", [](ShapeModule& s) { s.type = kShapeLine, s.radius = 3.0f; },
         [](const Vector3f& p, const Vector3f& d) {
             // The radius is half the line's length: 3 allows x from -3 to 3.
             return std::fabs(p.x) <= 3.0f && p.y == 0.0f && p.z == 0.0f && d == Vector3f(0, 1, 0);
         }},
        {"cone body within its length",
         [](ShapeModule& s) { s.type = kShapeConeBody, s.angle = 0.0f, s.length = 2.0f; },
         [](const Vector3f& p, const Vector3f&) { return p.z >= 0.0f && p.z <= 2.0001f; }},
        {"cone rim on the base circle", [](ShapeModule& s) { s.type = kShapeConeRim; },
         [](const Vector3f& p, const Vector3f&) { return std::fabs(Magnitude(p) - 1.0f) < 1e-4f; }},
        {"random directions leave the shape's region",
         [](ShapeModule& s) { s.type = kShapeBox, s.randomDirection = true; },
         [](const Vector3f& p, const Vector3f& d) {
             // A random direction has no expected heading, so only its unit length is checked,
             // together with the position still lying in the box.
             return std::fabs(Magnitude(d) - 1.0f) < 1e-4f && std::fabs(p.x) <= 0.5f;
         }},
    };
    for (const Case& c : cases)
    {
        // A new system for each case, so that settings and particles of one shape do not reach the
        // next.
        ShapeSystem system;
        c.set(system.shapeModule);
        system.Emit();
        for (int i = 0; i < kParticles; ++i)
        {
            // The velocity includes the start speed, so it is divided by its length to leave the
            // direction. The lower bound of 1e-6 avoids a division by zero for a particle at rest.
            const Vector3f d = system.particles.velocity[size_t(i)];
            ASSERT_TRUE(c.holds(system.particles.position[size_t(i)], d / std::max(Magnitude(d), 1e-6f)))
                << c.name << ": particle " << i;
        }
    }
}

TEST(ShapeModule, TheEmittersScaleStretchesThePositionsAndAFixedSeedRepeats)
{
    ShapeSystem first, second, scaled;
    for (ShapeSystem* system : {&first, &second, &scaled})
        system->shapeModule.type = kShapeSphere;
    // Only x is scaled. The three systems draw the same numbers, so particle i of the scaled one
    // must have exactly twice the x of particle i of the first.
    scaled.runtime.transformScale = Vector3f(2, 1, 1);
    first.Emit();
    second.Emit();
    scaled.Emit();
    for (size_t i = 0; i < size_t(kParticles); ++i)
    {
        EXPECT_EQ(first.particles.position[i], second.particles.position[i]);
        EXPECT_FLOAT_EQ(scaled.particles.position[i].x, 2 * first.particles.position[i].x);
    }
}

TEST(ShapeModule, LoadingClampsTheShape)
{
    ShapeModule module;
    module.type = 40;
    module.placementMode = -1;
    module.angle = 120.0f;
    module.radius = 0.0f;
    module.length = -1.0f;
    // NaN compares false with every bound, so it needs its own case next to the values that are
    // merely out of range. It is expected to become 0.
    module.boxY = std::nanf("");
    module.arc = 500.0f;
    module.CheckConsistency();
    EXPECT_EQ(module.type, kShapeLine);
    EXPECT_EQ(module.placementMode, kPlacementVertex);
    EXPECT_EQ(module.angle, 90.0f);
    // The radius has a lower limit above zero, unlike the length and the box size, which may be 0.
    EXPECT_EQ(module.radius, 0.01f);
    EXPECT_EQ(module.length, 0.0f);
    EXPECT_EQ(module.boxY, 0.0f);
    EXPECT_EQ(module.arc, 360.0f);
}

TEST(MeshSamples, IndicesPastTheVerticesAreRefused)
{
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint32_t good[3] = {0, 1, 2};
    // The first triangle is valid; the second uses index 3, one past the last of three vertices.
    // One such index refuses the whole mesh.
    const uint32_t bad[6] = {0, 1, 2, 0, 2, 3};
    MeshSamples samples;
    EXPECT_TRUE(samples.Build(positions, nullptr, nullptr, 3, good, 3));
    EXPECT_FLOAT_EQ(samples.GetTotalArea(), 0.5f);
    // The same samples were filled by the call before, so this also shows that a refused build
    // clears them instead of keeping the old triangles.
    EXPECT_FALSE(samples.Build(positions, nullptr, nullptr, 3, bad, 6));
    EXPECT_TRUE(samples.IsEmpty());
}

// A mesh made for a test: a unit square of two triangles in the xy plane, red at the origin,
// normals along +z; destroyed with the test.
class ShapeMeshTest : public ParticleTests::ParticleSceneTest
{
protected:
    void SetUp() override
    {
        ParticleSceneTest::SetUp();
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        // The corners lie at 0 and 2, which gives the area of 4 and the position limits that the
        // tests below use.
        const Vector3f positions[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        const ColorRGBA32 colors[4] = {
            {255, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetNormals(normals, 4);
        m_Mesh->SetColors(colors, 4);
        SetTriangles(kPrimitiveTriangles);
    }
    void TearDown() override
    {
        // The mesh goes before the scene is torn down. A test that destroys the mesh itself must
        // set m_Mesh to null, or it would be destroyed a second time here.
        DestroySingleObject(m_Mesh);
        ParticleSceneTest::TearDown();
    }
    void SetTriangles(int topology)
    {
        // Both triangles share the edge from vertex 1 to vertex 2, the diagonal. The strip 0, 1,
        // 2, 3 describes the same two triangles with four indices.
        const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
        const uint16_t strip[4] = {0, 1, 2, 3};
        if (topology == kPrimitiveTriangleStrip)
            m_Mesh->SetIndices(strip, 4, 0, topology);
        else if (topology == kPrimitiveTriangles)
            m_Mesh->SetIndices(list, 6, 0, topology);
        else
            m_Mesh->SetIndices(strip, 4, 0, topology);
    }
    // Each call replaces m_System, so a reference from an earlier call is no longer valid
    // afterwards.
    ShapeSystem& MeshSystem(int32_t placement)
    {
        m_System = std::make_unique<ShapeSystem>();
        m_System->shapeModule.type = kShapeMesh;
        m_System->shapeModule.placementMode = placement;
        m_System->shapeModule.m_Mesh = m_Mesh;
        // This core stands alone, with no ParticleSystem to link it to the mesh, so the samples
        // are built by hand. SetTriangles therefore has to come before MeshSystem.
        m_System->shapeModule.RebuildMeshSamples();
        return *m_System;
    }
    Mesh* m_Mesh = nullptr;
    std::unique_ptr<ShapeSystem> m_System;
};

TEST_F(ShapeMeshTest, PlacesParticlesOnVerticesEdgesAndTriangles)
{
    for (int32_t placement : {kPlacementVertex, kPlacementEdge, kPlacementTriangle})
    {
        ShapeSystem& system = MeshSystem(placement);
        ASSERT_EQ(system.shapeModule.GetMeshSamples().GetTriangleCount(), 2u);
        system.Emit();
        // Collected over all particles of one placement, because a single particle need not touch
        // all three kinds of edge.
        bool onEdges[3] = {};
        for (size_t i = 0; i < size_t(kParticles); ++i)
        {
            const Vector3f p = system.particles.position[i];
            ASSERT_TRUE(p.x >= -1e-5f && p.x <= 2.00001f && p.y >= -1e-5f && p.y <= 2.00001f && p.z == 0.0f)
                << placement;
            const Vector3f d = system.particles.velocity[i];
            // The z part equals the full length only if x and y are near 0 and z is not negative,
            // so this checks the heading at any speed.
            EXPECT_NEAR(d.z, Magnitude(d), 1e-5f) << "along the normal";
            // Vertex placement copies a corner without blending, so each coordinate is exactly 0
            // or 2, and the remainder by 2 is exactly 0.
            if (placement == kPlacementVertex)
                EXPECT_TRUE(std::fmod(p.x, 2.0f) == 0.0f && std::fmod(p.y, 2.0f) == 0.0f);
            // The three edges of either triangle: the square's sides and its diagonal.
            onEdges[0] |= std::fabs(p.x) < 1e-5f || std::fabs(p.x - 2) < 1e-5f;
            onEdges[1] |= std::fabs(p.y) < 1e-5f || std::fabs(p.y - 2) < 1e-5f;
            // Points on the diagonal from (2, 0) to (0, 2) have x + y = 2, such as (0.5, 1.5).
            onEdges[2] |= std::fabs(p.x + p.y - 2) < 1e-5f;
            if (placement == kPlacementVertex && p == Vector3f::zero)
                EXPECT_EQ(system.particles.color[i], ColorRGBA32(255, 0, 0, 255)) << "tinted by the vertex colour";
        }
        // Checked for edge placement only: triangle placement fills the inside and may miss the
        // edges.
        if (placement == kPlacementEdge)
            EXPECT_TRUE(onEdges[0] && onEdges[1] && onEdges[2]) << "edge placement reaches every edge";
    }
}

TEST_F(ShapeMeshTest, AStripSamplesTheSameSurfaceAndOtherTopologiesEmitNothingFromTheMesh)
{
    SetTriangles(kPrimitiveTriangleStrip);
    ShapeSystem& strip = MeshSystem(kPlacementTriangle);
    // A strip of four indices makes 4 - 2 = 2 triangles, and the square of side 2 keeps its area
    // of 4.
    EXPECT_EQ(strip.shapeModule.GetMeshSamples().GetTriangleCount(), 2u);
    EXPECT_FLOAT_EQ(strip.shapeModule.GetMeshSamples().GetTotalArea(), 4.0f);

    SetTriangles(kPrimitiveLines);
    ShapeSystem& lines = MeshSystem(kPlacementTriangle);
    EXPECT_TRUE(lines.shapeModule.GetMeshSamples().IsEmpty());
    // Empty samples do not stop the emission: Emit still expects the full count, with the
    // particles left at their start values.
    lines.Emit();
    EXPECT_EQ(lines.particles.position[0], Vector3f::zero) << "the start position stays";
    EXPECT_EQ(lines.particles.velocity[0], Vector3f(0, 0, 1)) << "along the emitter's z axis";
}

TEST_F(ShapeMeshTest, ASystemFollowsItsShapeMeshsChangesAndDeletion)
{
    ParticleSystem& system = MakeSystem("mesh");
    system.GetCore().shapeModule.type = kShapeMesh;
    system.GetCore().shapeModule.m_Mesh = m_Mesh;
    // Linking fills the samples, and from here on the test does not rebuild them itself. The later
    // counts can change only because the mesh reports to the system.
    system.LinkShapeMesh();
    EXPECT_EQ(system.GetCore().shapeModule.GetMeshSamples().GetTriangleCount(), 2u);
    const uint16_t one[3] = {0, 1, 2};
    m_Mesh->SetIndices(one, 3, 0, kPrimitiveTriangles);
    EXPECT_EQ(system.GetCore().shapeModule.GetMeshSamples().GetTriangleCount(), 1u) << "the mesh told its users";
    DestroySingleObject(m_Mesh);
    // Keeps TearDown from destroying the mesh again.
    m_Mesh = nullptr;
    EXPECT_TRUE(system.GetCore().shapeModule.GetMeshSamples().IsEmpty());
}
} // namespace
