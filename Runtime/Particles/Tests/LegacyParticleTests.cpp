// The legacy particle components: emission by rate and bursts with their limits, script access to
// the particles, the ellipsoid and mesh emitters' start places, the animator's step and the world
// collider's bounces through a stand-in raycast interface.
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/LegacyParticleAnimator.h"
#include "Runtime/Particles/LegacyShapeEmitters.h"
#include "Runtime/Particles/LegacyWorldParticleCollider.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The base of the legacy tests. Emitters are mostly driven by calling UpdateParticleSystem with a
// chosen time, and particles are pushed straight into their arrays, so the expected numbers do not
// depend on the frame clock.
class LegacyParticleTest : public ParticleTests::ParticleSceneTest
{
protected:
    // A game object with an ellipsoid emitter (a point: no ellipsoid, no random velocity) and the
    // other legacy components named.
    EllipsoidParticleEmitter& MakeEmitter(const char* others = nullptr)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Sparks", "Transform", "EllipsoidParticleEmitter", nullptr);
        m_Objects.push_back(&gameObject);
        // The other components are added after the emitter, so one helper serves tests that need
        // an animator or a collider as well as those where nothing may age the particles.
        if (others != nullptr)
            AddComponentsByNames(gameObject, others, nullptr);
        EllipsoidParticleEmitter& emitter = *gameObject.QueryComponent<EllipsoidParticleEmitter>();
        // With a zero ellipsoid the start offset is zero, so random start places cannot disturb
        // tests that look at counts or bounds.
        emitter.ellipsoid = Vector3f::zero;
        return emitter;
    }
    static ManagedParticle Value(float x, float energy, float startEnergy)
    {
        ManagedParticle value = {};
        value.position = Vector3f(x, 0.0f, 0.0f);
        value.size = 1.0f;
        value.rotation = 90.0f;
        value.energy = energy;
        value.startEnergy = startEnergy;
        // Green 0.5 and alpha 2 are chosen for the way back: 0.5 × 255 = 127.5 is stored as 128,
        // and the alpha above 1 is clamped.
        value.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 2.0f);
        return value;
    }
    // Size 1 makes size factors and the collider's size-relative offset directly readable in the
    // results. Energy equals start energy, so the particle begins at full life.
    static Particle Moving(const Vector3f& position, const Vector3f& velocity, float energy = 5.0f)
    {
        Particle p = {};
        p.position = position;
        p.velocity = velocity;
        p.size = 1.0f;
        p.energy = p.startEnergy = energy;
        p.color = ColorRGBA32(255, 255, 255, 255);
        return p;
    }
};

TEST_F(LegacyParticleTest, ContinuousEmissionCarriesFractionsAndFillsItsReservation)
{
    // Rate 4 at 0.125 s a step: half a particle a step.
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    emitter.minEmission = emitter.maxEmission = 4.0f;
    // The owed amount grows 0.5, 1, 1.5, 2, 2.5, 3, and the count is its whole part. Both factors
    // are powers of two, so the sums are exact and no step can fall just short.
    const size_t expected[] = {0, 1, 1, 2, 2, 3};
    for (size_t step = 0; step < 6; ++step)
    {
        emitter.UpdateParticleSystem(0.125f);
        EXPECT_EQ(expected[step], emitter.GetParticles().size()) << "step " << step;
    }

    struct Case
    {
        float energy, emission;
        size_t reserved;
    };
    // The reservation is the longest energy times the highest rate, rounded up and capped: 3 × 50
    // = 150, 2.5 × 3 = 7.5 gives 8, and 100 × 200 = 20000 is cut to the particle limit.
    const Case cases[] = {{3.0f, 50.0f, 150}, {2.5f, 3.0f, 8}, {100.0f, 200.0f, kMaxLegacyParticles}};
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter& filling = MakeEmitter();
        filling.minEnergy = filling.maxEnergy = c.energy;
        filling.minEmission = filling.maxEmission = c.emission;
        filling.UpdateParticleSystem(0.02f);
        EXPECT_EQ(c.reserved, filling.GetParticles().capacity()) << c.energy << " x " << c.emission;
        // Without an animator nothing dies: the array fills up to the reservation and stays there.
        for (int i = 0; i < 3; ++i)
            filling.UpdateParticleSystem(1000.0f);
        // Even the lowest rate of 3 owes 9000 particles over these three steps while 8 fit, so it
        // is the reservation that bounds the count.
        EXPECT_EQ(c.reserved, filling.GetParticles().size());
    }
}

