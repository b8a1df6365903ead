// One frame of 10,000 mesh renderers of one mesh (the built-in cube) and one material slot: the
// renderers' scene update and their submission to a device that draws nothing but keeps its
// buffers in memory (so meshes upload and draw as on a real device).
//
// - BM_PlainLoop: the yardstick, a loop making the same device calls (world matrix, then one
//   DrawBuffers of the cube's buffers) with the same matrices, read from an array.
// - BM_PlainLoopThroughDevice: the same loop calling the device through its interface
//   (GfxDevice&, as every renderer does). BM_PlainLoop's calls go to the concrete device class,
//   which the compiler turns into plain stores: it measures the loop, not the device calls.
// - BM_MeshRenderersFrame/moved: the renderer path: the renderer update list and the scene's
//   dirty bounds, then per renderer its cached world matrix and MeshRenderer::Render. With
//   moved = 1 every object's transform moves first (outside the timed part), so each renderer
//   recomputes its matrix and bounds and refreshes its scene node.
// - BM_UpdateOnly/moved and BM_SubmitOnly: the two halves of the frame.
// - BM_SubmitAsOneRun/dynamic: the submission as the batch renderer makes it for one material:
//   every renderer's entry (matrix, renderer, sub-set) collected, then one
//   MeshRenderer::RenderMultiple call for the run. With dynamic = 0 each entry is drawn on its
//   own (the same device calls as the plain loop); with dynamic = 1 the cubes are transformed
//   into the dynamic buffer in batches of up to 0xFFFF vertices (fewer draws, more CPU work).
#include <benchmark/benchmark.h>

#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Benchmarks/Support/MemoryNullDevice.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/PrimitiveMeshes.h"
#include "Runtime/Meshes/RenderMultipleMeshData.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
const int kRenderers = 10000;

struct RendererScene10k
{
    MemoryNullDevice device;
    Mesh* mesh = nullptr;
    std::vector<Kavri::GameObject*> objects;
    std::vector<MeshRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    ChannelAssigns channels;

    RendererScene10k()
    {
        SetGfxDevice(&device);
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelNormal, 1);
        mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        BuildPrimitiveMesh(*mesh, kPrimitiveMeshCube);
        for (int i = 0; i < kRenderers; ++i)
        {
            Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
            gameObject->Reset();
            gameObject->SetActiveBitInternal(true);
            for (int classID : {ClassID(Transform), ClassID(MeshFilter), ClassID(MeshRenderer)})
            {
                Kavri::Component* component = static_cast<Kavri::Component*>(Object::Produce(classID));
                component->Reset();
                Kavri::GameObject::AddComponentInternal(*gameObject, *component);
            }
            gameObject->SetSupportedMessagesDirty();
            Transform& transform = *static_cast<Transform*>(gameObject->QueryComponentTransform());
            transform.SetLocalPosition(Vector3f(float(i % 100) * 2.0f, 0.0f, float(i / 100) * 2.0f));
            MeshRenderer& renderer = *gameObject->QueryComponent<MeshRenderer>();
            renderer.SetMaterialCount(1);
            gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            renderer.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
            objects.push_back(gameObject);
            renderers.push_back(&renderer);
        }
        Renderer::UpdateAllRenderersInternal();
        GetRendererScene().RecalculateDirtyBounds();
        for (MeshRenderer* renderer : renderers)
            matrices.push_back(renderer->GetTransformInfo().worldMatrix);
    }

    void MoveAll(int frame)
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            Transform& transform = *static_cast<Transform*>(objects[size_t(i)]->QueryComponentTransform());
            transform.SetLocalPosition(Vector3f(float(i % 100) * 2.0f, float(frame & 1) * 0.5f, float(i / 100) * 2.0f));
        }
    }

    void Update()
    {
        Renderer::UpdateAllRenderersInternal();
        GetRendererScene().RecalculateDirtyBounds();
    }

    void SubmitAsOneRun(bool dynamicBatching)
    {
        items.clear();
        for (MeshRenderer* renderer : renderers)
        {
            const TransformInfo& info = renderer->GetTransformInfo();
            items.push_back(RenderMultipleMeshItem{info.worldMatrix, renderer, 0, int(info.transformType)});
        }
        renderers[0]->RenderMultiple(RenderMultipleMeshData{items.data(), int(items.size()), dynamicBatching},
                                     channels);
    }

    std::vector<RenderMultipleMeshItem> items;

    void Submit()
    {
        for (MeshRenderer* renderer : renderers)
        {
            device.SetWorldMatrix(renderer->GetTransformInfo().worldMatrix);
            renderer->Render(0, channels);
        }
    }
};

