// Cloth on a skinned mesh renderer: a grid hanging from its fixed top row, kept outside its
// sphere and capsule colliders and inside its motion-constraint spheres; fading; settings and
// their messages; coefficients; the collision spheres made from the collider lists.
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothScene.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace PhysicsTests
{
namespace
{
// The time passed to the cloth update for one frame, so 60 calls simulate one second whatever the
// real clock does.
const float kFrame = 1.0f / 60.0f;

// A square grid of n x n vertices, one metre wide, lying flat (y 0) from z 0 to z 1; row 0 is
// the row at z 0. With seams, every vertex of the middle column is doubled.
Mesh* MakeGridMesh(int n, bool seams = false)
{
    // The caller owns the mesh and must destroy it; the fixture does so through m_Meshes. n must
    // be at least 2, since the spacing divides by n - 1.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    // Maps a grid cell, row by row, to its vertex. Row 0 comes first, so its vertices are 0 to n -
    // 1.
    std::vector<int> index(n * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            index[r * n + c] = int(positions.size());
            positions.push_back(Vector3f(float(c) / float(n - 1), 0, float(r) / float(n - 1)));
            normals.push_back(Vector3f(0, 1, 0));
        }
    std::vector<int> right = index; // the vertex a cell's right column uses
    if (seams)
        for (int r = 0; r < n; ++r)
        {
            // A cell left of the seam takes the copy as its right column, and a cell right of it
            // keeps the original. The triangles on both sides then share positions but no vertex
            // indices. For n = 4 column 2 is doubled, which gives 16 + 4 = 20 vertices.
            right[r * n + n / 2] = int(positions.size());
            positions.push_back(positions[index[r * n + n / 2]]);
            normals.push_back(Vector3f(0, 1, 0));
        }
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
        {
            const uint16_t a = uint16_t(index[r * n + c]), b = uint16_t(right[r * n + c + 1]);
            const uint16_t d = uint16_t(index[(r + 1) * n + c]), e = uint16_t(right[(r + 1) * n + c + 1]);
            // Two triangles for each cell. Both are wound so that the cross product of their edges
            // points along +y, as the normals do: for a, d, b it is (0, 0, 1) x (1, 0, 0) = (0, 1,
            // 0).
            indices.insert(indices.end(), {a, d, b, b, d, e});
        }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices.data(), indices.size(), 0, 0);
    mesh->RecalculateBounds();
    mesh->SetIsReadable(true);
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    return mesh;
}

class ClothTest : public ::testing::Test
{
protected:
    void SetUp() override { Kavri::IsWorldPlaying = true; }
    // Runs before the fixture's members are destroyed. The cloth scene is released first, and the
    // meshes made by hand are destroyed after it.
    void TearDown() override
    {
        ReleaseClothScene();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
    }

    // A cloth on a renderer of an n x n grid at the origin; with fixTopRow the particles of row
    // 0 get maxDistance 0, the others `maxDistance`.
    Cloth& MakeCloth(int n, bool fixTopRow, float maxDistance = Cloth::kUnconstrained, bool seams = false)
    {
        // The order matters: the renderer has its mesh before the Cloth is added, because the
        // particles read below come from that mesh.
        m_Meshes.push_back(MakeGridMesh(n, seams));
        Kavri::GameObject& go = physics.Make("Cloth", Vector3f(0, 0, 0), {"SkinnedMeshRenderer"});
        Get<SkinnedMeshRenderer>(go).SetMesh(m_Meshes.back());
        AddComponentsByNames(go, "Cloth", nullptr);
        Cloth& cloth = Get<Cloth>(go);
        // Works on a copy, since the coefficients are handed back as one whole array whose length
        // must match. Entry p belongs to particle p.
        dynamic_array<ClothConstrainCoefficients> coefficients(cloth.GetCoefficients());
        for (size_t p = 0; p < coefficients.size(); ++p)
        {
            // Picks row 0 by its position, z 0, and not by index. The next row is at 1 / (n - 1),
            // far above the threshold for these grids.
            const bool top = cloth.GetParticlePositions()[p].z < 1e-4f;
            coefficients[p].maxDistance = fixTopRow && top ? 0.0f : maxDistance;
        }
        cloth.SetCoefficients(coefficients.data(), coefficients.size());
        // Comes after the coefficients, because they decide which particles are fixed, whether
        // tethers are used and whether there is a kit cloth at all.
        cloth.CreateCloth();
        // Skip the fade-in: the output is the simulation from the first frame on.
        cloth.SetEnabledFading(true, 0);
        cloth.Update();
        return cloth;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            UpdateClothWithDeltaTime(kFrame);
    }

    // The height of the lowest particle, or the starting value of 1e9 if the cloth has none.
    static float Lowest(const Cloth& cloth)
    {
        float lowest = 1e9f;
        for (const Vector3f& p : cloth.GetParticlePositions())
            lowest = std::min(lowest, p.y);
        return lowest;
    }

    PhysicsFixture physics;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(ClothTest, AGridWithItsTopRowFixedHangsItsLengthBelowIt)
{
    Cloth& cloth = MakeCloth(9, true);
    // Strong damping lets the swing die out, so that the cloth hangs nearly still after 300
    // frames, or five seconds.
    cloth.SetDamping(0.9f);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_TRUE(cloth.HasFixedParticles());
    EXPECT_EQ(1.0f, cloth.GetKitCloth()->getTetherConfig().stiffness) << "tethers on with fixed particles";
    Frames(300);
    EXPECT_NEAR(-1.0f, Lowest(cloth), 0.1f) << "the far row hangs a metre below the fixed one";
    // The comparison is exact. A fixed particle must keep the very position the mesh gave it,
    // column / 8, without any drift from the solver.
    for (size_t p = 0; p < 9; ++p) // the first row's particles come first
        EXPECT_EQ(Vector3f(p / 8.0f, 0, 0), cloth.GetParticlePositions()[p]) << "the fixed row stays";
    // The renderer's vertices are what the cloth wrote.
    const SkinnedMeshRenderer& renderer = *cloth.GetRenderer();
    ASSERT_EQ(&cloth, renderer.GetCloth());
    // One entry for each of the 9 x 9 vertices, in the layout of the mesh's first stream, so the
    // size in bytes is 81 times its stride.
    EXPECT_EQ(81u * renderer.GetMesh()->GetVertexData().GetStream(0).stride, renderer.GetClothVertices().size());
    // The flat cloth starts with its centre at y 0, and hanging from 0 to -1 it comes near -0.5.
    // Bounds left at the starting pose would fail.
    EXPECT_LT(cloth.GetBounds().GetCenter().y, -0.3f) << "the bounds follow the particles";
}

TEST_F(ClothTest, AClothWithoutFixedParticlesFallsAndHasNoTethers)
{
    Cloth& cloth = MakeCloth(5, false);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(0.0f, cloth.GetKitCloth()->getTetherConfig().stiffness);
    // Half a second of free fall covers about 1.2 metres at a gravity of 9.81, a little more than
    // the metre asked for below.
    Frames(30);
    EXPECT_LT(cloth.GetParticlePositions()[0].y, -1.0f);
}

TEST_F(ClothTest, AClothWhoseParticlesAreAllFixedHasNoKitCloth)
{
    // A distance of 0 for the other rows too leaves nothing to simulate.
    Cloth& cloth = MakeCloth(3, true, 0.0f);
    EXPECT_EQ(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(&cloth, cloth.GetRenderer()->GetCloth()) << "the renderer still refers to it";
    // Has no check of its own: updating must simply get through without a kit cloth.
    Frames(2);
}

// The cloth falls onto a collider below its middle; no particle may end inside it.
TEST_F(ClothTest, ParticlesStayOutsideSphereAndCapsuleColliders)
{
    struct Case
    {
        const char* name;
        bool capsule;
    } cases[] = {{"sphere", false}, {"capsule", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cloth& cloth = MakeCloth(11, true);
        Kavri::GameObject& shape =
            physics.Make("Shape", Vector3f(0.5f, -0.6f, 0.25f), {c.capsule ? "CapsuleCollider" : "SphereCollider"});
        if (c.capsule)
        {
            CapsuleCollider& capsule = Get<CapsuleCollider>(shape);
            capsule.SetRadius(0.2f);
            capsule.SetHeight(1.6f);
            capsule.SetDirection(0); // along x, under the whole width
            dynamic_array<PPtr<CapsuleCollider>> list(kMemTempAlloc);
            list.push_back(&capsule);
            cloth.SetCapsuleColliders(list);
            // A capsule collider becomes two spheres, one for each end, joined by one kit capsule.
            EXPECT_EQ(2u, cloth.GetCollisionSpheres().size());
            EXPECT_EQ(1u, cloth.GetKitCloth()->getNbCollisionCapsules());
        }
        else
        {
            Get<SphereCollider>(shape).SetRadius(0.3f);
            dynamic_array<ClothSphereColliderPair> list(kMemTempAlloc);
            // A pair with an empty second place stands for a single sphere, without a capsule.
            list.push_back(ClothSphereColliderPair(&Get<SphereCollider>(shape), nullptr));
            cloth.SetSphereColliders(list);
            EXPECT_EQ(1u, cloth.GetCollisionSpheres().size());
        }
        Frames(240);
        int touching = 0;
        for (const Vector3f& p : cloth.GetParticlePositions())
        {
            Vector3f centre(0.5f, -0.6f, 0.25f);
            float radius = 0.3f;
            if (c.capsule)
            {
                centre.x = std::min(0.8f + 0.0f, std::max(0.2f, p.x)); // the cylinder's axis from 0.2 to 0.8
                radius = 0.2f;
            }
            const float distance = Magnitude(p - centre);
            // Allows 2 centimetres of penetration, as the solver does not hold the surface
            // exactly.
            EXPECT_GE(distance, radius - 0.02f) << "particle at " << p.x << ", " << p.y << ", " << p.z;
            // Counts the particles within 5 centimetres of the surface. Without this count the
            // distance check would also pass for a cloth that never met the shape.
            touching += distance < radius + 0.05f ? 1 : 0;
        }
        EXPECT_GT(touching, 0) << "the cloth lies on the shape";
    }
}

TEST_F(ClothTest, ParticlesStayInsideTheirMotionConstraintSpheres)
{
    // The row at z 0 stays fixed, and the others may leave their rest position at y 0 by a quarter
    // of a metre. Falling straight down, they end at -0.25.
    Cloth& cloth = MakeCloth(7, true, 0.25f);
    Frames(120);
    EXPECT_NEAR(-0.25f, Lowest(cloth), 0.02f) << "they sink as far as their spheres let them";
    for (const Vector3f& p : cloth.GetParticlePositions())
        EXPECT_GE(p.y, -0.25f - 1e-3f);
}

TEST_F(ClothTest, FadingOutWithoutTimeDisablesInTheSameUpdate)
{
    Cloth& cloth = MakeCloth(4, true);
    // The call only asks for the fade. The cloth stays enabled at full fade until the next update,
    // even with a duration of 0.
    cloth.SetEnabledFading(false, 0);
    EXPECT_EQ(1.0f, cloth.GetFadeCurrent());
    EXPECT_TRUE(cloth.GetEnabled());
    cloth.Update();
    EXPECT_FALSE(cloth.GetEnabled());
    EXPECT_EQ(nullptr, cloth.GetRenderer()->GetCloth()) << "the renderer no longer feeds it";
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping()) << "a disabled cloth is asked to sleep";

    cloth.SetEnabledFading(true, 0.5f);
    EXPECT_TRUE(cloth.GetEnabled());
    EXPECT_EQ(0.0f, cloth.GetFadeCurrent()) << "enabling fades in from the skinned pose";
    EXPECT_EQ(&cloth, cloth.GetRenderer()->GetCloth());
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
    // While the fade runs the motion constraints are set, unconstrained ones included, and the
    // output is the skinned pose at fade 0.
    Frames(3);
    EXPECT_NE(0u, cloth.GetKitCloth()->getNbMotionConstraints());
    EXPECT_EQ(0.0f, Lowest(cloth));
}

// A clock that stands still, so that the frame time comes from the capture frame rate alone.
double StillClock() { return 0.0; }

// The root's motion since the last update drags cloths with fixed particles (v |v| times the
// world velocity scale, v = 10 m in a 1/50 s frame); clearing the transform motion forgets the
// jump, and a cloth without fixed particles feels none.
TEST_F(ClothTest, TheRootsMotionDragsOnlyClothsWithFixedParticlesAndNotAfterItWasCleared)
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time->SetClock(&StillClock);
    time->ResetTime(true);
    // Fixes the frame at 1/50 s. Ten metres in one frame are then 500 metres per second, and the
    // drag is 500 x 500 = 250000 against the motion, hence the negative expected value.
    time->SetCaptureFramerate(50);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Update();
    time->Update();
    struct Case
    {
        const char* name;
        bool fixed;
        bool clear;
        float expectedX;
    } cases[] = {{"fixed particles", true, false, -250000.0f},
                 {"motion cleared", true, true, 0.0f},
                 {"no fixed particle", false, false, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cloth& cloth = MakeCloth(3, c.fixed);
        cloth.SetWorldVelocityScale(1);
        Transform& root = *cloth.GetRenderer()->GetActualRootBone();
        // MakeCloth has already updated the cloth once, so the jump is measured from the position
        // known then.
        root.SetPosition(root.GetPosition() + Vector3f(10, 0, 0));
        if (c.clear)
            cloth.ClearTransformMotion();
        time->Update();
        cloth.Update();
        EXPECT_NEAR(c.expectedX, cloth.GetKitCloth()->getExternalAcceleration().x, 1.0f);
    }
    // Takes the manager out of the context before it is destroyed, so that later code finds none
    // instead of a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
}

TEST_F(ClothTest, SettingsAreClampedWithTheirMessages)
{
    Cloth& cloth = MakeCloth(3, true);
    // The lambdas capture nothing and so convert to plain function pointers. The solver frequency
    // is cast to float to fit the common getter.
    struct Case
    {
        const char* name;
        void (*set)(Cloth&);
        float (*get)(Cloth&);
        float expected;
        const char* message;
    } cases[] = {
        {"stretching 0", [](Cloth& c) { c.SetStretchingStiffness(0); },
         [](Cloth& c) { return c.GetStretchingStiffness(); }, 0, "value must be greater than 0"},
        {"stretching 2", [](Cloth& c) { c.SetStretchingStiffness(2); },
         [](Cloth& c) { return c.GetStretchingStiffness(); }, 1, "value must be smaller than or equal to 1"},
        {"bending -1", [](Cloth& c) { c.SetBendingStiffness(-1); }, [](Cloth& c) { return c.GetBendingStiffness(); }, 0,
         "value must be greater than or equal to 0"},
        {"damping 3", [](Cloth& c) { c.SetDamping(3); }, [](Cloth& c) { return c.GetDamping(); }, 1,
         "value must be smaller than or equal to 1"},
        {"friction -2", [](Cloth& c) { c.SetFriction(-2); }, [](Cloth& c) { return c.GetFriction(); }, 0,
         "value must be greater than or equal to 0"},
        {"mass scale -1", [](Cloth& c) { c.SetCollisionMassScale(-1); },
         [](Cloth& c) { return c.GetCollisionMassScale(); }, 0, "value must be greater than or equal to 0"},
        {"sleep -1", [](Cloth& c) { c.SetSleepThreshold(-1); }, [](Cloth& c) { return c.GetSleepThreshold(); }, 0,
         "value must be greater than or equal to 0"},
        {"frequency 0", [](Cloth& c) { c.SetSolverFrequency(0); },
         [](Cloth& c) { return float(c.GetSolverFrequency()); }, 1, "value must be greater than or equal to 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a message logged by an earlier case cannot satisfy
        // this one.
        LogCapture log;
        c.set(cloth);
        EXPECT_EQ(c.expected, c.get(cloth));
        EXPECT_TRUE(log.Contains(c.message));
    }
    // The kit must hold the clamped values too. The stretching stiffness is 1 because the case
    // with 2 ran after the case with 0, so the order of the table counts.
    EXPECT_EQ(1.0f, cloth.GetKitCloth()->getSolverFrequency());
    EXPECT_EQ(1.0f, cloth.GetKitCloth()->getDampingCoefficient().x);
    EXPECT_EQ(1.0f, cloth.GetKitCloth()->getStretchConfig(PhysicsKit::kClothPhaseHorizontal).stiffness);
    cloth.SetUseGravity(false);
    EXPECT_NE(0u, cloth.GetKitCloth()->getActorFlags() & PhysicsKit::kActorDisableGravity);
    cloth.SetUseVirtualParticles(false);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getNbVirtualParticles());
    cloth.SetUseVirtualParticles(true);
    // One virtual particle for each triangle. The 3 x 3 grid has 4 cells and so 8 triangles.
    EXPECT_EQ(cloth.GetTriangles().size() / 3, cloth.GetKitCloth()->getNbVirtualParticles());
}

TEST_F(ClothTest, CoefficientsFollowTheWeldedParticles)
{
    Cloth& cloth = MakeCloth(4, true, Cloth::kUnconstrained, true);
    EXPECT_EQ(16u, cloth.GetParticleCount()) << "seam vertices weld into one particle";
    // The map keeps an entry for each mesh vertex, 20 with the seam copies, and leads it to one of
    // the 16 particles.
    EXPECT_EQ(20u, cloth.GetVertexMap().size());
    EXPECT_EQ(16u, cloth.GetCoefficients().size());
    LogCapture log;
    // One coefficient fewer than the particles. The whole array is refused, not applied in part.
    const ClothConstrainCoefficients one[15] = {};
    EXPECT_FALSE(cloth.SetCoefficients(one, 15));
    EXPECT_TRUE(log.Contains("Number of coefficients must match number of vertices!"));
    EXPECT_EQ(0.0f, cloth.GetCoefficients()[0].maxDistance) << "unchanged";

    // Another mesh with another vertex count: the coefficients start unconstrained again.
    m_Meshes.push_back(MakeGridMesh(3));
    cloth.GetRenderer()->SetMesh(m_Meshes.back());
    // The changed mesh is picked up by an update, so one frame must pass before the new count of 3
    // x 3 particles can be seen.
    Frames(1);
    EXPECT_EQ(9u, cloth.GetCoefficients().size());
    for (const ClothConstrainCoefficients& c : cloth.GetCoefficients())
        EXPECT_EQ(Cloth::kUnconstrained, c.maxDistance);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // The old fixed row is not carried over to the new mesh, so nothing holds this cloth any more.
    EXPECT_FALSE(cloth.HasFixedParticles());
}

TEST_F(ClothTest, SpherePairsGiveUniqueSpheresAndCapsules)
{
    Cloth& cloth = MakeCloth(3, true);
    Kavri::GameObject& a = physics.Make("A", Vector3f(0, 2, 0), {"SphereCollider"});
    Kavri::GameObject& b = physics.Make("B", Vector3f(0, 3, 0), {"SphereCollider"});
    SphereCollider* sa = &Get<SphereCollider>(a);
    SphereCollider* sb = &Get<SphereCollider>(b);
    struct Case
    {
        const char* name;
        std::vector<ClothSphereColliderPair> pairs;
        size_t spheres;
        uint32_t capsules;
    } cases[] = {
        {"second empty", {{sa, nullptr}}, 1, 0},
        {"the same twice", {{sa, sa}}, 1, 0},
        {"two spheres", {{sa, sb}}, 2, 1},
        {"shared by pairs", {{sa, sb}, {sb, sa}, {sa, nullptr}}, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<ClothSphereColliderPair> list(kMemTempAlloc);
        for (const ClothSphereColliderPair& pair : c.pairs)
            list.push_back(pair);
        cloth.SetSphereColliders(list);
        EXPECT_EQ(c.spheres, cloth.GetCollisionSpheres().size());
        EXPECT_EQ(c.capsules, cloth.GetKitCloth()->getNbCollisionCapsules());
    }
    // The heights 2 and 3 tell the spheres apart. They stand in the order in which the last list
    // first named them.
    EXPECT_EQ(2.0f, cloth.GetCollisionSpheres()[0].y);
    EXPECT_EQ(3.0f, cloth.GetCollisionSpheres()[1].y);
}
} // namespace
} // namespace PhysicsTests