TEST_F(LegacyParticleTest, HostileRatesAndFrameTimesEmitBoundedCounts)
{
    // The energies stay at their defaults, so 150 is the reservation already seen for 3 s at 50 a
    // second. Converting a float that is not-a-number, infinite or too large to an integer is
    // undefined in C++, so such values have to be bounded before they become a count.
    struct Case
    {
        float minEmission, maxEmission, deltaTime;
        size_t count;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {-5.0f, -5.0f, 1.0f, 0},    // negative rates: none
        {nan, nan, 1.0f, 0},        // not-a-number rates: none
        {50.0f, 50.0f, 1e30f, 150}, // a huge frame: the reservation, no overflow
        {50.0f, 50.0f, inf, 150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minEmission << " " << c.maxEmission << " dt " << c.deltaTime);
        EllipsoidParticleEmitter& emitter = MakeEmitter();
        emitter.minEmission = c.minEmission;
        emitter.maxEmission = c.maxEmission;
        emitter.UpdateParticleSystem(c.deltaTime);
        EXPECT_EQ(c.count, emitter.GetParticles().size());
        // The carried fraction has to stay in [0, 1), or one bad frame would spoil the emission of
        // later ones. A not-a-number fraction fails both comparisons and is caught too.
        EXPECT_GE(emitter.GetEmissionFraction(), 0.0f);
        EXPECT_LT(emitter.GetEmissionFraction(), 1.0f);
    }
}

TEST_F(LegacyParticleTest, OneShotFiresRoundedBurstsOnlyIntoAnEmptyArray)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    emitter.oneShot = true;
    // 20.4 rounds to 20, and a burst carries no fraction over to the next one.
    emitter.minEmission = emitter.maxEmission = 20.4f;
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(20u, emitter.GetParticles().size());
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(20u, emitter.GetParticles().size()) << "no burst while particles remain";
    // Nothing ages the particles without an animator, so the array has to be emptied by hand
    // before the next burst can fire.
    emitter.ClearParticles();
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(20u, emitter.GetParticles().size());

    // Simulating with no time emits nothing continuous.
    EllipsoidParticleEmitter& still = MakeEmitter();
    still.UpdateParticleSystem(0.0f);
    EXPECT_EQ(0u, still.GetParticles().size());
}

TEST_F(LegacyParticleTest, ScriptParticlesKeepOnlyLivingValuesWithinTheLimit)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    // The arguments are x, energy and start energy. The middle value has energy 0 and is dropped,
    // so the third one closes up to index 1. The first has less start energy than energy, which
    // would put its share of remaining life above 1.
    const ManagedParticle values[] = {Value(1, 1, 0.5f), Value(7, 0, 1), Value(3, 2, 5)};
    emitter.WriteParticles(values, 3);
    ASSERT_EQ(2u, emitter.GetParticles().size());
    ManagedParticle out[2];
    emitter.ReadParticles(out, 0, 2);
    EXPECT_EQ(1.0f, out[0].position.x);
    EXPECT_EQ(3.0f, out[1].position.x);
    // The start energy is raised to the energy: the value went in with energy 1 and start energy
    // 0.5.
    EXPECT_EQ(1.0f, out[0].startEnergy) << "the larger of energy and start energy";
    EXPECT_EQ(5.0f, out[1].startEnergy);
    EXPECT_NEAR(90.0f, out[0].rotation, 1e-4f);
    EXPECT_EQ(128.0f / 255.0f, out[0].color.g);
    EXPECT_EQ(1.0f, out[0].color.a);
    // The bounds take in the positions of all values passed, so they may be larger than the
    // surviving particles need.
    EXPECT_EQ(7.0f, emitter.GetPrivateInfo().aabb.m_Max.x) << "the dropped value's position is in the bounds";

    KavriTestSupport::LogCapture log;
    // Start 1 plus count 2 reaches index 2, one past the two particles held, so the call is
    // reported.
    emitter.ReadParticles(out, 1, 2);
    EXPECT_TRUE(log.Contains("Reading out of bounds particles"));

    // Three values over the limit: the surplus is cut off with a message, and the array ends
    // exactly full for the single emission that follows.
    std::vector<ManagedParticle> many(kMaxLegacyParticles + 3, Value(0, 1, 1));
    emitter.WriteParticles(many.data(), int(many.size()));
    EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles"));
    EXPECT_EQ(kMaxLegacyParticles, emitter.GetParticles().size());
    emitter.EmitParticle(Vector3f::zero, Vector3f::zero, 1, 1, ColorRGBA32(), 0, 0);
    EXPECT_EQ(kMaxLegacyParticles, emitter.GetParticles().size()) << "ignored at the limit";

    // Refilling to two below the limit leaves room for part of the next emission, which is
    // shortened and not refused as a whole.
    emitter.WriteParticles(many.data(), int(kMaxLegacyParticles - 2));
    emitter.Emit(5, 1.0f);
    EXPECT_EQ(kMaxLegacyParticles, emitter.GetParticles().size()) << "two of five fit";
}

TEST_F(LegacyParticleTest, TheFrameHookSkipsTinyFramesAndInactiveEmitters)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    // Awaking the emitter by hand puts it into the active list, and the frame hook reaches
    // emitters through that list.
    emitter.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(emitter.IsInActiveList());
    // While frames are paused the frame time is too small for the hook, so the emitter is skipped
    // although it is active.
    SetFramePaused(true);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(0u, emitter.GetParticles().size());
    SetFramePaused(false);
    for (int i = 0; i < 5; ++i)
        ParticleEmitter::UpdateAllParticleSystems();
    const size_t emitted = emitter.GetParticles().size();
    // 50 × 5 × 0.02 s = 5. The tolerance of 1 covers a carried fraction that rounding leaves just
    // below a whole particle.
    EXPECT_NEAR(5.0, double(emitted), 1.0) << "50 a second over five frames of 0.02 s";

    emitter.GetGameObject().Deactivate(kDeactivateNormal);
    EXPECT_FALSE(emitter.IsInActiveList());
    // The direct call bypasses the list, and a full second would owe 50 particles. The unchanged
    // count shows that the emitter itself also refuses to update while inactive.
    emitter.UpdateParticleSystem(1.0f);
    EXPECT_EQ(emitted, emitter.GetParticles().size()) << "kept, not updated";
}

