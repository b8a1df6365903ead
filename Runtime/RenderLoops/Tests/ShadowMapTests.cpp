// Shadow maps: cascade splits, map sizes and the memory budget, the tile layout, and the
// recording device's trace of a four-cascade directional shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>
#include <memory>
#include "External/Occlusion/OcclusionDataWriter.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/RenderLoops/LightShadowCasters.h"
#include "Runtime/RenderLoops/LightShadows.h"
#include "Runtime/RenderLoops/ShadowCascades.h"
#include "Runtime/RenderLoops/ShadowMapRecord.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/Rendering/Camera/ShadowMapCache.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/Tests/ShadowTestSupport.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
const float kShadowSphereUnset = std::numeric_limits<float>::infinity();

TEST(ShadowCascadeSplits, SplitDistancesFollowTheQualityRatiosAndContinueByOnePercent)
{
    struct Case
    {
        int count;
        float expectedDistances[5];
        float expectedRatios[5];
    };
    // Near 1, far 101: a ratio r is the distance 1 + 100 r.
    const Case cases[] = {
        {1, {1, 101, 102.01f, 103.0301f, 104.060401f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
        {2, {1, 26, 101, 102.01f, 103.0301f}, {0, 0.25f, 1, 1.01f, 1.0201f}},
        {4, {1, 6, 21, 51, 101}, {0, 0.05f, 0.2f, 0.5f, 1}},
    };
    ShadowQualityInputs quality;
    quality.cascade2Split = 0.25f;
    quality.cascade4Split = Vector3f(0.05f, 0.2f, 0.5f);
    for (const Case& c : cases)
    {
        ShadowCascadeInfo info;
        CalculateCascadeSplitDistances(c.count, 1.0f, 101.0f, quality, info);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(info.splitDistances[i], c.expectedDistances[i], 1e-3f) << c.count << " cascades, entry " << i;
            EXPECT_NEAR(info.splitRatios[i], c.expectedRatios[i], 1e-5f) << c.count << " cascades, entry " << i;
        }
    }
}

TEST(ShadowCascadeSplits, OnlyADirectionalLightOfAPerspectiveCameraWithScreenSpaceShadowsGetsCascades)
{
    struct Case
    {
        const char* what;
        int lightType;
        bool orthographic;
        bool screenSpace;
        int qualityCascades;
        int expectedCount;
    };
    const Case cases[] = {
        {"directional, four", 1, false, true, 4, 4},
        {"directional, two", 1, false, true, 2, 2},
        {"orthographic camera", 1, true, true, 4, 1},
        {"no screen-space collection", 1, false, false, 4, 1},
        {"spot light", 0, false, true, 4, 1},
        {"point light", 2, false, true, 4, 1},
        {"a count the settings never store", 1, false, true, 3, 1},
    };
    for (const Case& c : cases)
    {
        ShadowMapRecord record;
        record.cullData.nearClip = 0.5f;
        record.cullData.shadowDistance = 50.0f;
        ShadowQualityInputs quality;
        quality.cascades = c.qualityCascades;
        Matrix4x4f matrices[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity,
                                  Matrix4x4f::identity};
        CalculateShadowCascades(record, c.lightType, 1, c.orthographic, quality, c.screenSpace, matrices);
        EXPECT_EQ(record.cascades.cascadeCount, c.expectedCount) << c.what;
        EXPECT_EQ(record.cascades.resolutionShift, 2) << c.what;
        EXPECT_EQ(record.cascades.splitDistances[0], 0.5f) << c.what;
        EXPECT_NEAR(record.cascades.splitDistances[c.expectedCount], 50.0f, 1e-4f) << c.what;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(record.cascades.splitSpheres[i].w, -kShadowSphereUnset) << c.what;
            const bool zero = matrices[i].m_Data[0] == 0.0f && matrices[i].m_Data[15] == 0.0f;
            EXPECT_EQ(zero, i >= c.expectedCount) << c.what << " matrix " << i;
        }
    }
}

