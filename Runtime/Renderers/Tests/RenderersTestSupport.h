#pragma once
// Helpers of the renderer tests: the object model brought up once with the renderer, mesh,
// rendering and texture classes, and game objects with a transform destroyed with the fixture.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace RenderersTests
{
inline void EnsureRendererClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterRenderersCoreClasses();
        RegisterMeshesCoreClasses();
        RegisterRenderingCoreClasses();
        RegisterTextureClasses();
        RegisterPlayerManagerClasses();
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Object::CallPostInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
    }
}

// Game objects made by a test (each with a transform), destroyed with the fixture.
class RenderersFixture : public ::testing::Test
{
protected:
    void SetUp() override { EnsureRendererClassesRegistered(); }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            Kavri::GameObject* gameObject = dynamic_pptr_cast<Kavri::GameObject>(Object::IDToPointer(*it));
            if (gameObject == nullptr)
                continue;
            while (gameObject->GetComponentCount() > 0)
            {
                Kavri::Component* component = gameObject->GetComponentPtrAtIndex(0);
                Kavri::GameObject::RemoveComponentFromGameObjectInternal(*component);
                DestroySingleObject(component);
            }
            DestroySingleObject(gameObject);
        }
        m_Objects.clear();
    }

    // A game object with a transform and a component of each class, in order.
    Kavri::GameObject& MakeObject(const char* name, const std::vector<int>& classes = {})
    {
        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->SetName(name);
        gameObject->SetActiveBitInternal(true);
        m_Objects.push_back(gameObject->GetInstanceID());
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
        for (int classID : classes)
        {
            Kavri::Component* component = static_cast<Kavri::Component*>(Object::Produce(classID));
            component->Reset();
            Kavri::GameObject::AddComponentInternal(*gameObject, *component);
        }
        gameObject->SetSupportedMessagesDirty();
        return *gameObject;
    }

    static Transform& TransformOf(Kavri::GameObject& gameObject)
    {
        return *static_cast<Transform*>(gameObject.QueryComponentTransform());
    }

private:
    std::vector<int> m_Objects;
};

// Materials of shaders built from text, destroyed with the holder.
class ShadedTestMaterials
{
public:
    ShadedTestMaterials() = default;
    ~ShadedTestMaterials()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }
    ShadedTestMaterials(const ShadedTestMaterials&) = delete;
    ShadedTestMaterials& operator=(const ShadedTestMaterials&) = delete;

    Kavri::Material* Make(const char* name, const char* shaderText)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        m_Objects.push_back(shader);
        EXPECT_TRUE(shader->SetSourceText(shaderText)) << name;
        Kavri::Material* material = static_cast<Kavri::Material*>(Object::Produce(ClassID(Material)));
        material->Reset();
        m_Objects.push_back(material);
        material->SetName(name);
        material->SetShader(shader);
        return material;
    }

private:
    std::vector<Object*> m_Objects;
};
} // namespace RenderersTests