TEST_F(LegacyParticleTest, EveryGeneratorStartsAgainAfterASceneLoad)
{
    struct Case
    {
        const char* what;
        // A reference and not a copy: the draws have to advance the shared generator itself, and
        // its reset has to be visible here.
        Rand& generator;
        uint32_t seed;
    };
    const Case cases[] = {{"animator", ParticleAnimator::GetRandom(), 2},
                          {"ellipsoid emitter", EllipsoidParticleEmitter::GetRandom(), 3},
                          {"mesh emitter", MeshParticleEmitter::GetRandom(), 4},
                          {"emission rate", ParticleEmitter::GetRateRandom(), 5}};
    // One draw moves each generator on from its seed. Otherwise a generator that nobody had used
    // yet would pass without having been reset.
    for (const Case& c : cases)
        c.generator.Get();
    GlobalCallbacks::Get().afterLevelLoaded.Invoke();
    for (const Case& c : cases)
    {
        // A generator started with the same seed has to give the same next value. The four seeds
        // differ, so a generator reset with another one's seed would be noticed.
        Rand fresh(c.seed);
        EXPECT_EQ(fresh.Get(), c.generator.Get()) << c.what;
    }
}

TEST_F(LegacyParticleTest, EllipsoidStartPlacesLieInTheirShell)
{
    struct Case
    {
        Vector3f ellipsoid;
        // The inner limit is a share of the volume, so the lowest distance is its cube root: 0.125
        // gives 0.5 because 0.5³ = 0.125. A limit of 1 leaves just the surface.
        float minRange, lowest, highest;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0.0f, 0.0f, 1.0f}, {{1, 1, 1}, 1.0f, 1.0f, 1.0f}, {{1, 1, 1}, 0.125f, 0.5f, 1.0f}};
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter();
        // In local space the stored position is the offset from the emitter, so its length can be
        // compared with the shell directly.
        emitter.useWorldSpace = false;
        emitter.ellipsoid = c.ellipsoid;
        emitter.minEmitterRange = c.minRange;
        emitter.Emit(200, 1.0f);
        for (const Particle& p : emitter.GetParticles())
        {
            const float length = Magnitude(p.position);
            EXPECT_GE(length, c.lowest - 1e-4f);
            EXPECT_LE(length, c.highest + 1e-4f);
        }
    }

    // A flat ellipsoid: only its x axis; the transform's scale does not stretch it.
    EllipsoidParticleEmitter& line = MakeEmitter();
    // If the scale were applied, x could reach 6 instead of 2.
    line.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 3, 3));
    line.useWorldSpace = false;
    line.ellipsoid = Vector3f(2, 0, 0);
    line.Emit(100, 1.0f);
    for (const Particle& p : line.GetParticles())
    {
        EXPECT_LE(std::abs(p.position.x), 2.0f + 1e-4f);
        // Exact zeros are expected, since an axis of length 0 multiplies the random direction's
        // component away.
        EXPECT_EQ(0.0f, p.position.y);
        EXPECT_EQ(0.0f, p.position.z);
    }

    // The tangent directions of an offset (1, 0, 0): around y gives -z, the second and the
    // outward direction give +x.
    struct Tangent
    {
        Vector3f tangent, velocity;
    };
    // The first tangent direction is the y axis crossed with the offset: (0, 1, 0) × (1, 0, 0) =
    // (0, 0, -1). Each row sets a single component of the tangent velocity, so the three
    // directions are checked apart from one another.
    const Tangent tangents[] = {{{1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}}};
    for (const Tangent& t : tangents)
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter();
        emitter.useWorldSpace = false;
        // The ellipsoid has no extent but x, so an offset can point in just two directions and the
        // expected velocity is known up to its sign.
        emitter.ellipsoid = Vector3f(1, 0, 0);
        emitter.minEmitterRange = 1.0f;
        emitter.tangentVelocity = t.tangent;
        emitter.Emit(20, 1.0f);
        for (const Particle& p : emitter.GetParticles())
        {
            // Offsets are +x or -x: the extra velocity turns with them.
            const float side = p.position.x > 0.0f ? 1.0f : -1.0f;
            // An offset of -x turns each tangent direction round, so the expected velocity is
            // multiplied by the side. For the first row it becomes (0, 0, 1).
            EXPECT_TRUE(CompareApproximately(t.velocity * side, p.velocity, 1e-4f))
                << p.velocity.x << " " << p.velocity.z;
        }
    }
}

