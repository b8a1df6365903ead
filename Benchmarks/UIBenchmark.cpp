// The UI canvas against its anchor: 2,000 one-quad canvas renderers under 20 overlay canvases
// (100 each). After one element moves, the canvases' update before drawing (every canvas asked,
// the moved one's 100 quads rebatched into its mesh) against building the vertex buffer of all
// 2,000 quads in a plain loop (each quad's four corners transformed and tinted); the same update
// with nothing changed (the steady frame); and every canvas rebatched from scratch against the
// same plain loop (what the kernels cost where nothing is incremental).
#include <vector>
#include <benchmark/benchmark.h>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIClasses.h"

namespace
{
constexpr int kCanvases = 20;
constexpr int kQuadsPerCanvas = 100;

void RegisterClassesOnce()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterUIClasses();
    RegisterRenderingCoreClasses();
    RegisterShaderClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// A quad of white corners at (x, y), 10 x 10.
void WriteQuad(float x, float y, UIVertex* quad)
{
    const Vector3f corners[4] = {{x, y, 0}, {x, y + 10, 0}, {x + 10, y + 10, 0}, {x + 10, y, 0}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i] = UIVertex();
        quad[i].position = corners[i];
        quad[i].color = ColorRGBA32(255, 255, 255, 255);
    }
}

// The 20 canvases of 100 elements each, every element with a quad and the default material.
struct CanvasScene
{
    std::vector<Kavri::GameObject*> roots;
    std::vector<Canvas*> canvases;
    std::vector<Transform*> elements;

    CanvasScene()
    {
        RegisterClassesOnce();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));
        UIVertex quad[4];
        WriteQuad(0, 0, quad);
        for (int c = 0; c < kCanvases; ++c)
        {
            Kavri::GameObject& root = CreateGameObject("Canvas", "RectTransform", "Canvas", nullptr);
            roots.push_back(&root);
            Canvas* canvas = root.QueryComponentExactType<Canvas>();
            canvas->SetRenderMode(Canvas::kScreenSpaceOverlay);
            canvases.push_back(canvas);
            for (int i = 0; i < kQuadsPerCanvas; ++i)
            {
                Kavri::GameObject& element = CreateGameObject("Element", "RectTransform", "CanvasRenderer", nullptr);
                Transform* transform = element.QueryComponent<Transform>();
                transform->SetParent(root.QueryComponent<Transform>());
                transform->SetLocalPosition(Vector3f(float(i % 10) * 12 - 60, float(i / 10) * 12 - 60, 0));
                CanvasRenderer* renderer = element.QueryComponentExactType<CanvasRenderer>();
                renderer->SetVertices(quad, 4, 4);
                renderer->SetMaterial(Kavri::Material::GetDefault(), nullptr);
                elements.push_back(transform);
            }
        }
        UpdateAll();
    }
    ~CanvasScene()
    {
        for (Kavri::GameObject* root : roots)
            DestroyObjectHighLevel(root);
    }
    void UpdateAll()
    {
        for (Canvas* canvas : canvases)
            benchmark::DoNotOptimize(canvas->UpdateBatches());
    }
};

void BM_UI_MoveOneAndUpdate(benchmark::State& state)
{
    CanvasScene scene;
    Transform* moved = scene.elements[kQuadsPerCanvas / 2];
    float x = 0;
    for (auto _ : state)
    {
        x = x == 0 ? 1.0f : 0.0f;
        moved->SetLocalPosition(Vector3f(x, 0, 0));
        scene.UpdateAll();
    }
}
BENCHMARK(BM_UI_MoveOneAndUpdate)->Unit(benchmark::kMicrosecond);

void BM_UI_SteadyFrame(benchmark::State& state)
{
    CanvasScene scene;
    for (auto _ : state)
        scene.UpdateAll();
}
BENCHMARK(BM_UI_SteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_UI_RebatchEveryCanvas(benchmark::State& state)
{
    CanvasScene scene;
    for (auto _ : state)
    {
        for (Canvas* canvas : scene.canvases)
            canvas->SetBatchesDirty();
        scene.UpdateAll();
    }
}
BENCHMARK(BM_UI_RebatchEveryCanvas)->Unit(benchmark::kMicrosecond);

// The anchor: the 2,000 quads' corners transformed by their element matrices and tinted into one
// vertex buffer, with 16-bit quad indices.
void BM_PlainLoop_AllQuads(benchmark::State& state)
{
    const int quads = kCanvases * kQuadsPerCanvas;
    std::vector<UIVertex> source(4);
    WriteQuad(0, 0, source.data());
    std::vector<Matrix4x4f> matrices(quads);
    for (int i = 0; i < quads; ++i)
        matrices[i].SetTranslate(Vector3f(float(i % 10) * 12 - 60, float(i / 10 % 10) * 12 - 60, 0));
    std::vector<UIVertex> vertices(size_t(quads) * 4);
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        indices.clear();
        for (int q = 0; q < quads; ++q)
            for (int v = 0; v < 4; ++v)
            {
                UIVertex& out = vertices[size_t(q) * 4 + size_t(v)];
                out = source[size_t(v)];
                out.position = matrices[size_t(q)].MultiplyPoint3(source[size_t(v)].position);
                out.color.a = uint8_t(source[size_t(v)].color.a * 1.0f + 0.5f);
            }
        for (int q = 0; q < quads; ++q)
        {
            const uint16_t base = uint16_t((q * 4) & 0xFFFF);
            for (uint16_t corner : {0, 1, 2, 2, 3, 0})
                indices.push_back(uint16_t(base + corner));
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_PlainLoop_AllQuads)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
