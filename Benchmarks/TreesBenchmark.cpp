// One camera frame of 50,000 mesh trees scattered over a 2000 x 2000 terrain, for a camera flying
// a circle over it, 64 frames to the lap: the tree renderer's pass against a plain loop choosing
// the same trees and writing the same billboard vertices.
//
// - BM_PlainLoop: the yardstick. For every tree: its squared horizontal distance from the camera,
//   its box against the frustum, then near trees listed and every far tree's four billboard
//   vertices written into one array, sorted far to near.
// - BM_CullAndBatch/moving: the tree renderer's Render for the frame's camera (the partition
//   walked back to front, far leaves drawn from the billboard meshes they keep while in view,
//   single billboards sorted and written, the near trees' own renderers refreshed with their
//   values), the camera's queued billboard renderers then dropped. With moving = 0 the camera
//   stays at the lap's first position. The null device refuses the imposter atlas (its one error
//   logged), so the turning view draws no imposters here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Benchmarks/Support/MemoryNullDevice.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBillboardMesh.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr int kTrees = 50000;
constexpr int kFramesPerLap = 64;
constexpr float kTreeDistance = 1200;
constexpr float kBillboardDistance = 80;
constexpr float kCrossFade = 10;

class TreeScene
{
public:
    TreeScene()
    {
        SetGfxDevice(&device);
        // Billboards need render textures for their imposters.
        GetGraphicsCaps().hasRenderToTexture = true;
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        shader->SetSourceText("Shader \"Bench/Tree\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) } "
                              "SubShader { Pass { } } Dependency \"BillboardShader\" = \"Bench/Tree\" }");
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        mesh->Reset();
        mesh->SetBounds(AABB(Vector3f(0, 5, 0), Vector3f(2, 5, 2)));
        Kavri::GameObject& prefab = CreateGameObject("Pine", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        prefab.SetIsPersistent(true);
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *prefab.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(Kavri::Material::CreateMaterial(*shader, 0), 0);

        data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
        data->Reset();
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(2000, 100, 2000));
        TreeDatabase& trees = data->GetTreeDatabase();
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = &prefab;
        trees.SetTreePrototypes(prototypes);
        uint32_t seed = 12345;
        const auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        std::vector<TreeInstance>& instances = trees.GetInstances();
        instances.resize(kTrees);
        for (TreeInstance& tree : instances)
        {
            tree.position = Vector3f(next(), 0, next());
            tree.widthScale = 0.8f + 0.4f * next();
            tree.heightScale = tree.widthScale;
        }
        trees.UpdateTreeInstances();
        treeRenderer = new TreeRenderer(trees, Vector3f(0, 0, 0));

        Kavri::GameObject& eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        camera = eye.QueryComponent<Camera>();
        camera->SetFar(3000);
        cameraTransform = eye.QueryComponent<Transform>();
        placement.position = Vector3f(0, 0, 0);
        placement.size = Vector3f(2000, 100, 2000);
        placement.areas = &treeRenderer->GetImposter()->GetAreas();
    }

    void MoveCamera(int frame)
    {
        const float angle = float(frame % kFramesPerLap) * (2.0f * 3.1415927f / kFramesPerLap);
        cameraTransform->SetPosition(Vector3f(1000 + 600 * std::cos(angle), 30, 1000 + 600 * std::sin(angle)));
        // Looking along the circle.
        cameraTransform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), -angle));
    }

    void CullAndBatch()
    {
        treeRenderer->Render(*camera, lights, kTreeDistance, kBillboardDistance, kCrossFade, 0);
        camera->ClearIntermediateRenderers();
    }

    MemoryNullDevice device;
    TerrainData* data = nullptr;
    TreeRenderer* treeRenderer = nullptr;
    Camera* camera = nullptr;
    Transform* cameraTransform = nullptr;
    std::vector<TreeLight> lights;
    TreePlacement placement;
};

TreeScene& Scene()
{
    static TreeScene* scene = new TreeScene();
    return *scene;
}

void BM_PlainLoop(benchmark::State& state)
{
    TreeScene& scene = Scene();
    const TreeDatabase& trees = scene.data->GetTreeDatabase();
    const float fadeEnd = kBillboardDistance + kCrossFade;
    std::vector<int> nearTrees, farTrees;
    std::vector<float> keys(kTrees);
    std::vector<TreeBillboardVertex> vertices;
    int frame = 0;
    size_t billboards = 0;
    for (auto _ : state)
    {
        scene.MoveCamera(frame);
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(scene.camera->GetWorldToClipMatrix(), planes);
        const Vector3f p = scene.camera->GetPosition();
        nearTrees.clear();
        farTrees.clear();
        for (int i = 0; i < kTrees; ++i)
        {
            const Vector3f foot = TreeFoot(trees, i, scene.placement);
            const float dx = foot.x - p.x, dz = foot.z - p.z;
            const float w = dx * dx + dz * dz;
            keys[size_t(i)] = w;
            if (w >= kTreeDistance * kTreeDistance ||
                !IntersectAABBFrustum(TreeWorldBox(trees, i, scene.placement), planes))
                continue;
            (w < fadeEnd * fadeEnd ? nearTrees : farTrees).push_back(i);
        }
        std::sort(farTrees.begin(), farTrees.end(), [&](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
        vertices.resize(farTrees.size() * 4);
        for (size_t b = 0; b < farTrees.size(); ++b)
        {
            AABB box;
            MakeTreeBillboard(trees, farTrees[b], scene.placement, false, &vertices[b * 4], box);
        }
        benchmark::DoNotOptimize(vertices.data());
        billboards += farTrees.size();
        frame = (frame + 1) % kFramesPerLap;
    }
    state.counters["billboards/frame"] = double(billboards) / double(state.iterations());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_CullAndBatch(benchmark::State& state)
{
    TreeScene& scene = Scene();
    const bool moving = state.range(0) != 0;
    int frame = 0;
    size_t nearTrees = 0;
    for (auto _ : state)
    {
        scene.MoveCamera(moving ? frame++ : 0);
        scene.CullAndBatch();
        nearTrees += scene.treeRenderer->GetNearTrees().size();
    }
    state.counters["nearTrees/frame"] = double(nearTrees) / double(state.iterations());
}
BENCHMARK(BM_CullAndBatch)->ArgName("moving")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterTerrainClasses();
    RegisterRenderingCoreClasses();
    RegisterRenderersCoreClasses();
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