class LegacyMeshEmitterTest : public LegacyParticleTest
{
protected:
    // The meshes are produced as separate objects and belong to no game object, so the fixture has
    // to destroy them itself. It does so before handing over to the base fixture's teardown.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        LegacyParticleTest::TearDown();
    }
    Mesh& MakeMesh(const Vector3f* positions, uint32_t count, const uint16_t* indices, uint32_t indexCount,
                   int topology)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_Meshes.push_back(mesh);
        // Positions and normals written in place: the script setters stop at 65,000 vertices.
        mesh->ResizeVertices(count, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
        // The iterators point into the vertex storage, so they are fetched after the resize that
        // allocates it.
        StrideIterator<Vector3f> vertices = mesh->GetVertexBegin();
        StrideIterator<Vector3f> normals = mesh->GetNormalBegin();
        for (uint32_t i = 0; i < count; ++i)
        {
            vertices[i] = positions[i];
            // The same unit normal at each vertex makes the velocity along it easy to predict: a
            // normal speed of 2 is (0, 0, 2) wherever the particle starts.
            normals[i] = Vector3f(0, 0, 1);
        }
        mesh->SetIndices(indices, indexCount, 0, topology);
        return *mesh;
    }
    // A null mesh is accepted and leaves the emitter without one. Particles are kept in local
    // space, so their positions can be compared with the mesh's vertices.
    MeshParticleEmitter& MakeMeshEmitter(Mesh* mesh)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Mesh sparks", "Transform", "MeshParticleEmitter", nullptr);
        m_Objects.push_back(&gameObject);
        MeshParticleEmitter& emitter = *gameObject.QueryComponent<MeshParticleEmitter>();
        emitter.useWorldSpace = false;
        emitter.SetMesh(PPtr<Mesh>(mesh));
        return emitter;
    }
    std::vector<Mesh*> m_Meshes;
};

TEST_F(LegacyMeshEmitterTest, SystematicEmissionWalksTheVerticesAcrossEmissions)
{
    SetFramePaused(true); // no share of the start velocity: particles sit on the vertices
    const Vector3f square[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Two triangles sharing an edge. The index list repeats vertices 2 and 1, so walking the
    // indices would give another order than walking the vertices.
    const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
    Mesh& mesh = MakeMesh(square, 4, list, 6, kPrimitiveTriangles);
    MeshParticleEmitter& emitter = MakeMeshEmitter(&mesh);
    emitter.systematic = true;
    emitter.maxNormalVelocity = emitter.minNormalVelocity = 2.0f;
    emitter.Emit(6, 1.0f);
    // The walk goes over the four vertices and wraps round. Following the index list would have
    // given 0, 1, 2, 2, 1, 3.
    const int expected[6] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(CompareApproximately(square[expected[i]], emitter.GetParticles()[i].position, 1e-5f)) << i;
        EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 2), emitter.GetParticles()[i].velocity, 1e-5f));
    }
    // The position is kept between emissions: 6 particles over 4 vertices end at 6 mod 4 = 2.
    EXPECT_EQ(2, emitter.GetVertexIndex()) << "the next emission goes on at vertex 2";

    // A scale of 2 doubles the offsets; the normal speed stays along unit normals.
    MeshParticleEmitter& scaled = MakeMeshEmitter(&mesh);
    scaled.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    // The walk's position belongs to the emitter and not to the mesh. This second emitter starts
    // at vertex 0 although the first one stopped at 2, so its particle 3 lies on vertex 3, (1, 1,
    // 0) doubled.
    scaled.systematic = true;
    scaled.maxNormalVelocity = scaled.minNormalVelocity = 2.0f;
    scaled.Emit(4, 1.0f);
    EXPECT_TRUE(CompareApproximately(Vector3f(2, 2, 0), scaled.GetParticles()[3].position, 1e-5f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 2), scaled.GetParticles()[3].velocity, 1e-5f));
}