TEST(ShadowMapSize, ByLightTypeResolutionAndVideoMemory)
{
    struct Case
    {
        const char* what;
        int lightType;
        Rectf screenRect;
        int shift;
        float videoMemoryMB;
        int maxRenderTexture;
        int maxCube;
        int expected;
    };
    const Rectf half(0, 0, 0.5f, 0.25f); // 400 x 150 pixels of an 800 x 600 view
    const Case cases[] = {
        // 800 x 3.8 = 3040 -> 4096.
        {"directional, very high, large memory", 1, half, 0, 1024, 8192, 8192, 4096},
        {"directional, very high, 479 MB", 1, half, 0, 479, 8192, 8192, 2048},
        {"directional, very high, 480 MB", 1, half, 0, 480, 8192, 8192, 4096},
        {"directional, device limit", 1, half, 0, 1024, 1024, 8192, 1024},
        {"directional, medium", 1, half, 1, 1024, 8192, 8192, 2048},
        {"directional, low: shifted by 3", 1, half, 3, 1024, 8192, 8192, 512},
        {"directional, never below 32", 1, half, 10, 1024, 8192, 8192, 32},
        // Spot: 2 x 400 = 800 -> 1024.
        {"spot, large", 0, half, 0, 1024, 8192, 8192, 1024},
        {"spot, shifted", 0, half, 2, 1024, 8192, 8192, 256},
        {"spot, never below 16", 0, half, 10, 1024, 8192, 8192, 16},
        {"spot, small memory cap", 0, Rectf(0, 0, 2, 2), 0, 256, 8192, 8192, 1024},
        // Point: 400 -> 512, capped by the cube size.
        {"point", 2, half, 0, 1024, 8192, 8192, 512},
        {"point, cube limit", 2, half, 0, 1024, 8192, 128, 128},
        {"point, small memory cap", 2, Rectf(0, 0, 2, 2), 0, 256, 8192, 8192, 512},
        {"other light type", 3, half, 0, 1024, 8192, 8192, 128},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.videoMemoryMB = c.videoMemoryMB;
        caps.maxRenderTextureSize = c.maxRenderTexture;
        caps.maxCubeMapSize = c.maxCube;
        EXPECT_EQ(CalculateShadowMapSize(c.lightType, c.screenRect, 800, 600, c.shift, caps), c.expected) << c.what;
    }
}

TEST(ShadowMapSize, TheMemoryBudgetHalvesTheMapUntilItFits)
{
    // A 2048 x 2048 depth map takes 16 MB (4 bytes a texel): it fits into 30 % of 64 MB only at
    // 1024 x 1024 (4 MB of the 19.2 MB budget).
    const int kMB = 1024 * 1024;
    const int bytes2048 = RenderTexture::EstimateRenderTextureSize(2048, 2048, 1, kRTFormatDepth, 1, kTexDim2D, false);
    ASSERT_GT(bytes2048, 0);
    struct Case
    {
        const char* what;
        int width, height;
        float videoMemoryMB;
        int64_t usedBytes;
        bool fits;
        int expectedWidth, expectedHeight;
    };
    const float fitsOnceHalved = float(bytes2048) / kMB / 0.3f * 0.9f; // the full map just misses the budget
    const Case cases[] = {
        {"plenty of memory", 2048, 2048, 100000, 0, true, 2048, 2048},
        {"halved once", 2048, 2048, fitsOnceHalved, 0, true, 1024, 1024},
        {"two cascades keep their aspect", 2048, 1024, fitsOnceHalved / 2, 0, true, 1024, 512},
        {"used memory counts", 2048, 2048, 100000, int64_t(100000 - fitsOnceHalved) * kMB, true, 1024, 1024},
        {"nothing free", 64, 64, 1, 2 * kMB, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int width = c.width, height = c.height;
        EXPECT_EQ(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false, c.videoMemoryMB, c.usedBytes),
                  c.fits)
            << c.what;
        if (c.fits)
        {
            EXPECT_EQ(width, c.expectedWidth) << c.what;
            EXPECT_EQ(height, c.expectedHeight) << c.what;
        }
    }
}

