// The terrain collider against the heightmap it is built from: casts meet it where the
// heightmap's own triangles are (the same cell diagonal), a ball dropped on it rests at the sampled height,
// and it follows edits, moves and the asset's going away.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/Textures/Texture.h"

using namespace PhysicsTests;

namespace
{
void EnsureTerrainPhysicsClassesRegistered()
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterTerrainClasses();
        RegisterTerrainPhysicsClasses();
        RegisterRenderingCoreClasses();
        RegisterShaderClasses();
    }
    EnsurePhysicsClassesRegistered();
}

// A 65 x 65 asset of 64 x 20 x 64 units: a ridge of single-sample bumps (so the two diagonals of
// a cell disagree) around a flat plateau at half height.
class TerrainColliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
        m_Data->Reset();
        m_Data->AwakeFromLoad(kDefaultAwakeFromLoad);
        Heightmap& heightmap = m_Data->GetHeightmap();
        heightmap.SetResolution(65);
        heightmap.SetSize(Vector3f(64, 20, 64));
        std::vector<float> heights(65 * 65, 0.5f);
        for (int z = 0; z < 65; ++z)
            for (int x = 0; x < 16; ++x)
                heights[z * 65 + x] = ((x + z) % 3 == 0) ? 0.9f : 0.1f + 0.02f * x;
        heightmap.SetHeights(0, 0, 65, 65, heights.data(), false);
    }
    void TearDown() override { DestroySingleObject(m_Data); }

    TerrainCollider& MakeTerrain(const Vector3f& position)
    {
        Kavri::GameObject& terrain = m_Physics.Make("Terrain", position, {"TerrainCollider"});
        TerrainCollider& collider = Get<TerrainCollider>(terrain);
        collider.SetTerrainData(PPtr<TerrainData>(m_Data));
        return collider;
    }

    // The height the heightmap gives under a world point of a terrain at position.
    float SampledHeight(const Vector3f& position, float x, float z) const
    {
        const Vector3f size = m_Data->GetHeightmap().GetSize();
        return position.y +
               m_Data->GetHeightmap().GetInterpolatedHeight((x - position.x) / size.x, (z - position.z) / size.z);
    }

    // Casts a small ball straight down: where it first touches, the contact point (on the
    // surface) must lie on the heightmap's surface. False when it meets nothing.
    bool HitSurface(float x, float z, Vector3f& contact)
    {
        // Queries see the scene as the last step left it.
        m_Physics.Step();
        RaycastHit hit;
        const Vector3f start(x, 100, z);
        if (!m_Physics.manager().CapsuleCast(start, start, 0.01f, Vector3f(0, -1, 0), 500, hit, 0xFFFFFFFF))
            return false;
        contact = hit.point;
        return true;
    }

    bool m_Registered = (EnsureTerrainPhysicsClassesRegistered(), true);
    PhysicsFixture m_Physics;
    TerrainData* m_Data = nullptr;
};
} // namespace

TEST_F(TerrainColliderTest, CastsMeetTheHeightmapsOwnTriangles)
{
    const Vector3f position(10, 2, -5);
    MakeTerrain(position);
    // Points in both triangles of bumpy cells (where the diagonals disagree), on the ramp and on
    // the plateau.
    const float points[][2] = {{10.25f, -4.75f}, {10.75f, -4.25f}, {11.2f, -4.7f}, {13.7f, 0.2f},
                               {14.9f, 7.1f},    {20.5f, 3.5f},    {40, 30},       {73.9f, 58.9f}};
    for (const auto& point : points)
    {
        Vector3f contact;
        ASSERT_TRUE(HitSurface(point[0], point[1], contact)) << point[0] << ", " << point[1];
        EXPECT_NEAR(contact.y, SampledHeight(position, contact.x, contact.z), 2e-3f) << point[0] << ", " << point[1];
    }
    Vector3f contact;
    EXPECT_FALSE(HitSurface(9, 0, contact)) << "off the terrain";
}

TEST_F(TerrainColliderTest, ABallDroppedOnThePlateauRestsAtTheSampledHeight)
{
    const Vector3f position(10, 2, -5);
    MakeTerrain(position);
    Kavri::GameObject& ball = m_Physics.Make("Ball", Vector3f(42, 30, 27), {"SphereCollider", "Rigidbody"});
    m_Physics.Step(250);
    // 2 below the terrain plus half of 20 units, and the ball's radius of 0.5.
    const float expected = SampledHeight(position, 42, 27) + 0.5f;
    EXPECT_FLOAT_EQ(SampledHeight(position, 42, 27), 12.0f);
    EXPECT_NEAR(PositionOf(ball).y, expected, 0.05f);
    EXPECT_NEAR(PositionOf(ball).x, 42, 0.05f);
}

