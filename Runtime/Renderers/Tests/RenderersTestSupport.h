#pragma once
// Helpers of the renderer tests: the object model brought up once with the renderer, mesh,
// rendering, texture and animation classes, and game objects with a transform destroyed with the fixture
// (both through the rendering tests' helpers, as are the test materials).
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace RenderersTests
{
inline void EnsureRendererClassesRegistered()
{
    RenderingTests::EnsureObjectModelWith([] {
        RegisterAudioClasses(); // movie textures
        RegisterAnimationClasses();
        RegisterRenderersCoreClasses();
        RegisterLightingCoreClasses();
        RegisterMeshesCoreClasses();
        RegisterRenderingCoreClasses();
        RegisterTextureClasses();
        RegisterPlayerManagerClasses();
        RegisterShaderClasses();
        RegisterParticleClasses();
    });
}

// Game objects made by a test (each with a transform), destroyed with the fixture.
class RenderersFixture : public ::testing::Test
{
protected:
    void SetUp() override { EnsureRendererClassesRegistered(); }

    void TearDown() override
    {
        RenderingTests::DestroyTestGameObjects(m_Objects);
        for (int mesh : m_BoxMeshes)
            if (Object* object = Object::IDToPointer(mesh))
                DestroySingleObject(object);
        m_BoxMeshes.clear();
    }

    // A game object with a transform and a component of each class, in order.
    Kavri::GameObject& MakeObject(const char* name, const std::vector<int>& classes = {})
    {
        Kavri::GameObject& gameObject = RenderingTests::ProduceTestGameObject(name, m_Objects);
        for (int classID : classes)
        {
            Kavri::Component* component = static_cast<Kavri::Component*>(Object::Produce(classID));
            component->Reset();
            Kavri::GameObject::AddComponentInternal(gameObject, *component);
        }
        gameObject.SetSupportedMessagesDirty();
        return gameObject;
    }

    static Transform& TransformOf(Kavri::GameObject& gameObject)
    {
        return *static_cast<Transform*>(gameObject.QueryComponentTransform());
    }

    // A camera 10 units behind the origin looking along +z, the render manager's current camera
    // (what line and trail renderers face).
    Camera& MakeCurrentCamera()
    {
        Kavri::GameObject& holder = MakeObject("camera", {ClassID(Camera)});
        TransformOf(holder).SetLocalPosition(Vector3f(0, 0, -10));
        Camera& camera = *holder.QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }

    // A game object with a mesh renderer whose local box is given from outside: its mesh (made
    // for the test) holds only bounds.
    Renderer& MakeBoxedRenderer(const char* name, const AABB& box)
    {
        Kavri::GameObject& gameObject = MakeObject(name, {ClassID(MeshFilter), ClassID(MeshRenderer)});
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_BoxMeshes.push_back(mesh->GetInstanceID());
        mesh->SetBounds(box);
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        return *static_cast<Renderer*>(gameObject.QueryComponentImplementation(ClassID(Renderer)));
    }
    // A new local box for a renderer of MakeBoxedRenderer.
    static void SetBox(Renderer& renderer, const AABB& box)
    {
        Mesh* mesh = renderer.QueryComponent<MeshFilter>()->GetSharedMesh();
        mesh->SetBounds(box);
        renderer.BoundsChanged();
    }

private:
    std::vector<int> m_Objects;
    std::vector<int> m_BoxMeshes;
};

// A sprite (reset) of three vertices, (0, 0), (1, 0) and (0, 1) with the same texture
// coordinates, and no indices yet; the caller destroys it.
inline Sprite* MakeTriangleSprite()
{
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID(Sprite)));
    sprite->Reset();
    SpriteRenderData& data = sprite->GetRenderData();
    data.vertices.resize_uninitialized(3);
    data.vertices[0] = {Vector3f(0, 0, 0), Vector2f(0, 0)};
    data.vertices[1] = {Vector3f(1, 0, 0), Vector2f(1, 0)};
    data.vertices[2] = {Vector3f(0, 1, 0), Vector2f(0, 1)};
    return sprite;
}

// Materials of shaders built from text, destroyed with the holder.
using RenderingTests::TestMaterials;
} // namespace RenderersTests