TEST(ShadowMapSize, CascadeTiles)
{
    const int expected[5][2] = {{1, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 2}};
    for (int count = 0; count <= 4; ++count)
    {
        int columns = 0, rows = 0;
        GetShadowCascadeTiles(count, columns, rows);
        EXPECT_EQ(columns, expected[count][0]) << count;
        EXPECT_EQ(rows, expected[count][1]) << count;
    }
}

// At a caster's draw: which cascade it is drawn into (the viewport).
std::string TileDrawLine()
{
    RectInt viewport;
    GetGfxDevice().GetViewport(viewport);
    std::ostringstream line;
    line << "draw at " << viewport.x << "," << viewport.y;
    return line.str();
}

// A shadow caster that logs the cascade it is drawn into.
class TileLoggingCaster : public ShadowTests::LoggingRenderer
{
public:
    TileLoggingCaster(const Vector3f& centre, const Vector3f& extent, Kavri::Material* material,
                      std::vector<std::string>& log)
        : LoggingRenderer(centre, extent, material, true, log, &TileDrawLine)
    {
    }
};

// Native shadow maps collected in screen space, four cascades within 100 units, the whole
// frustum (near 0.3, far 1000).
class DirectionalShadowTrace : public ShadowTests::ShadowRenderFixture
{
protected:
    void SetUp() override
    {
        ShadowRenderFixture::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = true;
        caps.hasScreenSpaceShadows = true;
        quality->SetShadowDistance(100.0f);
        quality->SetShadowCascades(4);
        quality->SetShadowProjection(0);
        // The window (100 x 100): the directional map is 512 x 512 (100 x 3.8 -> 512).
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);
    }

    // A material whose second pass casts shadows.
    Kavri::Material* MakeCasterMaterial()
    {
        return materials.Make("caster", "Shader \"Test/Caster\" { SubShader { Pass { Color (1, 1, 1, 1) } "
                                        "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } } }");
    }

    // Turns the sun to shine straight down, then wakes it.
    static void ShineStraightDown(LightingTests::ScopedLamp& sun)
    {
        sun.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(kPI / 2, 0, 0)));
        sun.light().AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

