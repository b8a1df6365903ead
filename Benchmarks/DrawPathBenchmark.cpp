// One frame of 2,000 renderers with 10 materials (fixed-function passes) through the draw path
// on the null device, against the device calls that frame makes, issued by a plain loop.
//
// - BM_PlainLoop: the yardstick. The renderers are grouped by material beforehand; per material
//   the pass is set up (the same pass set-up the loop uses), then per renderer its world matrix
//   and one draw.
// - BM_CameraRender: RenderCamera from a cull that sees every renderer: render objects, the
//   sort, the forward walk with its per-object values and batching, clears and camera values.
// - BM_CullAndRender: the frame's on-screen cameras (RenderOnscreenCameras): the camera culls the
//   renderer scene (on the calling thread), then renders.
// - The split of BM_CameraRender: BM_BuildRenderObjects (the render objects from the cull) and
//   BM_ForwardOpaqueLoop (the forward loop over prepared objects, sort and walk).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// 2,000 renderers over 10 materials give 200 renderers to each, since they are handed out in turn.
// The benchmarks also report their items per second from kRenderers.
const int kRenderers = 2000;
const int kMaterials = 10;

// A renderer whose draw is one null-geometry draw of a 36-vertex box.
class BoxDrawRenderer : public BaseRenderer
{
public:
    // Fills in the transform info by hand, as this renderer is given no Transform to take it from.
    // The matrix only translates, so the world box is the local box moved to centre, with its size
    // unchanged.
    BoxDrawRenderer(const Vector3f& centre, Kavri::Material* material)
        : BaseRenderer(kRendererMesh), m_Material(material)
    {
        m_TransformInfo.worldMatrix.SetTranslate(centre);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        // Both flags are cleared because the values above are final: UpdateTransformInfo is empty
        // and would compute nothing.
        m_TransformDirty = m_BoundsDirty = false;
    }
    // Sets no world matrix, so the caller must have set it. RenderMultiple differs: it sets one
    // for each item itself.
    void Render(int, const ChannelAssigns&) override { GetGfxDevice().DrawNullGeometry(kPrimitiveTriangles, 36, 1); }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns&) override
    {
        GfxDevice& device = GetGfxDevice();
        for (int i = 0; i < data.count; ++i)
        {
            // A batch of 200 items still makes 200 matrix changes and 200 draws, the same device
            // work per renderer as BM_PlainLoop. Batching here can save only what happens around
            // the draws.
            ApplyObjectWorldMatrix(device, data.items[i].matrix, data.items[i].transformType);
            device.DrawNullGeometry(kPrimitiveTriangles, 36, 1);
        }
    }
    bool AllowsBatching() const override { return true; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return m_Material; }
    Kavri::Material* GetMaterialPointer() const { return m_Material; }

protected:
    // Must stay empty: the constructor's matrix and bounds are the only source of this data.
    void UpdateTransformInfo() override {}

private:
    // Not owned. It points to one of DrawScene::materials, and BM_PlainLoop compares this address
    // to group the renderers.
    Kavri::Material* m_Material;
};

// Brings the engine up and builds the one scene that the benchmarks share. The renderers, the
// scene's renderer list and results refer to each other by plain pointer, so they must live
// equally long.
struct DrawScene
{
    NullGfxDevice device;
    std::vector<Kavri::Material*> materials;
    std::vector<std::unique_ptr<BoxDrawRenderer>> renderers;
    Camera* camera = nullptr;
    CullResults results;

    DrawScene()
    {
        // The order matters: classes are registered before InitializeAllClasses, and
        // Object::Produce is called only once all of this start-up is done.
        RunStaticInitializers();
        RegisterRenderingCoreClasses();
        RegisterShaderClasses();
        RegisterTextureClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        InitializeShaderLayer();
        // The engine keeps using this member through GetGfxDevice, so the DrawScene must outlive
        // all rendering. It is installed before any shader or material is made.
        SetGfxDevice(&device);
        Object::CallPostInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
        // A 16:9 window, set before the camera's ResetAspect below.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));

        for (int i = 0; i < kMaterials; ++i)
        {
            Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
            shader->Reset();
            // Every material gets a shader of its own with a different red value, for example
            // 0.300000 for material 3, so no two materials share a pass.
            const std::string text = "Shader \"Bench/M" + std::to_string(i) + "\" { SubShader { Pass { Color (" +
                                     std::to_string(i / 10.0f) + ", 0.5, 0.5, 1) } } }";
            shader->SetSourceText(text.c_str());
            Kavri::Material* material = static_cast<Kavri::Material*>(Object::Produce(ClassID(Material)));
            material->Reset();
            material->SetShader(shader);
            materials.push_back(material);
        }
        // The fixed seed repeats the same positions from run to run, which keeps timings
        // comparable.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> spread(-40.0f, 40.0f), depth(5.0f, 90.0f);
        for (int i = 0; i < kRenderers; ++i)
        {
            // Neighbours in the list never share a material: renderers 0, 10, 20 and so on use
            // material 0. The sort therefore has real work to do before equal materials can be
            // drawn together.
            renderers.push_back(std::make_unique<BoxDrawRenderer>(
                Vector3f(spread(random), spread(random), depth(random)), materials[size_t(i % kMaterials)]));
            // The scene is given a raw pointer. It stays valid while the vector grows, because
            // only the unique_ptr moves and not the renderer.
            GetRendererScene().AddRenderer(renderers.back().get());
        }

        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->SetActiveBitInternal(true);
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
        camera = static_cast<Camera*>(Object::Produce(ClassID(Camera)));
        camera->Reset();
        Kavri::GameObject::AddComponentInternal(*gameObject, *camera);
        // Beyond the largest renderer depth of 90, so the far plane cuts none of them.
        camera->SetFar(200.0f);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->ResetAspect();
        // RenderOnscreenCameras takes no camera argument, so BM_CullAndRender relies on this
        // registration.
        camera->AddToManager();

        // Writes the cull's result by hand with every renderer in it, in creation order and
        // without any visibility test.
        for (auto& renderer : renderers)
        {
            VisibleNode node;
            node.transform = renderer->GetTransformInfoDoNotUpdate();
            node.renderer = renderer.get();
            results.visibleNodes.push_back(node);
        }
        // No cull runs to fill these results, so they are marked valid here.
        results.isValid = true;
    }
};