TEST_F(LegacyMeshEmitterTest, UnusableMeshesEmitFromTheEmitterOrLeaveRecordsEmpty)
{
    SetFramePaused(true);
    // A strip of nothing but degenerate triangles: the search ends, the records stay empty.
    const Vector3f points[3] = {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}};
    // A strip forms a triangle from each three neighbouring indices: (0, 0, 1), (0, 1, 1) and (1,
    // 1, 2). Each repeats a vertex, so a search that insisted on finding a usable one would never
    // end.
    const uint16_t degenerate[5] = {0, 0, 1, 1, 2};
    Mesh& strip = MakeMesh(points, 3, degenerate, 5, kPrimitiveTriangleStrip);
    MeshParticleEmitter& stripEmitter = MakeMeshEmitter(&strip);
    stripEmitter.interpolateTriangles = true;
    stripEmitter.Emit(3, 1.0f);
    // The records are still appended, so the count is 3. Their energy of 0 is what marks them as
    // holding no living particle.
    ASSERT_EQ(3u, stripEmitter.GetParticles().size());
    for (const Particle& p : stripEmitter.GetParticles())
        EXPECT_EQ(0.0f, p.energy);

    // A strip whose first triangles are degenerate emits only from the good one (0, 1, 2 at the
    // end), so every particle lies in the plane x + y + z = 5.
    const uint16_t lateGood[5] = {0, 0, 0, 1, 2};
    // The triangles are (0, 0, 0), (0, 0, 1) and (0, 1, 2), so the search has to pass over two of
    // them to reach the good one.
    Mesh& late = MakeMesh(points, 3, lateGood, 5, kPrimitiveTriangleStrip);
    MeshParticleEmitter& lateEmitter = MakeMeshEmitter(&late);
    lateEmitter.interpolateTriangles = true;
    lateEmitter.Emit(10, 1.0f);
    // Each corner's coordinates add up to 5, and so do those of any weighted mean of the corners.
    // A record left empty would add up to 0 and fail.
    for (const Particle& p : lateEmitter.GetParticles())
        EXPECT_NEAR(5.0f, p.position.x + p.position.y + p.position.z, 1e-4f);

    // Over 65,536 vertices: skipped with a warning; particles start at the emitter.
    std::vector<Vector3f> many(kMaxLegacyEmitterMeshVertices + 1, Vector3f(9, 9, 9));
    const uint16_t one[3] = {0, 1, 2};
    // All vertices lie at (9, 9, 9), so a particle that still came from the mesh could not be
    // mistaken for one that started at the emitter.
    Mesh& large = MakeMesh(many.data(), uint32_t(many.size()), one, 3, kPrimitiveTriangles);
    MeshParticleEmitter& largeEmitter = MakeMeshEmitter(&large);
    KavriTestSupport::LogCapture log;
    largeEmitter.Emit(2, 1.0f);
    EXPECT_TRUE(log.Contains("more than the 65536 an emitting mesh may have")) << log.Text();
    for (const Particle& p : largeEmitter.GetParticles())
        EXPECT_TRUE(CompareApproximately(Vector3f::zero, p.position, 1e-5f));

    // No mesh: from the emitter too.
    MeshParticleEmitter& none = MakeMeshEmitter(nullptr);
    none.Emit(2, 1.0f);
    ASSERT_EQ(2u, none.GetParticles().size());
    // Unlike the records of the degenerate strip, these are living particles: a missing mesh
    // changes where they start, not whether they live.
    EXPECT_GT(none.GetParticles()[0].energy, 0.0f);
}

TEST_F(LegacyParticleTest, TheAnimatorAgesMovesAndGrowsParticles)
{
    struct Case
    {
        // The speed factor is the damping raised to the power of the step time, so the loss does
        // not depend on how time is cut into steps: 0.5 over half a second gives 0.7071, and two
        // such steps give 0.5.
        float damping, sizeGrow, deltaTime, speedFactor, sizeFactor, maxSize;
    };
    // The largest size is based on the emitter's own size of 0.1 and not on the size 1 of the
    // particle pushed in by hand. Shrinking particles are largest at birth, so a negative growth
    // leaves it at 0.1. Negative damping needs its own rule because a negative number to the power
    // 0.5 is not a number.
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f, 1.0f, 0.1f},
        {0.5f, 0.0f, 0.5f, 0.70710677f, 1.0f, 0.1f},
        {1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 0.8f}, // (1 + 1)^3 x 0.1
        {1.0f, -0.5f, 1.0f, 1.0f, 0.5f, 0.1f},
        {-1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.1f}, // a script's negative damping keeps no velocity
        {2.0f, 0.0f, 1.0f, 2.0f, 1.0f, 0.1f},  // above 1 as given (a load clamps it)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "damping " << c.damping << " grow " << c.sizeGrow << " dt " << c.deltaTime);
        EllipsoidParticleEmitter& emitter = MakeEmitter("ParticleAnimator");
        // With emission off, the particle pushed in below stays the sole one, whatever step time
        // the case uses.
        emitter.SetEmit(false);
        ParticleAnimator& animator = *emitter.QueryComponent<ParticleAnimator>();
        animator.damping = c.damping;
        animator.sizeGrow = c.sizeGrow;
        emitter.GetParticles().push_back(Moving(Vector3f::zero, Vector3f(2, 0, 0)));
        emitter.UpdateParticleSystem(c.deltaTime);
        const Particle& p = emitter.GetParticles()[0];
        EXPECT_NEAR(2.0f * c.speedFactor, p.velocity.x, 1e-5f);
        EXPECT_NEAR(c.sizeFactor, p.size, 1e-5f);
        EXPECT_NEAR(c.maxSize, emitter.GetPrivateInfo().maxParticleSize, 1e-5f);
        EXPECT_NEAR(5.0f - c.deltaTime, p.energy, 1e-5f);
    }

    // Spin about world z: velocity (1, 0, 0) for 0.1 s turns to (1, 0.1, 0), moving by it.
    EllipsoidParticleEmitter& spinning = MakeEmitter("ParticleAnimator");
    spinning.SetEmit(false);
    spinning.QueryComponent<ParticleAnimator>()->worldRotationAxis = Vector3f(0, 0, 1);
    spinning.GetParticles().push_back(Moving(Vector3f::zero, Vector3f(1, 0, 0)));
    spinning.UpdateParticleSystem(0.1f);
    // The axis crossed with the velocity, times the step time, is added: (0, 0, 1) × (1, 0, 0) =
    // (0, 1, 0), times 0.1. This is a linear step and not an exact rotation, so the speed grows
    // slightly.
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 0.1f, 0), spinning.GetParticles()[0].velocity, 1e-5f));
    // The position moves by the new velocity: (1, 0.1, 0) × 0.1. With the old velocity y would
    // have stayed 0.
    EXPECT_TRUE(CompareApproximately(Vector3f(0.1f, 0.01f, 0), spinning.GetParticles()[0].position, 1e-5f));
}