TEST_F(DirectionalShadowTrace, CascadesDrawIntoTheirTilesWithTheQualitySplits)
{
    Kavri::Material* casterMaterial = MakeCasterMaterial();
    // The sun straight down; one caster near the camera (first cascade only) and one long wall
    // across the view (every cascade), above a ground that receives.
    LightingTests::ScopedLamp sun;
    sun.light().SetType(1);
    sun.light().SetShadows(1);
    sun.light().SetShadowResolution(3);
    ShineStraightDown(sun);
    std::vector<std::string> log;
    TileLoggingCaster nearCaster(Vector3f(0, 0, 3), Vector3f(0.5f, 0.5f, 0.5f), casterMaterial, log);
    TileLoggingCaster wall(Vector3f(0, 0, 50), Vector3f(1, 1, 49), casterMaterial, log);
    SceneNode nodes[2];
    AABB bounds[2] = {nearCaster.GetTransformInfoDoNotUpdate().worldAABB, wall.GetTransformInfoDoNotUpdate().worldAABB};
    nodes[0].renderer = &nearCaster;
    nodes[1].renderer = &wall;
    SceneCullingParameters scene;
    scene.renderers[kDynamicSceneRenderers] = RendererCullData{bounds, nodes, 2};
    ActiveLight active;
    active.light = &sun.light();
    active.type = 1;
    const MinMaxAABB receivers(Vector3f(-50, -2, 0), Vector3f(50, -1, 100));

    // Near 0.3, shadow distance 100: the default ratios 1/3 (two cascades) and 0.0667, 0.2,
    // 0.4667 (four) of the 99.7 units between them. The window is 100 x 100: the map is 512
    // wide (100 x 3.8 -> 512), half as high for two cascades.
    const float third = 0.3f + 99.7f / 3.0f;
    const float fourths[3] = {0.3f + 99.7f * 0.06666667f, 0.3f + 99.7f * 0.2f, 0.3f + 99.7f * 0.46666667f};
    struct Case
    {
        int cascades;
        int height;
        std::vector<std::string> viewports; // the tiles, in drawing order
        std::vector<std::string> draws;
        float splits[5];
        bool singleCascadeKeyword;
    };
    const Case cases[] = {
        {1,
         512,
         {"SetViewport (1 1 510 510)"},
         {"draw at 1,1", "draw at 1,1"},
         {0.3f, 100, 101, 102.01f, 103.0301f},
         true},
        {2,
         256,
         {"SetViewport (0 0 256 256)", "SetViewport (256 0 256 256)"},
         {"draw at 0,0", "draw at 0,0", "draw at 256,0"},
         {0.3f, third, 100, 101, 102.01f},
         false},
        {4,
         512,
         {"SetViewport (0 0 256 256)", "SetViewport (256 0 256 256)", "SetViewport (0 256 256 256)",
          "SetViewport (256 256 256 256)"},
         {"draw at 0,0", "draw at 0,0", "draw at 256,0", "draw at 0,256", "draw at 256,256"},
         {0.3f, fourths[0], fourths[1], fourths[2], 100},
         false},
    };
    for (const Case& c : cases)
    {
        quality->SetShadowCascades(c.cascades);
        log.clear();
        ShadowMapRecord record;
        PrepareShadowCullData(*camera, record.cullData);
        record.cullData.sceneCulling = &scene;
        device.TakeCalls();
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMaps(record, active, receivers, GetDefaultPassContext(), matrices);
        ASSERT_NE(map, nullptr) << c.cascades;
        EXPECT_EQ(map->GetWidth(), 512) << c.cascades;
        EXPECT_EQ(map->GetHeight(), c.height) << c.cascades;
        EXPECT_EQ(map->GetName(), std::string("Shadowmap"));

        // One clear of the whole map, then the tiles in row-major order.
        const std::vector<std::string> viewports = device.CallsOf({"SetViewport"});
        ASSERT_GE(viewports.size(), c.viewports.size()) << c.cascades;
        EXPECT_EQ(std::vector<std::string>(viewports.end() - std::ptrdiff_t(c.viewports.size()), viewports.end()),
                  c.viewports)
            << c.cascades;
        EXPECT_EQ(device.CallsOf({"Clear"}).size(), 1u) << c.cascades;
        // The near caster only in the first tile, the wall in every one.
        EXPECT_EQ(log, c.draws) << c.cascades;

        // The split values the receivers get.
        SetShadowMatricesOnDevice(matrices, record, GetDefaultPassContext());
        const Vector4f splitsNear = GetBuiltinVector(device, BuiltinName("_LightSplitsNear"));
        const Vector4f splitsFar = GetBuiltinVector(device, BuiltinName("_LightSplitsFar"));
        const float nearValues[4] = {splitsNear.x, splitsNear.y, splitsNear.z, splitsNear.w};
        const float farValues[4] = {splitsFar.x, splitsFar.y, splitsFar.z, splitsFar.w};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(nearValues[i], c.splits[i], 1e-3f) << c.cascades << " split " << i;
            EXPECT_NEAR(farValues[i], c.splits[i + 1], 1e-3f) << c.cascades << " split " << i;
        }
        // The first cascade's matrix maps a point under the near caster into its own tile.
        const Vector3f texel = matrices[0].MultiplyPoint3(Vector3f(0, -1, 3));
        EXPECT_TRUE(texel.x >= 0.0f && texel.x <= (c.cascades > 1 ? 0.5f : 1.0f)) << c.cascades << " " << texel.x;
        EXPECT_TRUE(texel.y >= 0.0f && texel.y <= (c.cascades > 2 ? 0.5f : 1.0f)) << c.cascades << " " << texel.y;
        // Matrices past the count repeat the first cascade's.
        for (int i = c.cascades; i < 4; ++i)
            EXPECT_EQ(std::vector<float>(matrices[i].m_Data, matrices[i].m_Data + 16),
                      std::vector<float>(matrices[0].m_Data, matrices[0].m_Data + 16))
                << c.cascades << " matrix " << i;
        EXPECT_EQ(GetDefaultPassContext().keywords.IsEnabled(12), c.singleCascadeKeyword) << c.cascades;
        GetTempRenderTexturePool()->ReleaseTempBuffer(map);
    }
}

