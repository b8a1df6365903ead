#pragma once
// Helpers of the terrain tests: the object model brought up once with the terrain classes, the
// rendering classes (real cameras) and the persistence tests' classes, terrain assets produced
// for a test that destroy themselves, and a scene fixture with the terrain module set up.
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"

namespace TerrainTests
{
inline void EnsureTerrainClassesRegistered()
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterTerrainClasses();
    // Cameras are real: terrains choose their patches for them.
    RegisterRenderingCoreClasses();
    RegisterShaderClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    EnsurePersistentTestClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// An object of class T, reset to its defaults, destroyed with the holder.
template<class T> class Scoped : public ObjectModelTests::ScopedObject<T>
{
public:
    Scoped() : ObjectModelTests::ScopedObject<T>((EnsureTerrainClassesRegistered(), T::GetClassIDStatic()))
    {
        (*this)->Reset();
    }
};
// The terrain module set up, game objects made by the test destroyed with it, and a 65 x 65
// terrain asset of 64 x 10 x 64 units.
class TerrainSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTerrainClassesRegistered();
        SetupTerrainModule();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
        m_Data->GetHeightmap().SetResolution(65);
        m_Data->GetHeightmap().SetSize(Vector3f(64, 10, 64));
    }
    void TearDown() override
    {
        for (Kavri::GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        CleanupTerrainModule();
    }

    TerrainManager& manager() { return *static_cast<TerrainManager*>(GetITerrainManager()); }

    Terrain& MakeTerrain(const Vector3f& position = Vector3f(0, 0, 0), int layer = 0)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Terrain", "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        gameObject.SetLayer(layer);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        Terrain& terrain = *static_cast<Terrain*>(AddComponentByClassName(gameObject, "Terrain", nullptr));
        terrain.SetTerrainData(PPtr<TerrainData>(&*m_Data));
        return terrain;
    }

    Camera& MakeCamera(const Vector3f& position, uint32_t cullingMask = 0xFFFFFFFF)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Camera", "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        Camera& camera = *static_cast<Camera*>(AddComponentByClassName(gameObject, "Camera", nullptr));
        camera.SetCullingMask(cullingMask);
        return camera;
    }

    Scoped<TerrainData> m_Data;
    std::vector<Kavri::GameObject*> m_Objects;
};

} // namespace TerrainTests