TEST_F(LegacyParticleTest, TheAnimatorRemovesDeadParticlesAndColoursTheLiving)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("ParticleAnimator");
    emitter.SetEmit(false);
    ParticleAnimator& animator = *emitter.QueryComponent<ParticleAnimator>();
    // A reference to the emitter's own array, so it shows the state after each of the updates
    // below.
    ParticleArray& particles = emitter.GetParticles();
    particles.push_back(Moving(Vector3f(0, 0, 0), Vector3f::zero, 0.01f));
    particles.push_back(Moving(Vector3f(1, 0, 0), Vector3f::zero, 4.0f));
    // The energy equals the step time and comes to 0, which counts as dead. The particle moved
    // into a freed place has to be examined in its turn, or this one would survive the step.
    particles.push_back(Moving(Vector3f(2, 0, 0), Vector3f::zero, 0.02f));
    particles[1].startEnergy = 8.0f; // at half its life after the step: between keys 1 and 2
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_EQ(1u, particles.size()) << "the first dies, the last moves into its place and dies too";
    EXPECT_EQ(1.0f, particles[0].position.x);
    // 4 x 3.98 / 8 = 1.99: key 1 (colorAnimation[3], alpha 180) towards key 2 (alpha 255) by
    // trunc(0.99 x 255 + 0.5) / 256.
    const uint32_t f = uint32_t(0.99f * 255.0f + 0.5f);
    EXPECT_NEAR(180 + (75 * f >> 8), particles[0].color.a, 1);

    // With colour animation off, a colour written from outside has to survive the step unchanged.
    animator.doesAnimateColor = false;
    particles[0].color = ColorRGBA32(1, 2, 3, 4);
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), particles[0].color.GetUInt32());

    animator.stopSimulation = true;
    const float energy = particles[0].energy;
    // A full second would take 1 from the energy if the animator still ran.
    emitter.UpdateParticleSystem(1.0f);
    EXPECT_EQ(energy, particles[0].energy) << "frozen";
}

TEST_F(LegacyParticleTest, AutodestructWaitsForTheBurstToAgeOut)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter("ParticleAnimator");
    ParticleAnimator& animator = *emitter.QueryComponent<ParticleAnimator>();
    animator.SetAutodestruct(true);
    // A one-shot emitter normally fires again as soon as its array is empty. With autodestruct set
    // that must not happen, or the object would never stay empty long enough to go.
    emitter.oneShot = true;
    emitter.minEnergy = emitter.maxEnergy = 0.05f;
    emitter.minEmission = emitter.maxEmission = 3.0f;
    emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(3u, emitter.GetParticles().size());
    // State 0 means the flag is off, 1 that it is set but no particles have been seen, and 2 that
    // some have. Waiting for 2 keeps an emitter that has not fired yet from counting as finished.
    EXPECT_EQ(2, animator.GetAutodestructState());
    // Five steps cover 0.1 s, twice the particles' life of 0.05 s, so the burst is gone well
    // before the loop ends and there are steps left in which a second one could have fired.
    for (int i = 0; i < 5; ++i)
        emitter.UpdateParticleSystem(0.02f);
    EXPECT_EQ(0u, emitter.GetParticles().size()) << "no second burst before the object goes";
    // The conditions hold together now: the flag is set, particles have been seen and none are
    // left.
    EXPECT_TRUE(animator.WillAutoDestruct(emitter.GetPrivateInfo()));
    Kavri::IsWorldPlaying = false;
    EXPECT_FALSE(animator.WillAutoDestruct(emitter.GetPrivateInfo())) << "never while the world is not playing";
}

// Emitter data as an older version stored it: only the share of the emitter's motion (40 times the
// present scale in version 1).
struct StoredOldEmitter
{
    // The version is an ordinary member, so one struct can write both the data that needs
    // converting and the data that does not.
    int version = 1;
    float emitterVelocityScale = 2.0f;
    float maxSize = 0.5f;
    // The stored data carries the type name of the component it is read into.
    static const char* GetTypeString() { return "EllipsoidParticleEmitter"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is declared ahead of the fields, as the reader's choice whether to convert
        // depends on it.
        transfer.SetVersion(version);
        // The names link a stored field to the component's own, so they have to match those the
        // emitter reads. The size is included as a value that no conversion may touch.
        transfer.Transfer(maxSize, "maxSize");
        transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    }
};