TEST_F(DirectionalShadowTrace, NothingToDrawGivesNoMap)
{
    LightingTests::ScopedLamp sun;
    sun.light().SetType(1);
    sun.light().SetShadows(1);
    ShadowMapRecord record;
    PrepareShadowCullData(*camera, record.cullData);
    SceneCullingParameters scene;
    record.cullData.sceneCulling = &scene;
    ActiveLight active;
    active.light = &sun.light();
    active.type = 1;
    Matrix4x4f matrices[4];
    const size_t inUse = GetTempRenderTexturePool()->GetInUseCount();
    // Empty receivers, then receivers without casters: no map, and the pool gets its texture back.
    EXPECT_EQ(RenderShadowMaps(record, active, MinMaxAABB(), GetDefaultPassContext(), matrices), nullptr);
    EXPECT_EQ(RenderShadowMaps(record, active, MinMaxAABB(Vector3f(-1, -1, 1), Vector3f(1, 1, 2)),
                               GetDefaultPassContext(), matrices),
              nullptr);
    EXPECT_EQ(GetTempRenderTexturePool()->GetInUseCount(), inUse);
}
TEST_F(DirectionalShadowTrace, ASecondLoopOfTheSameRenderTakesTheCachedMap)
{
    GetGraphicsCaps().hasScreenSpaceShadows = false; // the map itself is what receivers read
    Kavri::Material* casterMaterial = MakeCasterMaterial();
    LightingTests::ScopedLamp sun;
    sun.light().SetType(1);
    sun.light().SetShadows(1);
    std::vector<std::string> log;
    TileLoggingCaster caster(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f), casterMaterial, log);
    SceneNode node;
    node.renderer = &caster;
    AABB bounds = caster.GetTransformInfoDoNotUpdate().worldAABB;
    SceneCullingParameters scene;
    scene.renderers[kDynamicSceneRenderers] = RendererCullData{&bounds, &node, 1};
    ShadowCullData view;
    PrepareShadowCullData(*camera, view);
    view.sceneCulling = &scene;
    ActiveLight active;
    active.light = &sun.light();
    active.type = 1;
    const MinMaxAABB receivers(Vector3f(-5, -2, 0), Vector3f(5, -1, 10));
    ShadowMapCache& cache = camera->GetShadowMapCache();
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    const size_t inUse = pool.GetInUseCount();

    device.TakeCalls();
    Matrix4x4f first, second;
    RenderTexture* map = RenderLightShadowMap(*camera, view, active, receivers, GetDefaultPassContext(), first);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(device.CallsOf({"Clear"}).size(), 1u);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(cache.Size(), 1u);

    device.TakeCalls();
    EXPECT_EQ(RenderLightShadowMap(*camera, view, active, receivers, GetDefaultPassContext(), second), map);
    EXPECT_TRUE(device.CallsOf({"Clear", "SetViewport"}).empty());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(std::vector<float>(first.m_Data, first.m_Data + 16),
              std::vector<float>(second.m_Data, second.m_Data + 16));

    // A second texture offered for the same light is not stored: the first entry stays.
    ShadowMapCacheEntry other;
    other.shadowTexture = pool.GetTempBuffer(16, 16, 1, kRTFormatDepth, 0, kTempBufferReadWriteLinear, 1);
    EXPECT_FALSE(cache.AddEntry(sun.light().GetInstanceID(), other));
    EXPECT_EQ(cache.GetEntryForLight(sun.light().GetInstanceID())->shadowTexture, map);
    EXPECT_EQ(cache.GetEntryForLight(0), nullptr);
    pool.ReleaseTempBuffer(other.shadowTexture);

    // The end of the render gives the map back and empties the cache.
    cache.ReleaseAll();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(pool.GetInUseCount(), inUse);
}
// A caster that logs which face of a cube it is drawn into: the number of clears so far (each
// face is cleared before its casters).
class FaceLoggingCaster : public RenderingTests::PlacedRenderer
{
public:
    FaceLoggingCaster(const Vector3f& centre, Kavri::Material* material, RecordingGfxDevice& device,
                      std::vector<int>& faces)
        : PlacedRenderer(centre, Vector3f(0.5f, 0.5f, 0.5f), {material}), m_Device(device), m_Faces(faces)
    {
    }
    void Render(int, const ChannelAssigns&) override { m_Faces.push_back(int(m_Device.CallsOf({"Clear"}).size()) - 1); }

private:
    RecordingGfxDevice& m_Device;
    std::vector<int>& m_Faces;
};

