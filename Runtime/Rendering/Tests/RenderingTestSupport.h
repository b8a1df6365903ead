#pragma once
// Helpers of the rendering tests (the lighting and renderer tests use them too): the object model
// brought up once with the rendering and texture classes, game objects with a transform (and a
// camera) destroyed with the fixture, the fixture that draws on a recording device, renderers with
// fixed bounds that count their visibility calls, renderers at a fixed place for the draw tests,
// materials made from shader texts, and the process-wide job queue with a chosen number of
// workers.
#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Sky/SkyboxMeshes.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace RenderingTests
{
// Brings the object model up once per process: the modules' classes (registerModules), the core
// classes, then the class and message tables. The first call in the process chooses the modules.
inline void EnsureObjectModelWith(void (*registerModules)())
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    registerModules();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// The classes of the rendering layer and the layers it draws with (shaders, textures, meshes).
// A test support that brings the object model up for a higher layer registers these too: the
// first fixture of a process to run chooses the classes for all that follow.
inline void RegisterRenderingTestClasses()
{
    RegisterRenderingCoreClasses();
    RegisterShaderClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
}

inline void EnsureRenderingClassesRegistered() { EnsureObjectModelWith(&RegisterRenderingTestClasses); }

// A game object with a reset transform, active; its instance ID goes into ids, for
// DestroyTestGameObjects.
inline Kavri::GameObject& ProduceTestGameObject(const char* name, std::vector<int>& ids)
{
    Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->SetName(name);
    gameObject->SetActiveBitInternal(true);
    ids.push_back(gameObject->GetInstanceID());
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    transform->Reset();
    Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
    return *gameObject;
}

// Destroys the game objects of ids still alive, the last made first, each with its components
// (a behaviour leaves its manager first); empties ids.
inline void DestroyTestGameObjects(std::vector<int>& ids)
{
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    {
        Kavri::GameObject* gameObject = dynamic_pptr_cast<Kavri::GameObject>(Object::IDToPointer(*it));
        if (gameObject == nullptr)
            continue;
        while (gameObject->GetComponentCount() > 0)
        {
            Kavri::Component* component = gameObject->GetComponentPtrAtIndex(0);
            if (Behaviour* behaviour = dynamic_pptr_cast<Behaviour>(component))
                if (behaviour->IsAddedToManager())
                    behaviour->RemoveFromManager();
            Kavri::GameObject::RemoveComponentFromGameObjectInternal(*component);
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }
    ids.clear();
}

// A renderer with fixed world bounds on a chosen layer; counts the scene's visibility calls.
class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer(const AABB& bounds, int layer = 0) : m_Layer(layer)
    {
        m_TransformInfo.localAABB = bounds;
        m_TransformInfo.worldAABB = bounds;
        m_TransformDirty = m_BoundsDirty = false;
    }
    int GetLayer() const override { return m_Layer; }
    void Render(int, const ChannelAssigns&) override {}
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return PPtr<Kavri::Material>(); }
    void RendererBecameVisible() override { ++becameVisible; }
    void RendererBecameInvisible() override { ++becameInvisible; }
    void MoveTo(const AABB& bounds)
    {
        m_TransformInfo.localAABB = bounds;
        SetBoundsDirty();
    }

    int becameVisible = 0;
    int becameInvisible = 0;

protected:
    void UpdateTransformInfo() override { m_TransformInfo.worldAABB = m_TransformInfo.localAABB; }

private:
    int m_Layer;
};

