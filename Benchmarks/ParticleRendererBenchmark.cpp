// One frame of 50,000 camera-facing particles turned into quads and drawn, against a plain loop
// writing the same vertices and drawing them once.
//
// - ParticleRenderer/BM_Billboards: ParticleSystemRenderer::Render of one system of 50,000
//   particles (world space, each with its own position, size, rotation and colour; no sorting,
//   no sheet): the render values gathered from the system (colours and sizes), the quads built in
//   view space in chunks of 5,333 particles in the device's dynamic buffer and each chunk drawn.
// - ParticleRenderer/BM_PlainLoop, the anchor: the same particles in plain arrays, one loop
//   writing the same 52-byte vertices (view-space corners of the turned quad, the camera-facing
//   normal, the colour, the corner's texture coordinates and the empty next frame) into one chunk
//   of the dynamic buffer, and one draw. The goal is the renderer within 1.5x of the loop.
// The device draws nothing (its dynamic buffer is memory).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Benchmarks/Support/MemoryNullDevice.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/ParticleSystemRenderer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr int kParticles = 50000;

struct ParticleScene
{
    MemoryNullDevice device;
    Kavri::GameObject* gameObject = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    ChannelAssigns channels;
    Matrix4x4f view;
    // The plain loop's copies.
    std::vector<Vector3f> positions;
    std::vector<float> sizes, rotations;
    std::vector<ColorRGBA32> colors;

    ParticleScene()
    {
        SetGfxDevice(&device);
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 1);
        channels.Bind(kShaderChannelTexCoord0, 2);
        view.SetIdentity();
        view.Get(2, 2) = -1.0f;
        view.Get(2, 3) = -50.0f;
        device.SetViewMatrix(view);
        gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        gameObject->Reset();
        gameObject->SetActiveBitInternal(true);
        for (int classID : {ClassID(Transform), ClassID(ParticleSystem), ClassID(ParticleSystemRenderer)})
        {
            Kavri::Component* component = static_cast<Kavri::Component*>(Object::Produce(classID));
            component->Reset();
            Kavri::GameObject::AddComponentInternal(*gameObject, *component);
        }
        gameObject->SetSupportedMessagesDirty();
        system = gameObject->QueryComponent<ParticleSystem>();
        renderer = gameObject->QueryComponent<ParticleSystemRenderer>();
        system->GetCore().settings.moveWithTransform = false;
        Rand rand(5);
        for (int i = 0; i < kParticles; ++i)
        {
            Particles::ScriptParticle p{};
            p.position =
                Vector3f(rand.GetSignedFloat() * 20.0f, rand.GetSignedFloat() * 20.0f, rand.GetSignedFloat() * 20.0f);
            p.size = 0.2f + rand.GetFloat();
            p.rotation = rand.GetSignedFloat() * 3.0f;
            p.color = ColorRGBA32(uint8_t(rand.Get()), uint8_t(rand.Get()), uint8_t(rand.Get()), 255);
            p.lifetime = p.startLifetime = 1000.0f;
            p.randomSeed = rand.Get();
            system->GetCore().particles.AddParticle(p);
            positions.push_back(p.position);
            sizes.push_back(p.size);
            rotations.push_back(p.rotation);
            colors.push_back(p.color);
        }
    }
};

ParticleScene& Scene()
{
    static ParticleScene* scene = new ParticleScene();
    return *scene;
}

void BM_PlainLoop(benchmark::State& state)
{
    ParticleScene& scene = Scene();
    DynamicVBO& buffer = scene.device.GetDynamicVBO();
    static MeshVertexFormat* format =
        GetMeshVertexFormatCache().GetDefaultMeshVertexFormat(Particles::kBillboardChannelMask);
    const Vector3f facing(0.0f, 0.0f, -1.0f);
    for (auto _ : state)
    {
        void* memory = nullptr;
        if (!buffer.GetChunk(sizeof(Particles::ParticleBillboardVertex), 4 * kParticles, 0, kPrimitiveQuads, &memory,
                             nullptr))
        {
            state.SkipWithError("the dynamic buffer refused the chunk");
            return;
        }
        auto* out = static_cast<Particles::ParticleBillboardVertex*>(memory);
        for (int i = 0; i < kParticles; ++i)
        {
            const Vector3f p = scene.view.MultiplyPoint3(scene.positions[size_t(i)]);
            const float h = scene.sizes[size_t(i)] * 0.5f;
            const float s = std::sin(scene.rotations[size_t(i)]), c = std::cos(scene.rotations[size_t(i)]);
            const Vector3f a((s - c) * h, (c + s) * h, 0.0f), b((c + s) * h, (c - s) * h, 0.0f);
            const Vector3f corners[4] = {p + a, p + b, p - a, p - b};
            static const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
            for (int k = 0; k < 4; ++k)
            {
                Particles::ParticleBillboardVertex& vertex = out[4 * i + k];
                vertex.position = corners[k];
                vertex.normal = facing;
                vertex.color = scene.colors[size_t(i)];
                vertex.uv[0] = vertex.nextFrame[0] = u[k];
                vertex.uv[1] = vertex.nextFrame[1] = v[k];
                vertex.nextFrame[2] = vertex.nextFrame[3] = 0.0f;
            }
        }
        buffer.ReleaseChunk(4 * kParticles, 0);
        scene.device.SetViewMatrix(Matrix4x4f::identity);
        buffer.DrawChunk(scene.channels, format->GetVertexDecl(scene.channels.GetSourceMap(), nullptr));
        scene.device.SetViewMatrix(scene.view);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = kParticles;
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_Billboards(benchmark::State& state)
{
    ParticleScene& scene = Scene();
    for (auto _ : state)
    {
        scene.renderer->Render(0, scene.channels);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = double(scene.system->GetCore().particles.GetCount());
}
BENCHMARK(BM_Billboards)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterRenderersCoreClasses();
    RegisterParticleClasses();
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