TEST_F(DirectionalShadowTrace, PointLightCastersDrawIntoTheFacesThatSeeThem)
{
    GetGraphicsCaps().supportsRenderTextureFormat[14] = true; // a float colour format for the cube
    GetGraphicsCaps().maxCubeMapSize = 1024;
    Kavri::Material* casterMaterial = MakeCasterMaterial();
    LightingTests::ScopedLamp lamp;
    lamp.light().SetType(2);
    lamp.light().SetRange(10.0f);
    lamp.light().SetShadows(1);
    lamp.light().SetShadowResolution(3);
    lamp.gameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5));
    lamp.light().AwakeFromLoad(kDefaultAwakeFromLoad);
    // Faces 0 .. 5 look along +x, -x, +y, -y, +z, -z from the light.
    struct Case
    {
        Vector3f offset;
        int face;
    };
    // The casters stay inside the camera's view: a caster outside it throws its shadow away from
    // the view, since the light is inside.
    const Case cases[] = {{Vector3f(2, 0, 0), 0},  {Vector3f(-2, 0, 0), 1}, {Vector3f(0, 2, 0), 2},
                          {Vector3f(0, -2, 0), 3}, {Vector3f(0, 0, 3), 4},  {Vector3f(0, 0, -3), 5}};
    for (const Case& c : cases)
    {
        std::vector<int> faces;
        FaceLoggingCaster caster(Vector3f(0, 0, 5) + c.offset, casterMaterial, device, faces);
        SceneNode node;
        node.renderer = &caster;
        AABB box = caster.GetTransformInfoDoNotUpdate().worldAABB;
        SceneCullingParameters scene;
        scene.renderers[kDynamicSceneRenderers] = RendererCullData{&box, &node, 1};
        ShadowMapRecord record;
        PrepareShadowCullData(*camera, record.cullData);
        record.cullData.sceneCulling = &scene;
        ActiveLight active;
        active.light = &lamp.light();
        active.type = 2;
        active.screenRect = Rectf(0, 0, 1, 1); // 100 x 100 pixels: a 128 cube
        device.TakeCalls();
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMaps(record, active, MinMaxAABB(Vector3f(-5, -5, 0), Vector3f(5, 5, 10)),
                                              GetDefaultPassContext(), matrices);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetWidth(), 128);
        EXPECT_EQ(map->GetDimension(), kTexDimCube);
        EXPECT_EQ(device.CallsOf({"Clear"}).size(), 6u);
        EXPECT_EQ(faces, std::vector<int>{c.face}) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        GetTempRenderTexturePool()->ReleaseTempBuffer(map);
    }
}

