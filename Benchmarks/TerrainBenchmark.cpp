// One camera frame of a 1025 x 1025 terrain (1000 x 200 x 1000 units of rolling hills) for a
// camera flying a circle over it, 64 frames to the lap, on a device that keeps its buffers in
// memory: the terrain module's whole pass against drawing the same patches in a plain loop.
//
// - BM_PlainLoop: the yardstick. For each frame of the lap, the draws the terrain pass made for
//   that frame (each patch's vertex buffer, its edge mask's index buffer and its range), captured
//   once beforehand, issued through the device in a loop.
// - BM_CullAndDraw/moving: the terrain pass as a camera runs it: the culling pass (level of
//   detail, neighbours, the one-level rule, the render step queuing the patches) for the frame's
//   camera position, then every queued patch drawn, filling the vertices of patches that changed
//   level. With moving = 0 the camera stays at the lap's first position: no patch changes level,
//   so the pass's own cost shows without the vertex fills.
// The terrain carries a grass detail layer over its whole area (one to three quads a sample, a
// 1024-sample detail grid in 64 patches a side), drawn within 80 units of the camera: the plain
// loop replays the detail patch meshes' draws too, and the moving camera builds the patches it
// comes near (collecting those it leaves), as a camera does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Benchmarks/Support/MemoryNullDevice.h"
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int kSamples = 1025;
constexpr int kFramesPerLap = 64;

// The memory device, capturing the draws while asked to.
class CapturingDevice : public MemoryNullDevice
{
public:
    struct CapturedDraw
    {
        IndexBuffer* indices;
        VertexStreamSource stream;
        DrawBuffersRange range;
        VertexDeclaration* declaration;
    };

    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override
    {
        if (capture != nullptr)
            capture->push_back({indices, streams[0], ranges[0], declaration});
        MemoryNullDevice::DrawBuffers(indices, streams, streamCount, ranges, rangeCount, declaration, channels);
    }

    std::vector<CapturedDraw>* capture = nullptr;
};

class TerrainScene
{
public:
    TerrainScene()
    {
        SetGfxDevice(&device);
        SetupTerrainModule();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelNormal, 1);
        channels.Bind(kShaderChannelTexCoord0, 2);
        data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(kSamples);
        heightmap.SetSize(Vector3f(1000, 200, 1000));
        std::vector<float> heights(size_t(kSamples) * kSamples);
        for (int z = 0; z < kSamples; ++z)
            for (int x = 0; x < kSamples; ++x)
                heights[size_t(z) * kSamples + x] = 0.5f + 0.25f * std::sin(x * 0.02f) * std::cos(z * 0.015f);
        heightmap.SetHeights(0, 0, kSamples, kSamples, heights.data(), false);
        // The splat and base-map materials are made from the terrain shaders, found by name.
        for (const char* text : {"Shader \"Nature/Terrain/Standard\" { Properties { _MainTex (\"Base\", 2D) = "
                                 "\"white\" {} _Control (\"Control\", 2D) = \"red\" {} } SubShader { Tags { "
                                 "\"SplatCount\" = \"4\" } Pass { } } Dependency \"AddPassShader\" = \"Add\" "
                                 "Dependency \"BaseMapShader\" = \"Base\" }",
                                 "Shader \"Add\" { SubShader { Pass { } } }",
                                 "Shader \"Base\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
                                 "SubShader { Pass { } } }",
                                 "Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" { Properties { "
                                 "_MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } } }",
                                 "Shader \"Hidden/TerrainEngine/Details/Vertexlit\" { SubShader { Pass { } } }",
                                 "Shader \"Hidden/TerrainEngine/Details/WavingDoublePass\" { SubShader { Pass { } } }"})
        {
            Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
            shader->Reset();
            shader->SetSourceText(text);
        }
        AddGrass();
        Kavri::GameObject& ground = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
        terrain = ground.QueryComponent<Terrain>();
        terrain->SetTerrainData(PPtr<TerrainData>(data));
        Kavri::GameObject& eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        camera = eye.QueryComponent<Camera>();
        cameraTransform = eye.QueryComponent<Transform>();
        // One lap to warm the buffers, one capturing what each frame draws.
        for (int frame = 0; frame < kFramesPerLap; ++frame)
            CullAndDraw(frame);
        plainDraws.resize(kFramesPerLap);
        for (int frame = 0; frame < kFramesPerLap; ++frame)
        {
            device.capture = &plainDraws[size_t(frame)];
            CullAndDraw(frame);
        }
        device.capture = nullptr;
    }

    // One billboard grass layer over the whole terrain, one to three quads a sample.
    void AddGrass()
    {
        grass = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        grass->Reset();
        grass->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
        DetailDatabase& details = data->GetDetailDatabase();
        details.SetDetailResolution(1024, 16);
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(grass);
        prototype.renderMode = 0;
        details.SetDetailPrototypes({prototype});
        std::vector<int> counts(size_t(1024) * 1024);
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = 1 + int(i % 3);
        details.SetLayer(0, 0, 1024, 1024, 0, counts.data());
    }

    void CullAndDraw(int frame)
    {
        const float angle = float(frame % kFramesPerLap) * (2.0f * 3.1415927f / kFramesPerLap);
        cameraTransform->SetPosition(Vector3f(500 + 350 * std::cos(angle), 180, 500 + 350 * std::sin(angle)));
        GetITerrainManager()->CullAllTerrains(*camera, 0xFFFFFFFF);
        for (const SceneNode& node : camera->GetIntermediateRenderers().nodes)
            node.renderer->Render(0, channels);
        camera->ClearIntermediateRenderers();
    }

    CapturingDevice device;
    ChannelAssigns channels;
    TerrainData* data = nullptr;
    Texture2D* grass = nullptr;
    Terrain* terrain = nullptr;
    Camera* camera = nullptr;
    Transform* cameraTransform = nullptr;
    std::vector<std::vector<CapturingDevice::CapturedDraw>> plainDraws;
};

TerrainScene& Scene()
{
    static TerrainScene* scene = new TerrainScene();
    return *scene;
}

void BM_PlainLoop(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    GfxDevice& device = GetGfxDevice();
    int frame = 0;
    size_t draws = 0;
    for (auto _ : state)
    {
        for (const CapturingDevice::CapturedDraw& draw : scene.plainDraws[size_t(frame)])
            device.DrawBuffers(draw.indices, &draw.stream, 1, &draw.range, 1, draw.declaration, scene.channels);
        draws += scene.plainDraws[size_t(frame)].size();
        frame = (frame + 1) % kFramesPerLap;
    }
    state.counters["draws/frame"] = double(draws) / double(state.iterations());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_CullAndDraw(benchmark::State& state)
{
    TerrainScene& scene = Scene();
    const bool moving = state.range(0) != 0;
    const long long before = scene.device.draws;
    int frame = 0;
    for (auto _ : state)
        scene.CullAndDraw(moving ? frame++ : 0);
    state.counters["draws/frame"] = double(scene.device.draws - before) / double(state.iterations());
}
BENCHMARK(BM_CullAndDraw)->ArgName("moving")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterTerrainClasses();
    RegisterRenderingCoreClasses();
    RegisterShaderClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();

    return RunSelectedBenchmarks(argc, argv);
}
