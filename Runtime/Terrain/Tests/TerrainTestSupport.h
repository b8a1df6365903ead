#pragma once
// Helpers of the terrain tests: the object model brought up once with the terrain classes, the
// rendering classes (real cameras) and the persistence tests' classes, terrain assets produced
// for a test that destroy themselves, and a scene fixture with the terrain module set up.
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Renderers/Renderer.h"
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
    RegisterRenderersCoreClasses(); // tree prefabs: mesh filters, renderers, level-of-detail groups
    RegisterLightingCoreClasses();  // the scene's probes and lightmap settings (tree probe sets)
    EnsurePersistentTestClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// Stand-ins for the built-in terrain shaders, made once for the process and found by name: the
// standard first pass (four layers per pass, its add pass named by dependency), its add pass, and
// the base-map shader. Each declares the properties the splat materials fill.
inline void EnsureTerrainTestShaders()
{
    static bool s_Made = false;
    if (s_Made)
        return;
    s_Made = true;
    const char* const properties =
        "Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Control (\"Control\", 2D) = \"red\" {} "
        "_Splat0 (\"L0\", 2D) = \"white\" {} _Splat1 (\"L1\", 2D) = \"white\" {} "
        "_Splat2 (\"L2\", 2D) = \"white\" {} _Splat3 (\"L3\", 2D) = \"white\" {} "
        "_Normal0 (\"N0\", 2D) = \"bump\" {} _Normal1 (\"N1\", 2D) = \"bump\" {} "
        "_Normal2 (\"N2\", 2D) = \"bump\" {} _Normal3 (\"N3\", 2D) = \"bump\" {} "
        "_Specular0 (\"S0\", Color) = (1, 1, 1, 1) _Specular1 (\"S1\", Color) = (1, 1, 1, 1) "
        "_Specular2 (\"S2\", Color) = (1, 1, 1, 1) _Specular3 (\"S3\", Color) = (1, 1, 1, 1) "
        "_Metallic0 (\"M0\", Float) = 1 _Metallic1 (\"M1\", Float) = 1 _Metallic2 (\"M2\", Float) = 1 "
        "_Metallic3 (\"M3\", Float) = 1 _Smoothness (\"Smoothness\", Float) = 0.5 } ";
    const std::string texts[] = {
        std::string("Shader \"Nature/Terrain/Standard\" { ") + properties +
            "SubShader { Tags { \"Queue\" = \"Geometry-100\" \"SplatCount\" = \"4\" } Pass { } } "
            "Dependency \"AddPassShader\" = \"Hidden/TerrainEngine/Splatmap/Standard-AddPass\" "
            "Dependency \"BaseMapShader\" = \"Diffuse\" }",
        std::string("Shader \"Hidden/TerrainEngine/Splatmap/Standard-AddPass\" { ") + properties +
            "SubShader { Tags { \"Queue\" = \"Geometry-99\" \"SplatCount\" = \"4\" } Pass { Blend One One } } }",
        "Shader \"Diffuse\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} "
        "_SpecularMetallicTex (\"SM\", 2D) = \"black\" {} } SubShader { Pass { } } }",
        // The detail shaders, one per render mode.
        "Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" { Properties { _MainTex (\"Base\", 2D) = "
        "\"white\" {} _Cutoff (\"Cutoff\", Float) = 0.5 } SubShader { Pass { } } }",
        "Shader \"Hidden/TerrainEngine/Details/Vertexlit\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} "
        "_Cutoff (\"Cutoff\", Float) = 0.5 } SubShader { Pass { } } }",
        "Shader \"Hidden/TerrainEngine/Details/WavingDoublePass\" { Properties { _MainTex (\"Base\", 2D) = "
        "\"white\" {} _Cutoff (\"Cutoff\", Float) = 0.5 } SubShader { Pass { } } }",
    };
    for (const std::string& text : texts)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        EXPECT_TRUE(shader->SetSourceText(text.c_str())) << text;
    }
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
        EnsureTerrainTestShaders();
        SetupTerrainModule();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
        m_Data->GetHeightmap().SetResolution(65);
        m_Data->GetHeightmap().SetSize(Vector3f(64, 10, 64));
    }
    void TearDown() override
    {
        // Patches queued and never drawn go with their cameras' lists.
        for (Kavri::GameObject* gameObject : m_Objects)
            if (Camera* camera = gameObject->QueryComponent<Camera>())
                camera->ClearIntermediateRenderers();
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