RendererScene10k& Scene()
{
    static RendererScene10k* scene = new RendererScene10k();
    return *scene;
}

void BM_PlainLoop(benchmark::State& state)
{
    RendererScene10k& scene = Scene();
    const MeshBuffers buffers = scene.mesh->GetMeshBuffers(scene.channels.GetSourceMap());
    const DrawBuffersRange range = scene.mesh->GetSubMeshDrawBuffersRange(0, false);
    for (auto _ : state)
    {
        for (const Matrix4x4f& matrix : scene.matrices)
        {
            scene.device.SetWorldMatrix(matrix);
            scene.device.DrawBuffers(buffers.indexBuffer, buffers.streams, 1, &range, 1, buffers.vertexDecl,
                                     scene.channels);
        }
    }
    state.counters["draws/frame"] = double(kRenderers);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_PlainLoopThroughDevice(benchmark::State& state)
{
    RendererScene10k& scene = Scene();
    GfxDevice& device = GetGfxDevice();
    const MeshBuffers buffers = scene.mesh->GetMeshBuffers(scene.channels.GetSourceMap());
    const DrawBuffersRange range = scene.mesh->GetSubMeshDrawBuffersRange(0, false);
    for (auto _ : state)
    {
        for (const Matrix4x4f& matrix : scene.matrices)
        {
            device.SetWorldMatrix(matrix);
            device.DrawBuffers(buffers.indexBuffer, buffers.streams, 1, &range, 1, buffers.vertexDecl, scene.channels);
        }
    }
    state.counters["draws/frame"] = double(kRenderers);
}
BENCHMARK(BM_PlainLoopThroughDevice)->Unit(benchmark::kMillisecond);

void BM_MeshRenderersFrame(benchmark::State& state)
{
    RendererScene10k& scene = Scene();
    const bool moved = state.range(0) != 0;
    int frame = 0;
    const long long before = scene.device.draws;
    for (auto _ : state)
    {
        if (moved)
        {
            state.PauseTiming();
            scene.MoveAll(++frame);
            state.ResumeTiming();
        }
        scene.Update();
        scene.Submit();
    }
    state.counters["draws/frame"] = double(scene.device.draws - before) / double(state.iterations());
}
BENCHMARK(BM_MeshRenderersFrame)->ArgName("moved")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UpdateOnly(benchmark::State& state)
{
    RendererScene10k& scene = Scene();
    const bool moved = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state)
    {
        if (moved)
        {
            state.PauseTiming();
            scene.MoveAll(++frame);
            state.ResumeTiming();
        }
        scene.Update();
        for (MeshRenderer* renderer : scene.renderers)
            benchmark::DoNotOptimize(renderer->GetTransformInfo().worldMatrix);
    }
}
BENCHMARK(BM_UpdateOnly)->ArgName("moved")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SubmitOnly(benchmark::State& state)
{
    RendererScene10k& scene = Scene();
    for (auto _ : state)
        scene.Submit();
}
BENCHMARK(BM_SubmitOnly)->Unit(benchmark::kMillisecond);

void BM_SubmitAsOneRun(benchmark::State& state)
{
    RendererScene10k& scene = Scene();
    const bool dynamicBatching = state.range(0) != 0;
    const long long before = scene.device.draws;
    for (auto _ : state)
        scene.SubmitAsOneRun(dynamicBatching);
    state.counters["draws/frame"] = double(scene.device.draws - before) / double(state.iterations());
}
BENCHMARK(BM_SubmitAsOneRun)->ArgName("dynamic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterRenderersCoreClasses();
    RegisterMeshesCoreClasses();
    RegisterRenderingCoreClasses();
    RegisterTextureClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();

    return RunSelectedBenchmarks(argc, argv);
}