TEST_F(TerrainColliderTest, EditsMovesAndTheAssetGoingAwayReachTheShape)
{
    const Vector3f position(0, 0, 0);
    TerrainCollider& collider = MakeTerrain(position);
    Vector3f contact;
    ASSERT_TRUE(HitSurface(40, 40, contact));
    EXPECT_NEAR(contact.y, 10, 1e-3f);
    EXPECT_EQ(collider.GetInverseTerrainSize(), Vector3f(1.0f / 64, 1.0f / 20, 1.0f / 64));
    // A height edit rebuilds the shape.
    const std::vector<float> raised(5 * 5, 0.75f);
    m_Data->GetHeightmap().SetHeights(38, 38, 5, 5, raised.data(), false);
    ASSERT_TRUE(HitSurface(40, 40, contact));
    EXPECT_NEAR(contact.y, 15, 1e-3f);
    // Moving the terrain moves the field; rotating it does not turn it.
    Transform& transform = Get<Transform>(collider.GetGameObject());
    transform.SetPosition(Vector3f(0, 3, 0));
    transform.SetRotation(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    ASSERT_TRUE(HitSurface(40, 40, contact));
    EXPECT_NEAR(contact.y, 18, 1e-3f);
    // The same asset again keeps the shape; only the asset's destruction drops it.
    const PhysicsKit::Shape* shape = collider.GetShape();
    collider.SetTerrainData(PPtr<TerrainData>(m_Data));
    EXPECT_EQ(collider.GetShape(), shape);
    collider.OnTerrainChanged(kTerrainChangedDestroyed | kTerrainChangedHeights);
    EXPECT_NE(collider.GetShape(), nullptr);
    collider.OnTerrainChanged(kTerrainChangedDestroyed);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_FALSE(m_Data->GetHeightmap().HasPhysicsUser(collider));
    collider.SetTerrainData(PPtr<TerrainData>());
    EXPECT_FALSE(HitSurface(40, 40, contact));
}

TEST_F(TerrainColliderTest, ATerrainIsNeverATrigger)
{
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0));
    for (bool trigger : {true, false})
    {
        KavriTestSupport::LogCapture log;
        collider.SetIsTrigger(trigger);
        EXPECT_EQ(log.GetText(), "TerrainColliders can no longer act as triggers since Kavri 5.0\n\n") << trigger;
        EXPECT_FALSE(collider.GetIsTrigger());
    }
}

// Trees with colliders in their prefab: one static shape per supported collider at every tree,
// scaled by the tree, only while playing and enabled; other collider kinds are named in a warning.
TEST_F(TerrainColliderTest, TreesStandAsTheirPrefabsCollidersWhilePlaying)
{
    // The prefab stands far away: only its colliders' poses relative to its root count.
    Kavri::GameObject& prefab = m_Physics.Make("Pine", Vector3f(500, -500, 500), {"BoxCollider"});
    BoxCollider& trunk = Get<BoxCollider>(prefab);
    trunk.SetSize(Vector3f(1, 4, 1));
    trunk.SetCenter(Vector3f(0, 2, 0));
    m_Physics.Make("Roots", Vector3f(500, -500, 500), {"MeshCollider"}, &prefab);
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    TreePrototype kind;
    kind.prefab = &prefab;
    trees.GetTreePrototypes() = {kind};
    TreeInstance tall, plain;
    tall.position = Vector3f(0.5f, 0.5f, 0.5f); // world (32, 10, 32) on the plateau
    tall.heightScale = 2;
    plain.position = Vector3f(0.75f, 0.5f, 0.25f); // world (48, 10, 16)
    trees.GetInstances() = {tall, plain};

    const bool wasPlaying = Kavri::IsWorldPlaying;
    for (const bool playing : {false, true})
    {
        Kavri::IsWorldPlaying = playing;
        KavriTestSupport::LogCapture log;
        TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0));
        Vector3f contact;
        ASSERT_TRUE(HitSurface(32, 32, contact));
        if (!playing)
        {
            EXPECT_TRUE(collider.GetTreeActors().empty());
            EXPECT_NEAR(contact.y, 10, 1e-3f) << "no trees while not playing";
            collider.SetEnabled(false);
            continue;
        }
        // Two trees, fewer than 64: one cell.
        EXPECT_EQ(collider.GetTreeActors().size(), 1u);
        EXPECT_NEAR(contact.y, 10 + 8, 2e-2f) << "the box 4 high, centre 2 up, twice as tall";
        ASSERT_TRUE(HitSurface(48, 16, contact));
        EXPECT_NEAR(contact.y, 10 + 4, 2e-2f);
        EXPECT_TRUE(log.Contains("TerrainCollider: MeshCollider is not supported on terrain at the moment."))
            << log.GetText();
        // Switched off, the trees go with the next shape.
        collider.SetEnableTreeColliders(false);
        collider.ReCreate();
        EXPECT_TRUE(collider.GetTreeActors().empty());
        ASSERT_TRUE(HitSurface(32, 32, contact));
        EXPECT_NEAR(contact.y, 10, 1e-3f);
    }
    Kavri::IsWorldPlaying = wasPlaying;
}
