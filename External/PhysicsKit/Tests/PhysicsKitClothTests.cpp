// The kit's cloth: fabric cooking (phases and tethers), refused input, the scene's step as a
// task, inertia from the frame's motion, separation constraints, virtual particles, swept
// contact, sleeping, and every allocation given back.
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitVecMath.h"
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

namespace PhysicsKitTesting
{
namespace
{
// An n x n grid of unit size in the x-z plane; particles of row 0 (z 0) get inverse weight
// `topWeight`.
struct Grid
{
    std::vector<ClothParticle> particles;
    std::vector<uint16_t> triangles;
    // The returned descriptor points into this grid's own vectors, so the grid must outlive its
    // use and the vectors must not grow meanwhile. Positions and inverse weights are interleaved
    // in ClothParticle, hence the same stride for both. The particle list must not be empty,
    // because element 0 is addressed.
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.points = &particles[0].pos;
        desc.pointStride = sizeof(ClothParticle);
        desc.pointCount = uint32_t(particles.size());
        desc.invMasses = &particles[0].invWeight;
        desc.invMassStride = sizeof(ClothParticle);
        desc.triangles = triangles.data();
        desc.triangleCount = uint32_t(triangles.size() / 3);
        return desc;
    }
};

// Particle (r, c) has index r * n + c, which the tests rely on when they name particles by number.
// n must be at least 2, since the spacing divides by n - 1; n = 3 gives a spacing of 0.5.
Grid MakeGrid(int n, float topWeight)
{
    Grid grid;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            grid.particles.push_back(
                ClothParticle(Vec3(float(c) / float(n - 1), 0, float(r) / float(n - 1)), r == 0 ? topWeight : 1));
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
        {
            // The cell's corners: with n = 3 the first cell has a = 0, b = 1, d = 3, e = 4, giving
            // triangles (0, 3, 1) and (1, 3, 4), which share the diagonal b-d.
            const uint16_t a = uint16_t(r * n + c), b = uint16_t(a + 1), d = uint16_t(a + n), e = uint16_t(d + 1);
            grid.triangles.insert(grid.triangles.end(), {a, d, b, b, d, e});
        }
    return grid;
}

class PhysicsKitClothTest : public PhysicsKitTest
{
protected:
    void TearDown() override
    {
        for (Cloth* cloth : cloths)
        {
            // Make cooks one fabric per cloth and keeps no other pointer to it, so it has to be
            // fetched before the cloth is released.
            ClothFabric* fabric = cloth->getFabric();
            cloth->release();
            fabric->release();
        }
        if (clothScene != nullptr)
            clothScene->release();
        PhysicsKitTest::TearDown();
    }

    // The scene is created on the first call and shared afterwards. A cloth stays in it until
    // TearDown, so in tests that loop over cases, later steps also simulate the cloths of earlier
    // cases.
    Cloth& Make(const Grid& grid, const Transform& pose = Transform())
    {
        if (clothScene == nullptr)
        {
            ClothSceneDesc desc;
            desc.cpuDispatcher = &dispatcher;
            clothScene = CreateClothScene(desc);
        }
        ClothFabric* fabric = ClothFabricCreate(grid.Desc(), Vec3(0, 0, 1), true);
        Cloth* cloth = CreateCloth(pose, *fabric, grid.particles.data(), 0);
        clothScene->addActor(*cloth);
        cloths.push_back(cloth);
        return *cloth;
    }

    // Each pass runs one whole step: simulate queues the work, RunAll executes it and fetchResults
    // closes the step. A failed ASSERT here leaves only this helper, not the calling test.
    void StepCloth(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            DoneTask completion;
            completion.setContinuation(clothScene->getTaskManager(), nullptr);
            ASSERT_TRUE(clothScene->simulate(dt, &completion));
            // Drops the test's own hold on the task, only after simulate has been handed it as the
            // step's completion.
            completion.removeReference();
            EXPECT_FALSE(clothScene->fetchResults(false)) << "the step waits for the dispatcher";
            dispatcher.RunAll();
            EXPECT_TRUE(completion.done) << "the completion task runs after the step";
            ASSERT_TRUE(clothScene->fetchResults(true));
        }
    }