TEST_F(DirectionalShadowTrace, PointFaceNearPlaneAndSpotBias)
{
    // A point light's near plane is 1 % of its range up to 0.01; the far plane 1 % past the range.
    struct FaceCase
    {
        float range;
        float nearPlane;
    };
    const FaceCase faceCases[] = {{0.5f, 0.005f}, {1.0f, 0.01f}, {20.0f, 0.01f}};
    const Tintral::FastPropertyName projectionParams("_ShadowProjectionParams");
    for (const FaceCase& c : faceCases)
    {
        Matrix4x4f viewProjection;
        Vector3f direction;
        SetupPointLightShadowFace(2, GetDefaultPassContext(), Vector3f(1, 2, 3), c.range, viewProjection, direction);
        const Vector4f* params = GetDefaultPassContext().properties->GetVector(projectionParams);
        ASSERT_NE(params, nullptr);
        EXPECT_NEAR(params->y, c.nearPlane, 1e-6f) << c.range;
        EXPECT_NEAR(params->z, 1.01f * c.range, 1e-5f) << c.range;
        EXPECT_EQ(direction, Vector3f(0, 1, 0)) << c.range;
    }

    // A spot light's bias is its own, doubled on devices with the OpenGL conventions; its matrix
    // maps the point ahead of it on its axis to the middle of the map.
    LightingTests::ScopedLamp spot;
    spot.light().SetType(0);
    spot.light().SetRange(10.0f);
    spot.light().SetShadowBias(0.05f);
    spot.gameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 4, 0));
    spot.light().AwakeFromLoad(kDefaultAwakeFromLoad);
    for (bool openGL : {false, true})
    {
        device.SetConventions(openGL, false);
        Matrix4x4f shadowMatrix;
        SetupSpotLightShadowMatrices(GetDefaultPassContext(), spot.light(), shadowMatrix);
        const Vector4f bias = GetBuiltinVector(device, BuiltinName("kavri_LightShadowBias"));
        EXPECT_NEAR(bias.x, openGL ? 0.1f : 0.05f, 1e-6f) << openGL;
        EXPECT_EQ(bias.y, 0.0f);
        Vector3f texel;
        ASSERT_TRUE(shadowMatrix.PerspectiveMultiplyPoint3(Vector3f(0, 4, 5), texel));
        EXPECT_NEAR(texel.x, 0.5f, 1e-4f);
        EXPECT_NEAR(texel.y, 0.5f, 1e-4f);
    }
    device.SetConventions(false, false);
}
// Three rooms along +z (cells 20 wide, each seeing only itself); the camera stands in the first.
// The sun shines straight down. A caster above each room, baked (static list, objects of the
// data) and dynamic alike: with the camera's occlusion culling, only the casters above the seen
// room stay; a caster whose shadow misses the visible renderers goes too.
TEST_F(DirectionalShadowTrace, OcclusionDropsCastersWhoseShadowsFallInUnseenRooms)
{
    Kavri::Material* casterMaterial = materials.Make("caster", "Shader \"Test/Caster\" { SubShader { Pass { } } }");
    LightingTests::ScopedLamp sun;
    sun.light().SetType(1);
    sun.light().SetShadows(1);
    ShineStraightDown(sun);
    std::vector<std::string> log;
    // Static: above room 1 (object 0), above room 0 (object 1). Dynamic: above room 0 beside the
    // floor (its shadow misses every receiver), above room 0 over the floor, above room 2.
    const Vector3f centres[5] = {Vector3f(0, 5, 30), Vector3f(0, 5, 10), Vector3f(3, 5, 12), Vector3f(-2, 5, 12),
                                 Vector3f(0, 5, 50)};
    std::vector<std::unique_ptr<TileLoggingCaster>> casters;
    SceneNode nodes[5];
    AABB bounds[5];
    for (int i = 0; i < 5; ++i)
    {
        casters.push_back(
            std::make_unique<TileLoggingCaster>(centres[i], Vector3f(0.5f, 0.5f, 0.5f), casterMaterial, log));
        nodes[i].renderer = casters.back().get();
        bounds[i] = casters.back()->GetTransformInfoDoNotUpdate().worldAABB;
    }

    OcclusionKit::DataWriter writer;
    const float origin[3] = {-10, -10, 0};
    writer.AddCellGrid(1, 3, 20.0f, 20.0f, origin, 0);
    for (int i = 0; i < 2; ++i)
    {
        const Vector3f low = centres[i] - Vector3f(0.5f, 0.5f, 0.5f), high = centres[i] + Vector3f(0.5f, 0.5f, 0.5f);
        writer.AddObject(i, i == 0 ? 1u : 0u, OcclusionKit::Box{{low.x, low.y, low.z}, {high.x, high.y, high.z}});
    }
    const std::vector<uint8_t> bytes = writer.Write();

    SetupOcclusionModule();
    IUmbra& umbra = *GetIUmbra();
    for (const bool occlusion : {false, true})
    {
        SCOPED_TRACE(occlusion ? "with occlusion" : "frustum alone");
        ShadowMapRecord record;
        PrepareShadowCullData(*camera, record.cullData);
        CullResults cull;
        SceneCullingParameters& scene = cull.sceneCullingParameters;
        scene.cullingMask = 0xFFFFFFFFu;
        scene.renderers[kStaticSceneRenderers] = RendererCullData{bounds, nodes, 2};
        scene.renderers[kDynamicSceneRenderers] = RendererCullData{bounds + 2, nodes + 2, 3};
        void* data = umbra.LoadOcclusionData(bytes.data(), int32_t(bytes.size()));
        ASSERT_NE(data, nullptr);
        scene.occlusionData = data;
        scene.worldToClipMatrix = record.cullData.worldToClip;
        scene.position = Vector3f(0, 0, 1);
        cull.occlusionVisibility = umbra.CreateVisibility(data, nullptr, kMemTempAlloc);
        cull.useOcclusionCulling = occlusion;
        ASSERT_FALSE(umbra.QueryVisibility(cull.occlusionVisibility, scene, 0, 0, 1));
        // The visible renderers: a floor under the middle of room 0.
        VisibleNode floor;
        floor.transform.worldAABB = AABB(Vector3f(-2, -5, 10), Vector3f(4, 1, 9));
        cull.visibleNodes.push_back(floor);
        record.cullData.sceneCulling = &scene;
        record.cullData.cullResults = &cull;
        ActiveLight active;
        active.light = &sun.light();
        active.type = 1;

        dynamic_array<ShadowCasterCandidate> candidates(kMemTempAlloc);
        CullLightShadowCasters(record, active, candidates);
        std::vector<const BaseRenderer*> kept;
        for (const ShadowCasterCandidate& candidate : candidates)
            kept.push_back(candidate.renderer);
        const std::vector<const BaseRenderer*> expected =
            occlusion ? std::vector<const BaseRenderer*>{casters[1].get(), casters[3].get()}
                      : std::vector<const BaseRenderer*>{casters[0].get(), casters[1].get(), casters[2].get(),
                                                         casters[3].get(), casters[4].get()};
        EXPECT_EQ(kept, expected);

        umbra.DestroyVisibility(cull.occlusionVisibility, true, kMemTempAlloc);
        cull.occlusionVisibility = nullptr;
        cull.useOcclusionCulling = false;
        umbra.UnloadOcclusionData(data);
    }
    CleanupOcclusionModule();
}

} // namespace