DrawScene& Scene()
{
    // Built on the first call and never deleted, so no engine object is torn down at exit. Callers
    // fetch it before their timed loop, which keeps the set-up out of the measurement.
    static DrawScene* scene = new DrawScene();
    return *scene;
}

void BM_PlainLoop(benchmark::State& state)
{
    DrawScene& scene = Scene();
    // Grouping happens before timing, so the yardstick pays for neither sorting nor material
    // look-up per renderer.
    std::vector<std::vector<BoxDrawRenderer*>> byMaterial(kMaterials);
    for (auto& renderer : scene.renderers)
        for (int m = 0; m < kMaterials; ++m)
            if (scene.materials[size_t(m)] == renderer->GetMaterialPointer())
                byMaterial[size_t(m)].push_back(renderer.get());
    GfxDevice& device = scene.device;
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    for (auto _ : state)
    {
        device.SetViewMatrix(scene.camera->GetWorldToCameraMatrix());
        for (int m = 0; m < kMaterials; ++m)
        {
            Kavri::Material& material = *scene.materials[size_t(m)];
            // Dereferenced unchecked: each material must already have a runtime shader. One
            // iteration makes 10 pass set-ups and 2,000 matrix and draw pairs.
            const RuntimeShader& shader = *GetMaterialRuntimeShader(material);
            const ChannelAssigns* channels = SetPassWithShader(material, 0, shader, context, shader.activeSubShader);
            benchmark::DoNotOptimize(channels);
            for (BoxDrawRenderer* renderer : byMaterial[size_t(m)])
            {
                const TransformInfo& info = renderer->GetTransformInfoDoNotUpdate();
                device.SetWorldMatrixAndType(info.worldMatrix, int(info.transformType));
                device.DrawNullGeometry(kPrimitiveTriangles, 36, 1);
            }
        }
    }
    // Gives renderers per second: an iteration of 500 microseconds would show as 4 million.
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_CameraRender(benchmark::State& state)
{
    DrawScene& scene = Scene();
    // Uses the prepared results, so no culling time is included.
    for (auto _ : state)
        RenderCamera(*scene.camera, scene.results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CameraRender)->Unit(benchmark::kMicrosecond);

void BM_CullAndRender(benchmark::State& state)
{
    // Called only for its effect: the scene and camera must exist before the loop.
    Scene();
    for (auto _ : state)
        RenderOnscreenCameras();
    // Counts all renderers in the scene, however many the cull keeps.
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CullAndRender)->Unit(benchmark::kMicrosecond);

void BM_BuildRenderObjects(benchmark::State& state)
{
    DrawScene& scene = Scene();
    RenderLoop& loop = GetCameraRenderLoop(*scene.camera);
    for (auto _ : state)
    {
        // Repeated in each iteration, so resetting the loop is part of the measured time.
        loop.PrepareFrame(false, false);
        BuildRenderObjects(loop, scene.results);
        benchmark::DoNotOptimize(loop.m_Opaque.data());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_BuildRenderObjects)->Unit(benchmark::kMicrosecond);

void BM_ForwardOpaqueLoop(benchmark::State& state)
{
    DrawScene& scene = Scene();
    RenderLoop& loop = GetCameraRenderLoop(*scene.camera);
    loop.PrepareFrame(false, false);
    BuildRenderObjects(loop, scene.results);
    // Set by hand because RenderCamera is not called here. The objects are built once above, so
    // the timed loop covers only the forward loop over the same m_Opaque list.
    loop.m_CullResults = &scene.results;
    for (auto _ : state)
        DoForwardShaderRenderLoop(loop, loop.m_Opaque, true, false, false, true);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_ForwardOpaqueLoop)->Unit(benchmark::kMicrosecond);
} // namespace

// The library's own main is enough, since engine start-up happens in the first call to Scene.
BENCHMARK_MAIN();
