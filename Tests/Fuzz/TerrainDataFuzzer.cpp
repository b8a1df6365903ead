// One input is the stored data of a terrain asset: the first byte chooses the byte order and
// whether it is read through the class's own type tree; the rest is the asset's data. Whatever
// reads is used the way a loaded scene uses it: checked and awoken, placed by a terrain that a
// camera culls (levels of detail, the one-level rule, the patches queued), sampled at points on
// and off it and through NaN, read and written in rectangles inside and outside its grid, and
// culled again after the edit; then its trees are re-seated, planted, removed and replaced.
// Inputs whose maps would be large are passed over once read (WithinBudget).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum TerrainFuzzMode : uint8_t
{
    kTerrainFuzzSwapped = 1,
    kTerrainFuzzTypeTree = 2,
};

// Inputs whose stored sizes would make one input build maps of millions of texels (the checks
// raise a size out of range to the 512 default) are passed over once read: their paths are those
// of small maps at a larger scale, and an input a second would test almost nothing in CI's seconds.
constexpr int kMaxFuzzedMapResolution = 64;
constexpr int kMaxFuzzedHeightmapResolution = 129;

bool WithinBudget(TerrainData& asset)
{
    const SplatDatabase& splats = asset.GetSplatDatabase();
    const auto small = [](int resolution, int limit) { return resolution >= 1 && resolution <= limit; };
    return small(splats.GetAlphamapResolution(), kMaxFuzzedMapResolution) &&
           small(splats.GetBaseMapResolution(), kMaxFuzzedMapResolution) &&
           small(asset.GetHeightmap().GetWidth(), kMaxFuzzedHeightmapResolution) &&
           small(asset.GetHeightmap().GetHeight(), kMaxFuzzedHeightmapResolution) &&
           int64_t(asset.GetDetailDatabase().GetPatchCount()) * asset.GetDetailDatabase().GetPatchSamples() <=
               kMaxFuzzedMapResolution;
}

void CullAndClear(Camera& camera)
{
    GetITerrainManager()->CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    Kavri::GameObject::InitializeMessageHandlers();
    if (GetITerrainManager() == nullptr)
        SetupModule(PlayerModule::Terrain);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    KavriFuzz::ObjectScope scope;

    TerrainData& asset = *static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
    asset.Reset();
    if (mode & kTerrainFuzzTypeTree)
        KavriFuzz::ReadObjectThroughTree(asset, bytes, (mode & kTerrainFuzzSwapped) != 0);
    else
        KavriFuzz::ReadObjectStreamed(asset, bytes, (mode & kTerrainFuzzSwapped) != 0);
    if (!WithinBudget(asset))
        return 0;
    // The loading thread's part first, on the data as read (unchecked), as a load runs it.
    asset.AwakeFromLoadThreaded();
    asset.CheckConsistency();
    asset.AwakeFromLoad(kLoadedFromFileAwakeFromLoad);

    Kavri::GameObject& ground = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    Terrain& terrain = *ground.QueryComponent<Terrain>();
    terrain.SetTerrainData(PPtr<TerrainData>(&asset));
    Kavri::GameObject& eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    eye.QueryComponent<Transform>()->SetPosition(Vector3f(1, 5, 1));
    Camera& camera = *eye.QueryComponent<Camera>();
    CullAndClear(camera);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(1e30f, 0, -1e30f), Vector3f(nan, 0, nan), Vector3f(3, 0, 7)};
    float height = 0;
    for (const Vector3f& point : points)
    {
        terrain.SampleHeight(point);
        GetITerrainManager()->SampleTerrainHeight(&asset, Vector3f(0, 0, 0), point, height);
    }
    Heightmap& heightmap = asset.GetHeightmap();
    heightmap.GetSteepness(0.5f, nan);
    float rectangle[16] = {0.25f, nan,  2.0f, -1.0f, 0.5f, 0.75f, 1e30f, 0.1f,
                           0.2f,  0.3f, 0.4f, 0.5f,  0.6f, 0.7f,  0.8f,  0.9f};
    heightmap.GetHeights(heightmap.GetWidth() - 2, 0, 4, 4, rectangle);
    heightmap.SetHeights(1, 1, 4, 4, rectangle, (mode & 4) != 0);
    CullAndClear(camera);
    terrain.ApplyDelayedHeightmapModification();
    CullAndClear(camera);

    // Trees: re-seated on the edited ground, planted of a stored kind, of none and past the last,
    // removed around a point, one replaced with a scale that is not a number, culled again.
    TreeDatabase& trees = asset.GetTreeDatabase();
    trees.RecalculateTreePositions();
    TreeInstance planted;
    planted.position = Vector3f(0.5f, nan, 0.25f);
    for (const int index : {0, -1, static_cast<int>(trees.GetTreePrototypes().size())})
    {
        planted.index = index;
        trees.AddTree(planted);
    }
    trees.RemoveTrees(0.5f, 0.25f, 0.1f, -1);
    if (trees.GetTreeInstanceCount() > 0)
    {
        TreeInstance changed = trees.GetInstances()[0];
        changed.widthScale = nan;
        trees.SetTreeInstance(0, changed);
    }
    CullAndClear(camera);
    return 0;
}

KAVRI_FUZZ_TARGET(TerrainDataFuzzer, InitializeTarget, TestOneInput);