// Animator data with a damping out of range and the autodestruct flag.
struct StoredAnimator
{
    // 3 lies outside [0, 1]. Loading clamps it, whereas a script's assignment is used as given, as
    // the animator test shows with a damping of 2.
    float damping = 3.0f;
    bool autodestruct = true;
    static const char* GetTypeString() { return "ParticleAnimator"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(damping, "damping");
        transfer.Transfer(autodestruct, "autodestruct");
    }
};

TEST_F(LegacyParticleTest, OlderAndOutOfRangeDataIsConvertedWhenItLoads)
{
    struct Case
    {
        int version;
        float expectedScale;
    };
    // Version 1 data is divided by 40 on loading: 2 / 40 = 0.05. Version 2 already has the present
    // scale and stays at 2.
    for (const Case& c : {Case{1, 0.05f}, Case{2, 2.0f}})
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter();
        StoredOldEmitter stored;
        stored.version = c.version;
        TransferTest::ReadStoredThroughTypeTree(stored, emitter);
        EXPECT_FLOAT_EQ(c.expectedScale, emitter.emitterVelocityScale) << "version " << c.version;
        EXPECT_EQ(0.5f, emitter.maxSize);
    }

    EllipsoidParticleEmitter& emitter = MakeEmitter("ParticleAnimator");
    ParticleAnimator& animator = *emitter.QueryComponent<ParticleAnimator>();
    StoredAnimator stored;
    TransferTest::ReadStoredThroughTypeTree(stored, animator);
    EXPECT_EQ(1.0f, animator.damping) << "clamped to [0, 1]";
    // Loading the flag gives state 1, as the animator has seen no particles yet.
    EXPECT_EQ(1, animator.GetAutodestructState());
    // Particles seen: a load of the same flag keeps the state.
    emitter.GetParticles().push_back(Moving(Vector3f::zero, Vector3f::zero));
    emitter.SetEmit(false);
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_EQ(2, animator.GetAutodestructState());
    // Were the state set back to 1 here, an emitter whose particles had already come and gone
    // would wait for new ones.
    TransferTest::ReadStoredThroughTypeTree(stored, animator);
    EXPECT_EQ(2, animator.GetAutodestructState());
    // Clearing the flag leads to state 0 from any progress made, so the object is no longer a
    // candidate.
    stored.autodestruct = false;
    TransferTest::ReadStoredThroughTypeTree(stored, animator);
    EXPECT_EQ(0, animator.GetAutodestructState());
}

// A physics world of one floor at y 0 whose collider sits on the game object given.
class LegacyFloor : public IRaycast
{
public:
    // This overload has no hit result to fill and reports no hit. The floor's behaviour is in the
    // overload below.
    bool Raycast(const Vector3f&, const Vector3f&, float, uint32_t) override { return false; }
    bool Raycast(const Ray& ray, float maxDistance, int32_t layerMask, RaycastHit& hit) override
    {
        // Counted before any of the rejections, so the number tells how many rays were asked for
        // and not how many hit.
        ++casts;
        // The floor is on layer 0, the lowest bit of the mask. Rays that go up or level, or start
        // below the floor, miss it. Ruling out a y direction of 0 here also keeps the division
        // below valid.
        if ((layerMask & 1) == 0 || ray.m_Direction.y >= 0.0f || ray.m_Origin.y < 0.0f)
            return false;
        // The point where the ray's height is 0: from y 0.05 with direction (0, -1, 0) that is t =
        // 0.05. Beyond the given distance it is no hit, so a particle that does not reach the
        // floor in its step keeps falling.
        const float t = -ray.m_Origin.y / ray.m_Direction.y;
        if (t > maxDistance)
            return false;
        hit.point = ray.m_Origin + ray.m_Direction * t;
        hit.normal = Vector3f(0, 1, 0);
        return true;
    }
    // The object is null unless a test sets it, so the collider also has to cope with a hit that
    // has no game object.
    Kavri::GameObject* GetHitColliderGameObject(const RaycastHit&) override { return hitObject; }
    Kavri::GameObject* hitObject = nullptr;
    int casts = 0;
};

class LegacyColliderTest : public LegacyParticleTest
{
protected:
    // The interface is global, so the one installed before is remembered and put back in TearDown.
    // The floor is a member of the fixture and must not stay installed once the fixture is
    // destroyed.
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Previous = GetRaycastInterface();
        SetRaycastInterface(&m_Floor);
    }
    void TearDown() override
    {
        SetRaycastInterface(m_Previous);
        LegacyParticleTest::TearDown();
    }
    EllipsoidParticleEmitter& MakeBouncing(const Vector3f& position, const Vector3f& velocity)
    {
        EllipsoidParticleEmitter& emitter = MakeEmitter("WorldParticleCollider");
        emitter.SetEmit(false);
        // The collider's values are brought to the defaults of Reset, on which the expected
        // results rely, such as a bounce factor of 0.5 and a mask that includes the floor's layer.
        emitter.QueryComponent<WorldParticleCollider>()->Reset();
        emitter.GetParticles().push_back(Moving(position, velocity));
        return emitter;
    }
    LegacyFloor m_Floor;
    IRaycast* m_Previous = nullptr;
};

