// The terrain-physics module: its interface gives terrain game objects made by the terrain
// manager their collider on the same asset (none while the module is absent), and a ray hit on a
// terrain collider gets its coordinate across the terrain while the module is set up.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ITerrainPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Physics/RaycastTexCoord.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"

using namespace PhysicsTests;

namespace
{
void EnsureTerrainPhysicsModuleClassesRegistered()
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

// Both modules set up around each test, with a flat 33 x 33 asset of 32 x 10 x 16 units.
class TerrainPhysicsModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetupModule(PlayerModule::Terrain);
        SetupModule(PlayerModule::TerrainPhysics);
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
        m_Data->Reset();
        m_Data->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(32, 10, 16));
        // A gentle slope along x (a flat field at its lowest sample is a degenerate box).
        std::vector<float> heights(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                heights[z * 33 + x] = 0.2f + 0.01f * x;
        m_Data->GetHeightmap().SetHeights(0, 0, 33, 33, heights.data(), false);
    }
    void TearDown() override
    {
        for (Kavri::GameObject* gameObject : m_Made)
            DestroyObjectHighLevel(gameObject);
        CleanupModule(PlayerModule::TerrainPhysics);
        CleanupModule(PlayerModule::Terrain);
        DestroySingleObject(m_Data);
    }

    // A thin capsule swept straight down onto the terrain: its contact point on the surface.
    bool CastDown(float x, float z, RaycastHit& hit)
    {
        m_Physics.Step();
        const Vector3f start(x, 50, z);
        return m_Physics.manager().CapsuleCast(start, start, 0.01f, Vector3f(0, -1, 0), 100, hit, ~0u);
    }

    Kavri::GameObject* MakeTerrainGameObject()
    {
        Kavri::GameObject* made = GetITerrainManager()->CreateTerrainGameObject(m_Data);
        if (made != nullptr)
            m_Made.push_back(made);
        return made;
    }

    bool m_Registered = (EnsureTerrainPhysicsModuleClassesRegistered(), true);
    PhysicsFixture m_Physics;
    TerrainData* m_Data = nullptr;
    std::vector<Kavri::GameObject*> m_Made;
};
} // namespace

TEST_F(TerrainPhysicsModuleTest, TerrainGameObjectsGetTheirColliderOnlyThroughThePublishedModule)
{
    ASSERT_NE(GetITerrainPhysics(), nullptr);
    Kavri::GameObject* made = MakeTerrainGameObject();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Terrain");
    EXPECT_TRUE(made->IsActive());
    const Terrain* terrain = made->QueryComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetTerrainData(), m_Data);
    const TerrainCollider* collider = made->QueryComponent<TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetTerrainData(), m_Data);

    CleanupModule(PlayerModule::TerrainPhysics);
    EXPECT_EQ(GetITerrainPhysics(), nullptr);
    Kavri::GameObject* bare = MakeTerrainGameObject();
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(bare->QueryComponent<Terrain>(), nullptr);
    EXPECT_EQ(bare->QueryComponent<TerrainCollider>(), nullptr);
    SetupModule(PlayerModule::TerrainPhysics);
}

TEST_F(TerrainPhysicsModuleTest, ARayHitOnTheTerrainGetsItsCoordinateAcrossTheTerrain)
{
    Kavri::GameObject* made = MakeTerrainGameObject();
    ASSERT_NE(made, nullptr);
    made->QueryComponent<Transform>()->SetPosition(Vector3f(-4, 1, 2));
    m_Physics.Step();
    const struct
    {
        float x, z;
        Vector2f expected; // ((x + 4) / 32, (z - 2) / 16) of the contact point
    } rays[] = {{-3.9f, 2.1f, Vector2f(0.1f / 32, 0.1f / 16)},
                {12, 10, Vector2f(0.5f, 0.5f)},
                {24, 6, Vector2f(0.875f, 0.25f)},
                {12.3f, 10.3f, Vector2f(16.3f / 32, 8.3f / 16)}};
    for (const auto& c : rays)
    {
        RaycastHit hit;
        ASSERT_TRUE(CastDown(c.x, c.z, hit)) << c.x << ", " << c.z;
        const Vector2f coordinate = CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, hit.faceID, 0);
        EXPECT_NEAR(coordinate.x, c.expected.x, 1e-3f) << c.x << ", " << c.z;
        EXPECT_NEAR(coordinate.y, c.expected.y, 1e-3f) << c.x << ", " << c.z;
    }
    // Without the module, a terrain hit has no coordinate (as any collider without a mesh).
    CleanupModule(PlayerModule::TerrainPhysics);
    RaycastHit hit;
    ASSERT_TRUE(CastDown(12.3f, 10.3f, hit));
    EXPECT_EQ(CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, hit.faceID, 0), Vector2f(0, 0));
    SetupModule(PlayerModule::TerrainPhysics);
}