    // The position is in the cloth's local frame; callers add the global pose for world space. It
    // is copied out before the unlock, after which the particle pointer must not be used.
    static Vec3 Particle(Cloth& cloth, uint32_t i)
    {
        ClothParticleData* data = cloth.lockParticleData(kClothDataReadable);
        const Vec3 p = data->particles[i].pos;
        data->unlock();
        return p;
    }

    ClothScene* clothScene = nullptr;
    std::vector<Cloth*> cloths;
};

TEST_F(PhysicsKitClothTest, FabricSortsEdgesIntoPhasesAndTethersToTheNearestFixedParticle)
{
    // 3 x 3 grid, gravity along z: edges along z are vertical, along x and the diagonals (45
    // degrees) horizontal.
    Grid grid = MakeGrid(3, 0);
    ClothFabric* fabric = ClothFabricCreate(grid.Desc(), Vec3(0, 0, 1), true);
    ASSERT_NE(nullptr, fabric);
    EXPECT_EQ(9u, fabric->getNbParticles());
    // Three columns of two edges each.
    EXPECT_EQ(6u, fabric->GetPhase(kClothPhaseVertical).size());
    EXPECT_EQ(6u + 4u, fabric->GetPhase(kClothPhaseHorizontal).size()) << "six along x, four diagonals";
    EXPECT_FALSE(fabric->GetPhase(kClothPhaseBending).empty());
    ASSERT_EQ(9u, fabric->GetTethers().size());
    // Particle 8 lies at (1, 0, 1). Of the fixed row, particle 2 at (1, 0, 0) is nearest at
    // distance 1; particle 1 is about 1.12 away and particle 0 about 1.41.
    EXPECT_EQ(2u, fabric->GetTethers()[8].anchor) << "particle 8 hangs from the corner above it";
    EXPECT_FLOAT_EQ(1.0f, fabric->GetTethers()[8].length);
    EXPECT_EQ(1u, fabric->GetTethers()[1].anchor) << "a fixed particle anchors itself";
    fabric->release();

    struct Bad
    {
        const char* name;
        // Written over the first triangle index. Nine points allow 0 to 8, so 9 is the first bad
        // value; 0 is what the grid already holds there, leaving the point count as the second
        // case's only error.
        uint16_t index;
        uint32_t pointCount;
    } bad[] = {{"index past the points", 9, 9}, {"no points", 0, 0}};
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        Grid broken = MakeGrid(3, 0);
        broken.triangles[0] = b.index;
        ClothMeshDesc desc = broken.Desc();
        desc.pointCount = b.pointCount;
        errors.reports.clear();
        EXPECT_EQ(nullptr, ClothFabricCreate(desc, Vec3(0, 0, 1), true));
        ASSERT_FALSE(errors.reports.empty());
        EXPECT_EQ(kErrorInvalidParameter, errors.reports[0].first);
    }
}

TEST_F(PhysicsKitClothTest, InertiaScaleDecidesWhetherParticlesFollowTheFrame)
{
    struct Case
    {
        float inertia;
        float expectedX; // of a free particle after the frame moved 1 m along x
    } cases[] = {{0, 1.0f}, {1, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inertia);
        Grid grid = MakeGrid(2, 1);
        Cloth& cloth = Make(grid);
        cloth.setActorFlag(kActorDisableGravity, true);
        cloth.setLinearInertiaScale(Vec3(c.inertia, c.inertia, c.inertia));
        cloth.setTargetPose(Transform(Vec3(1, 0, 0)));
        StepCloth(1);
        // Still a local position until the pose is added below. At scale 0 the particle is carried
        // along: local 0 plus pose 1 gives 1. At scale 1 it stays behind in the world: local -1
        // plus pose 1 gives 0.
        const Vec3 world = Particle(cloth, 0);
        EXPECT_NEAR(c.expectedX, world.x + cloth.getGlobalPose().p.x, 1e-4f);
    }
}