TEST_F(LegacyColliderTest, ParticlesBounceOffTheWorldAndDieWhenSlowOrSpent)
{
    // Falling at 10 onto the floor with bounce 0.5: up at 5, its centre 0.51 x size above the hit.
    EllipsoidParticleEmitter& falling = MakeBouncing(Vector3f(0, 0.05f, 0), Vector3f(0, -10, 0));
    // At speed 10 the step covers 0.2, more than the height of 0.05, so the floor is hit within
    // the step.
    falling.UpdateParticleSystem(0.02f);
    ASSERT_EQ(1u, falling.GetParticles().size());
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 5, 0), falling.GetParticles()[0].velocity, 1e-5f));
    EXPECT_NEAR(0.51f, falling.GetParticles()[0].position.y, 1e-5f);

    // Bounce 1 at 45 degrees: speed kept, mirrored.
    EllipsoidParticleEmitter& slanted = MakeBouncing(Vector3f(0, 0.05f, 0), Vector3f(3, -3, 0));
    // Falling at 3 the particle covers 0.06 in the step, just enough to reach the floor from 0.05.
    // The normal part is reversed in full and the part along the floor is untouched.
    slanted.QueryComponent<WorldParticleCollider>()->bounceFactor = 1.0f;
    slanted.UpdateParticleSystem(0.02f);
    EXPECT_TRUE(CompareApproximately(Vector3f(3, 3, 0), slanted.GetParticles()[0].velocity, 1e-5f));

    struct Case
    {
        float speed, killVelocity, energyLoss;
        size_t survivors;
    };
    // The kill test uses the speed after the bounce and is strict: 3.8 × 0.5 = 1.9 is below 2 and
    // dies, 4 × 0.5 = 2 is not. In the last row a loss of 6 is more than the energy of 5.
    const Case cases[] = {
        {3.8f, 2.0f, 0.0f, 0}, // 1.9 after the bounce: slower than the kill speed
        {4.0f, 2.0f, 0.0f, 1}, // 2.0 survives
        {4.0f, 0.0f, 6.0f, 0}, // the energy loss exceeds what is left
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speed << " kill " << c.killVelocity << " loss " << c.energyLoss);
        EllipsoidParticleEmitter& emitter = MakeBouncing(Vector3f(0, 0.01f, 0), Vector3f(0, -c.speed, 0));
        WorldParticleCollider& collider = *emitter.QueryComponent<WorldParticleCollider>();
        collider.minKillVelocity = c.killVelocity;
        collider.collisionEnergyLoss = c.energyLoss;
        emitter.UpdateParticleSystem(0.02f);
        EXPECT_EQ(c.survivors, emitter.GetParticles().size());
    }

    // No layer in the mask, or no motion: nothing is hit.
    EllipsoidParticleEmitter& masked = MakeBouncing(Vector3f(0, 0.05f, 0), Vector3f(0, -10, 0));
    // An empty mask fails the floor's layer test, so the velocity stays exactly as it was.
    masked.QueryComponent<WorldParticleCollider>()->collidesWith = BitField(0u);
    masked.UpdateParticleSystem(0.02f);
    EXPECT_EQ(-10.0f, masked.GetParticles()[0].velocity.y);
    // The count is taken after the masked update, so a ray cast there is not charged to the
    // resting particle. Without a velocity there is no direction to cast along.
    const int casts = m_Floor.casts;
    EllipsoidParticleEmitter& resting = MakeBouncing(Vector3f(0, 0.05f, 0), Vector3f::zero);
    resting.UpdateParticleSystem(0.02f);
    EXPECT_EQ(casts, m_Floor.casts) << "a particle without velocity is never tested";
}

TEST_F(LegacyColliderTest, LocalParticlesBounceInWorldSpaceUnderARotatedEmitter)
{
    // The emitter is turned 90 degrees about z: its local -x points down the world y axis.
    EllipsoidParticleEmitter& emitter = MakeBouncing(Vector3f(0, 0, 0), Vector3f(-10, 0, 0));
    emitter.useWorldSpace = false;
    Transform& transform = *emitter.QueryComponent<Transform>();
    // The particle sits at the emitter's origin, so it starts at world height 0.05 and falls at
    // 10. In world space this is the first bounce of the test above, and just the conversion to
    // and from the emitter's axes is new.
    transform.SetPosition(Vector3f(0, 0.05f, 0));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f * 3.14159265f));
    // A scale of 4 would show if it entered the conversion: the expected 5 would become 1.25 and
    // 0.46 would become 0.115.
    transform.SetLocalScale(Vector3f(4, 4, 4));
    emitter.UpdateParticleSystem(0.02f);
    ASSERT_EQ(1u, emitter.GetParticles().size());
    // World velocity (0, 5, 0) back in the emitter's axes, the scale ignored: (5, 0, 0).
    EXPECT_TRUE(CompareApproximately(Vector3f(5, 0, 0), emitter.GetParticles()[0].velocity, 1e-4f));
    // World position (0, 0.51, 0): 0.46 above the emitter along its local x.
    EXPECT_TRUE(CompareApproximately(Vector3f(0.46f, 0, 0), emitter.GetParticles()[0].position, 1e-4f));
}
} // namespace