// Game objects made by a test (each with a transform), destroyed with the fixture; the render
// manager's window is 100 x 100 pixels and the renderer scene is empty at the start.
class RenderingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRenderingClassesRegistered();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 100, 100));
        ASSERT_NE(nullptr, GetRendererScenePtr());
        ASSERT_EQ(0, GetRendererScene().GetRendererCount());
    }

    void TearDown() override
    {
        DestroyTestGameObjects(m_Objects);
        RendererScene& scene = GetRendererScene();
        while (scene.GetRendererCount() > 0)
            scene.RemoveRenderer(scene.GetRendererCount() - 1);
        scene.ClearIntermediateRenderers();
    }

    // A game object with a transform at the position, turned by the rotation.
    Kavri::GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                                  const Quaternionf& rotation = Quaternionf::identity())
    {
        Kavri::GameObject& gameObject = ProduceTestGameObject(name, m_Objects);
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return gameObject;
    }

    // A camera after Reset on its own game object, not in the render manager.
    Camera& MakeCamera(const Vector3f& position = Vector3f(0, 0, 0),
                       const Quaternionf& rotation = Quaternionf::identity())
    {
        Kavri::GameObject& gameObject = MakeObject("camera", position, rotation);
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera)));
        camera->Reset();
        Kavri::GameObject::AddComponentInternal(gameObject, *camera);
        gameObject.SetSupportedMessagesDirty(); // the transform now tells the camera it moved
        camera->ResetAspect();
        return *camera;
    }

private:
    std::vector<int> m_Objects;
};

// A fixture that draws on a recording device: the shader layer up, and the device the current
// one from SetUp until the end of TearDown (the one before it afterwards).
class RecordingDeviceFixture : public RenderingFixture
{
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        InitializeShaderLayer();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        RenderingFixture::TearDown();
        // The sky's process-wide buffers belong to this device, which goes with the test.
        ReleaseSkyboxMeshes(device);
        SetGfxDevice(m_Previous);
    }

    RecordingGfxDevice device;

private:
    GfxDevice* m_Previous = nullptr;
};

// The position (the first three floats) of vertex `vertex` of a recorded draw.
inline Vector3f RecordedVertexPosition(const RecordingGfxDevice::Draw& draw, size_t vertex)
{
    Vector3f p;
    std::memcpy(&p, draw.vertices.data() + vertex * draw.stride, 12);
    return p;
}

// A mesh renderer at a fixed place that no transform moves, drawing with fixed materials on a
// chosen layer, batched only when asked. Test renderers derive from it and say what a draw
// records.
class PlacedRenderer : public BaseRenderer
{
public:
    // A box of the centre and half size; the world matrix moves the origin to the centre.
    PlacedRenderer(const Vector3f& centre, const Vector3f& extent, std::vector<Kavri::Material*> materials)
        : BaseRenderer(kRendererMesh), m_Materials(std::move(materials))
    {
        m_TransformInfo.worldMatrix.SetTranslate(centre);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), extent);
        m_TransformInfo.worldAABB = AABB(centre, extent);
        m_TransformDirty = m_BoundsDirty = false;
    }
    // The bounds alone, with the identity world matrix.
    PlacedRenderer(const AABB& bounds, std::vector<Kavri::Material*> materials)
        : BaseRenderer(kRendererMesh), m_Materials(std::move(materials))
    {
        m_TransformInfo.localAABB = m_TransformInfo.worldAABB = bounds;
        m_TransformDirty = m_BoundsDirty = false;
    }

    bool AllowsBatching() const override { return batching; }
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Kavri::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }

    bool batching = false;
    int layer = 0;

protected:
    void UpdateTransformInfo() override {}

private:
    std::vector<Kavri::Material*> m_Materials;
};

// Shaders and materials made from shader texts, destroyed with the holder.
class TestMaterials
{
public:
    TestMaterials() = default;
    ~TestMaterials()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }
    TestMaterials(const TestMaterials&) = delete;
    TestMaterials& operator=(const TestMaterials&) = delete;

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

// The process-wide job queue with the given number of workers for the scope.
class ScopedJobQueue
{
public:
    explicit ScopedJobQueue(int workers) { CreateJobQueue(workers); }
    ~ScopedJobQueue() { DestroyJobQueue(); }
    ScopedJobQueue(const ScopedJobQueue&) = delete;
    ScopedJobQueue& operator=(const ScopedJobQueue&) = delete;
};
} // namespace RenderingTests