TEST_F(PhysicsKitClothTest, ConstraintsAndCollisionsHold)
{
    // A free 2 x 2 patch falls onto a sphere under its centre: virtual particles keep the
    // patch's middle out even though no particle lies above the sphere's top.
    Grid grid = MakeGrid(2, 1);
    Cloth& cloth = Make(grid);
    const ClothSphere sphere(Vec3(0.5f, -0.5f, 0.5f), 0.3f);
    cloth.setCollisionSpheres(&sphere, 1);
    // Each group of four is a triangle's three particles and an index into the weight table. These
    // are the grid's two triangles, both using entry 0, whose equal thirds place the virtual
    // particle at the centroid.
    const uint32_t indices[8] = {0, 2, 1, 0, 1, 2, 3, 0};
    const Vec3 third(1 / 3.0f, 1 / 3.0f, 1 / 3.0f);
    cloth.setVirtualParticles(2, indices, 1, &third);
    cloth.setTetherConfig(ClothTetherConfig{0, 1});
    StepCloth(60);
    // The centroid of the first triangle, where its virtual particle sits.
    const Vec3 middle = (Particle(cloth, 0) + Particle(cloth, 1) + Particle(cloth, 2)) * (1 / 3.0f);
    EXPECT_GE(VLength(middle - sphere.pos), 0.3f - 0.01f);

    // Separation constraints keep particles outside their spheres, motion constraints inside.
    std::vector<ClothSphere> separation(4, ClothSphere(Vec3(0, -10, 0), 9.5f));
    // The collision sphere goes first, so that only the constraints shape the second half.
    cloth.setCollisionSpheres(nullptr, 0);
    // Constraint arrays hold one sphere per particle, four here. The two sets can be met together:
    // the origin is 10 from the separation centre, beyond 9.5, and well within the motion radius
    // of 2.
    cloth.setSeparationConstraints(separation.data());
    std::vector<ClothSphere> motion(4, ClothSphere(Vec3(0, 0, 0), 2.0f));
    cloth.setMotionConstraints(motion.data());
    StepCloth(30);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(VLength(Particle(cloth, i) - Vec3(0, -10, 0)), 9.5f - 1e-3f);
        EXPECT_LE(VLength(Particle(cloth, i)), 2.0f + 1e-3f);
    }
    cloth.setMotionConstraints(nullptr);
    EXPECT_EQ(0u, cloth.getNbMotionConstraints());
}

TEST_F(PhysicsKitClothTest, SweptContactStopsAFastParticleCrossingAThinSphere)
{
    for (bool swept : {false, true})
    {
        SCOPED_TRACE(swept);
        Grid grid = MakeGrid(2, 1);
        Cloth& cloth = Make(grid);
        cloth.setActorFlag(kActorDisableGravity, true);
        cloth.setClothFlag(kClothSweptContact, swept);
        cloth.setSolverFrequency(1); // one iteration per step
        // Every particle moves 1 m down per step, through a sphere of radius 0.1 under particle 0.
        ClothParticleData* data = cloth.lockParticleData(kClothDataReadable);
        std::vector<ClothParticle> previous(data->particles, data->particles + 4);
        data->unlock();
        // Raising the previous positions by 1 while the current ones stay gives each particle a
        // downward motion of 1 per step.
        for (ClothParticle& p : previous)
            p.pos.y += 1;
        cloth.setParticles(nullptr, previous.data());
        const ClothSphere sphere(Vec3(0, -0.5f, 0), 0.1f);
        // Particle 0 goes from y = 0 to about -1 while the sphere spans -0.6 to -0.4, so both end
        // points are outside it and only a test along the path finds the contact.
        cloth.setCollisionSpheres(&sphere, 1);
        StepCloth(1);
        EXPECT_EQ(swept, Particle(cloth, 0).y > -0.5f) << "above the sphere only with swept contact";
    }
}

TEST_F(PhysicsKitClothTest, AStillClothFallsAsleepAndAMovedFrameWakesIt)
{
    Grid grid = MakeGrid(3, 0);
    Cloth& cloth = Make(grid);
    cloth.setSleepLinearVelocity(0.5f);
    cloth.setDampingCoefficient(Vec3(1, 1, 1));
    StepCloth(60);
    EXPECT_TRUE(cloth.isSleeping());
    cloth.setTargetPose(Transform(Vec3(0, 1, 0)));
    // The new pose takes effect during a step, so one is needed before the wake-up and the frame's
    // height can be checked.
    StepCloth(1);
    EXPECT_FALSE(cloth.isSleeping());
    EXPECT_EQ(1.0f, cloth.getGlobalPose().p.y);
}
} // namespace
} // namespace PhysicsKitTesting
