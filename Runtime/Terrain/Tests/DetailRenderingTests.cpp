// Detail layers drawn: the ordered dither that thins counts, prototypes prepared as grass quads
// in the atlas (or not at all), the atlas packed on the loading thread and taken over (or not), the geometry of
// billboard grass and of turned meshes checked against the terrain they stand on, one rule for counting and building up
// to the vertex budget, identical rebuilds, and the per-camera renderer's cache: queued patches, patches collected when
// the camera moves away, dirty patches dropped, densities that empty the cache.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Terrain/DetailPatchGeometry.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
constexpr int kGrassSamples = 8; // per patch side
constexpr int kGrassPatches = 8; // per terrain side: one sample per world unit on 64 units

// A flat terrain at half height (5 units up) with an 8 x 8 patch grid of 8 x 8 samples and one
// grass prototype whose texture is a small texture of the test's.
class DetailRenderingTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        std::vector<float> flat(65 * 65, 0.5f);
        m_Data->GetHeightmap().SetHeights(0, 0, 65, 65, flat.data(), false);
        m_Grass->InitTexture(4, 4, kTexFormatARGB32, 0, 1);
        details().SetDetailResolution(kGrassPatches * kGrassSamples, kGrassSamples);
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(&*m_Grass);
        grass.renderMode = kDetailBillboardGrass;
        grass.minWidth = 1;
        grass.maxWidth = 3;
        grass.minHeight = 2;
        grass.maxHeight = 4;
        grass.healthyColor = ColorRGBAf(1, 0, 0, 1);
        grass.dryColor = ColorRGBAf(0, 0, 1, 1);
        details().SetDetailPrototypes({grass});
    }
    void TearDown() override
    {
        details().Cleanup();
        TerrainSceneTest::TearDown();
    }
    DetailDatabase& details() { return m_Data->GetDetailDatabase(); }

    void Paint(int x, int y, int width, int height, int layer, int count)
    {
        const std::vector<int> counts(size_t(width) * height, count);
        details().SetLayer(x, y, width, height, layer, counts.data());
    }

    Scoped<Texture2D> m_Grass;
};

int CountQueuedWith(Camera& camera, const Kavri::Material* material)
{
    int count = 0;
    for (const SceneNode& node : camera.GetIntermediateRenderers().nodes)
        count += node.renderer != nullptr && node.renderer->GetMaterial(0).GetInstanceID() == material->GetInstanceID();
    return count;
}
} // namespace

TEST(DetailDitherTest, DensityThinsTheCountsEvenlyByTheOrderedDither)
{
    const struct
    {
        int count;
        float density;
        int sx, sz;
        int objects;
    } cases[] = {
        {5, 1, 0, 0, 5},
        {255, 1, 7, 7, 255},
        {3, 0, 0, 3, 0},
        {255, 0, 7, 0, 0},
        {1, 0.5f, 0, 0, 0},  // dither 1
        {1, 0.5f, 0, 1, 1},  // dither 49
        {1, 0.5f, 1, 0, 1},  // dither 33
        {1, 0.5f, 1, 1, 0},  // dither 17
        {1, 0.5f, 9, 8, 1},  // the table repeats every 8 samples
        {4, 0.25f, 2, 2, 1}, // 1 + (5 - 0.5) / 64
        // Densities from damaged data: clamped, not a number counts as 0.
        {5, 7, 0, 0, 5},
        {5, -1, 0, 1, 0},
        {5, std::numeric_limits<float>::quiet_NaN(), 0, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetailObjectsOfSample(c.count, c.density, c.sx, c.sz), c.objects)
            << c.count << " " << c.density << " " << c.sx << "," << c.sz;
    // Half the density keeps single objects on exactly half of every 8 x 8 block.
    int kept = 0;
    for (int sz = 0; sz < 8; ++sz)
        for (int sx = 0; sx < 8; ++sx)
            kept += DetailObjectsOfSample(1, 0.5f, sx, sz);
    EXPECT_EQ(kept, 32);
}

TEST_F(DetailRenderingTest, AGrassTextureBecomesAQuadInTheAtlasAndAMissingOneDrawsNothingSilently)
{
    const DetailPrototype& grass = details().GetDetailPrototypes()[0];
    ASSERT_EQ(grass.vertices.size(), 4u);
    EXPECT_EQ(grass.triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    // Bottom corners darker and transparent, top ones white.
    EXPECT_EQ(grass.colors[0], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(grass.colors[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(grass.colors[3], ColorRGBA32(160, 160, 160, 0));
    ASSERT_NE(details().GetAtlasTexture(), nullptr);
    // The only texture fills the atlas: the quad's uvs span it.
    EXPECT_FLOAT_EQ(grass.uvs[0].x, 0);
    EXPECT_FLOAT_EQ(grass.uvs[0].y, 0);
    EXPECT_FLOAT_EQ(grass.uvs[2].x, 1);
    EXPECT_FLOAT_EQ(grass.uvs[2].y, 1);
    EXPECT_FALSE(details().ArePrototypesDirty());

    std::vector<DetailPrototype> prototypes = details().GetDetailPrototypes();
    prototypes.push_back(DetailPrototype()); // a grass layer without texture
    prototypes.push_back(DetailPrototype()); // a mesh layer without prefab
    prototypes.back().usePrototypeMesh = 1;
    LogCapture log;
    details().SetDetailPrototypes(prototypes);
    EXPECT_EQ(log.GetText(), "");
    for (size_t i = 1; i < 3; ++i)
    {
        const DetailPrototype& missing = details().GetDetailPrototypes()[i];
        EXPECT_TRUE(missing.vertices.empty() && missing.uvs.empty() && missing.colors.empty() &&
                    missing.triangles.empty())
            << i;
    }
    // A patch painted with the undrawable layers has nothing to draw.
    Paint(0, 0, 8, 8, 1, 3);
    Paint(0, 0, 8, 8, 2, 3);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        EXPECT_EQ(CountDetailPatch(details(), 0, 0, mode, 1).vertices, 0) << mode;
}

// The atlas the loading thread packs is taken over when the prototypes collect exactly the
// textures it packed; otherwise the main thread packs afresh. Either way each quad's uvs land on
// its own texture's texels.
TEST_F(DetailRenderingTest, TheLoadingThreadsAtlasIsTakenOverOnlyForTheTexturesItPacked)
{
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    Scoped<Texture2D> redTexture, blueTexture, spare;
    for (auto [texture, colour] :
         {std::pair{&*redTexture, red}, std::pair{&*blueTexture, blue}, std::pair{&*spare, red}})
    {
        texture->InitTexture(8, 4, kTexFormatARGB32, 0, 1);
        const std::vector<ColorRGBA32> pixels(8 * 4, colour);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        texture->UpdateImageData();
    }
    const auto grassOf = [](Texture2D* texture) {
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(texture);
        return grass;
    };
    const struct
    {
        const char* what;
        std::vector<PPtr<Texture2D>> preload;
        bool builtOnThread;
        bool changePrototypes; // after the thread: the second layer takes another texture
        bool takenOver;
    } cases[] = {
        {"every texture loaded", {&*redTexture, &*blueTexture}, true, false, true},
        {"a texture missing", {&*redTexture, PPtr<Texture2D>()}, false, false, false},
        {"nothing listed", {}, false, false, false},
        {"prototypes changed since", {&*redTexture, &*blueTexture}, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        details().SetDetailPrototypes({grassOf(&*redTexture), grassOf(&*blueTexture)});
        details().SetPreloadTextureAtlasData(c.preload);
        details().Cleanup(); // as loaded: no atlas yet
        std::thread loading([this] { m_Data->AwakeFromLoadThreaded(); });
        loading.join();
        const Texture2D* pending = details().GetPendingAtlas();
        EXPECT_EQ(pending != nullptr, c.builtOnThread);
        EXPECT_EQ(details().GetAtlasTexture(), nullptr) << "registered before the awakening";
        if (c.changePrototypes)
            details().SetDetailPrototypes({grassOf(&*redTexture), grassOf(&*spare)});
        else
            details().RefreshPrototypes();
        EXPECT_EQ(details().GetPendingAtlas(), nullptr);
        Texture2D* atlas = details().GetAtlasTexture();
        ASSERT_NE(atlas, nullptr);
        if (c.takenOver)
            EXPECT_EQ(atlas, pending); // (a repacked one is told by its texels below)
        EXPECT_NE(atlas->GetInstanceID(), 0);
        EXPECT_EQ(atlas->GetHideFlags(), 61);
        EXPECT_EQ(atlas->GetWrapMode(), TextureSettings::kWrapClamp);
        // The centre of each quad's uvs reads its texture's colour.
        const ColorRGBA32 expected[] = {red, c.changePrototypes ? red : blue};
        for (size_t i = 0; i < 2; ++i)
        {
            const std::vector<Vector2f>& uvs = details().GetDetailPrototypes()[i].uvs;
            ASSERT_EQ(uvs.size(), 4u);
            const Vector2f centre = (uvs[0] + uvs[2]) * 0.5f;
            const ColorRGBA32 texel(
                atlas->GetPixel(0, int(centre.x * atlas->GetDataWidth()), int(centre.y * atlas->GetDataHeight())));
            EXPECT_EQ(texel, expected[i]) << "layer " << i;
        }
    }
    details().SetPreloadTextureAtlasData({});
}

// Every renderer's patch caches take their map nodes from one pool: blocks a cache gives back
// serve the next cache without the pool growing.
TEST(DetailCacheNodePool, PatchCachesShareOnePoolOfNodeBlocks)
{
    DetailRenderer::PatchCache first, second;
    for (int key = 0; key < 2000; ++key)
        first[key].x = key;
    ASSERT_TRUE(HasDetailCacheNodePool());
    const MemoryPool& pool = GetDetailCacheNodePool(0);
    EXPECT_EQ(pool.GetBubbleSize(), 32768u);
    EXPECT_GE(pool.GetBlockSize(), sizeof(std::pair<const int, DetailRenderer::PatchEntry>));
    EXPECT_GE(pool.GetBubbleCount() * pool.GetBlocksPerBubble(), 2000u);
    const size_t bubbles = pool.GetBubbleCount();
    first.clear();
    for (int key = 0; key < 2000; ++key)
        second[key].y = key;
    EXPECT_EQ(pool.GetBubbleCount(), bubbles);
    EXPECT_EQ(second.rbegin()->second.y, 1999);
}

// An atlas the loading thread packed for an asset that never awakes goes with the asset (the
// leak checker sees any left).
TEST(DetailAtlasTest, AnAtlasOfAnAssetThatNeverAwakesGoesWithIt)
{
    EnsureTerrainClassesRegistered();
    Scoped<Texture2D> grass;
    grass->InitTexture(4, 4, kTexFormatARGB32, 0, 1);
    Scoped<TerrainData> data;
    data->GetDetailDatabase().SetPreloadTextureAtlasData({PPtr<Texture2D>(&*grass)});
    std::thread loading([&data] { data->AwakeFromLoadThreaded(); });
    loading.join();
    EXPECT_NE(data->GetDetailDatabase().GetPendingAtlas(), nullptr);
}

TEST_F(DetailRenderingTest, BillboardGrassStandsInItsSampleCellOnTheGroundSizedAndColouredByOneNoise)
{
    // Two objects on detail sample (9, 18): patch (1, 2), one world unit per sample.
    Paint(9, 18, 1, 1, 0, 2);
    DetailPatchGeometry geometry;
    ASSERT_TRUE(BuildDetailPatch(details(), m_Data->GetHeightmap(), 1, 2, kDetailBillboardGrass, 1, geometry));
    ASSERT_EQ(geometry.positions.size(), 8u);
    ASSERT_EQ(geometry.tangents.size(), 8u);
    EXPECT_EQ(geometry.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    for (int object = 0; object < 2; ++object)
    {
        const int v = object * 4;
        const Vector3f base = geometry.positions[v];
        EXPECT_GE(base.x, 9);
        EXPECT_LE(base.x, 10);
        EXPECT_GE(base.z, 18);
        EXPECT_LE(base.z, 19);
        EXPECT_FLOAT_EQ(base.y, 5);
        EXPECT_NEAR(geometry.terrainUVs[v].x, base.x / 64, 1e-6);
        EXPECT_NEAR(geometry.terrainUVs[v].y, base.z / 64, 1e-6);
        // The quad's corners around its base: half widths 0.5 .. 1.5, heights 2 .. 4, both from
        // the same noise value t, which also mixes the dry (blue) and healthy (red) colours.
        const float w = geometry.tangents[v + 2].x, H = geometry.tangents[v + 2].y;
        const float t = (H - 2) / 2;
        EXPECT_NEAR(w, 0.5f + t, 1e-4);
        const Vector4f expectedCorners[4] = {Vector4f(-w, 0, 0, 0), Vector4f(-w, H, 0, 0), Vector4f(w, H, 0, 0),
                                             Vector4f(w, 0, 0, 0)};
        for (int corner = 0; corner < 4; ++corner)
        {
            EXPECT_EQ(geometry.positions[v + corner], base);
            EXPECT_FLOAT_EQ(geometry.tangents[v + corner].x, expectedCorners[corner].x) << corner;
            EXPECT_FLOAT_EQ(geometry.tangents[v + corner].y, expectedCorners[corner].y) << corner;
            EXPECT_NEAR(geometry.normals[v + corner].y, 1, 1e-5);
        }
        const ColorRGBA32 top = geometry.colors[v + 1];
        EXPECT_NEAR(top.r, std::clamp(t, 0.0f, 1.0f) * 255, 1.01);
        EXPECT_NEAR(top.b, std::clamp(1 - t, 0.0f, 1.0f) * 255, 1.01);
        EXPECT_EQ(top.g, 0);
        EXPECT_EQ(top.a, 255);
        const ColorRGBA32 bottom = geometry.colors[v];
        EXPECT_EQ(bottom.a, 0);
        EXPECT_EQ(bottom.r, (160 * (top.r + 1)) >> 8);
    }
    // The bounds hold the quads turned to any side.
    const AABB bounds = DetailPatchBounds(geometry, kDetailBillboardGrass);
    for (int object = 0; object < 2; ++object)
    {
        const Vector3f base = geometry.positions[object * 4];
        const float reach = std::max(geometry.tangents[object * 4 + 2].x, geometry.tangents[object * 4 + 2].y);
        for (const Vector3f& corner :
             {base + Vector3f(reach, geometry.tangents[object * 4 + 2].y, reach), base - Vector3f(reach, 0, reach)})
            EXPECT_TRUE(bounds.ContainsPoint(corner)) << corner.x << " " << corner.y << " " << corner.z;
    }
}

TEST_F(DetailRenderingTest, MeshesAreTurnedAboutTheVerticalAndScaledWithTheirNormals)
{
    // A right triangle on the prototype's x and y axes with normals along x, drawn vertex-lit.
    DetailPrototype& mesh = details().GetDetailPrototypes()[0];
    mesh.renderMode = kDetailVertexLit;
    mesh.minWidth = mesh.maxWidth = 2;
    mesh.minHeight = mesh.maxHeight = 3;
    mesh.vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh.normals = std::vector<Vector3f>(3, Vector3f(1, 0, 0));
    mesh.uvs = std::vector<Vector2f>(3, Vector2f(0.5f, 0.5f));
    mesh.colors = std::vector<ColorRGBA32>(3, ColorRGBA32(255, 255, 255, 255));
    mesh.triangles = {0, 1, 2};
    Paint(40, 3, 3, 1, 0, 1);
    DetailPatchGeometry geometry;
    ASSERT_TRUE(BuildDetailPatch(details(), m_Data->GetHeightmap(), 5, 0, kDetailVertexLit, 1, geometry));
    ASSERT_EQ(geometry.positions.size(), 9u);
    EXPECT_TRUE(geometry.tangents.empty());
    for (int object = 0; object < 3; ++object)
    {
        const Vector3f* p = &geometry.positions[object * 3];
        EXPECT_FLOAT_EQ(p[0].y, 5);
        const Vector3f across = p[1] - p[0];
        EXPECT_NEAR(across.y, 0, 1e-5);
        EXPECT_NEAR(Magnitude(across), 2, 1e-4);
        EXPECT_NEAR(p[2].x - p[0].x, 0, 1e-5);
        EXPECT_NEAR(p[2].y - p[0].y, 3, 1e-5);
        EXPECT_NEAR(p[2].z - p[0].z, 0, 1e-5);
        // The normal turns with the mesh: still along its first edge.
        const Vector3f normal = geometry.normals[object * 3];
        EXPECT_NEAR(Magnitude(normal), 1, 1e-5);
        EXPECT_NEAR(Dot(normal, across / 2), 1, 1e-4);
    }
    // Nothing of this layer in the other modes.
    EXPECT_EQ(CountDetailPatch(details(), 5, 0, kDetailBillboardGrass, 1).vertices, 0);
    EXPECT_FALSE(BuildDetailPatch(details(), m_Data->GetHeightmap(), 5, 0, kDetailWavingGrass, 1, geometry));
}

TEST_F(DetailRenderingTest, CountingAndBuildingAgreeUpToTheVertexBudgetAndRebuildIdentically)
{
    // 64 samples of 255 quads ask for 65280 vertices: the patch stops at 12500 quads.
    Paint(0, 0, 8, 8, 0, 255);
    Paint(8, 0, 8, 8, 0, 3);
    const struct
    {
        int px;
        float density;
        int expectedVertices; // -1: only checked against the build
    } cases[] = {{0, 1, kMaximumDetailPatchVertices},
                 {0, 0.9f, kMaximumDetailPatchVertices},
                 {1, 1, 64 * 3 * 4},
                 {1, 0.5f, -1},
                 {1, 0, 0}};
    for (const auto& c : cases)
    {
        const DetailPatchTotals totals = CountDetailPatch(details(), c.px, 0, kDetailBillboardGrass, c.density);
        if (c.expectedVertices >= 0)
            EXPECT_EQ(totals.vertices, c.expectedVertices) << c.px << " " << c.density;
        DetailPatchGeometry first, second;
        EXPECT_EQ(BuildDetailPatch(details(), m_Data->GetHeightmap(), c.px, 0, kDetailBillboardGrass, c.density, first),
                  totals.vertices > 0);
        BuildDetailPatch(details(), m_Data->GetHeightmap(), c.px, 0, kDetailBillboardGrass, c.density, second);
        EXPECT_EQ(int(first.positions.size()), totals.vertices) << c.px << " " << c.density;
        EXPECT_EQ(int(first.indices.size()), totals.indices) << c.px << " " << c.density;
        EXPECT_EQ(first.positions, second.positions);
        EXPECT_EQ(first.colors, second.colors);
    }
}

TEST_F(DetailRenderingTest, TheCameraQueuesItsVisiblePatchesAndCollectsThoseItLeaves)
{
    Paint(0, 0, 64, 64, 0, 1);
    Terrain& terrain = MakeTerrain();
    terrain.SetDrawHeightmap(false);
    terrain.SetDetailObjectDistance(12);
    // Over the terrain's low corner, looking along +z.
    Camera& camera = MakeCamera(Vector3f(4, 8, 1));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    DetailRenderer* renderer = terrain.GetDetailRendererForCamera(camera);
    ASSERT_NE(renderer, nullptr);
    const DetailRenderer::PatchCache& cache = renderer->GetPatchCache(kDetailBillboardGrass);
    // The window reaches ceil(8 * 12 / 64) + 1 = 3 patches around the camera's patch (1, 0).
    EXPECT_EQ(cache.size(), 5u * 4u);
    int visible = 0;
    for (const auto& [key, entry] : cache)
    {
        EXPECT_LE(entry.x, 4);
        EXPECT_LE(entry.y, 3);
        visible += entry.visible;
    }
    EXPECT_GT(visible, 0);
    EXPECT_EQ(CountQueuedWith(camera, renderer->GetMaterial(kDetailBillboardGrass)), visible);
    EXPECT_TRUE(renderer->GetPatchCache(kDetailVertexLit).empty() ||
                renderer->GetPatchCache(kDetailVertexLit).begin()->second.noMesh);
    camera.ClearIntermediateRenderers();

    // Moved to the far corner: the new window (columns 5 to 7, rows 3 to 7) is built; of the near
    // patches only those in the ring one beyond it (column 4, row 2) stay.
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(60, 8, 50));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    for (const auto& [key, entry] : renderer->GetPatchCache(kDetailBillboardGrass))
    {
        EXPECT_GE(entry.x, 4);
        EXPECT_GE(entry.y, 2);
        EXPECT_TRUE(entry.x >= 5 || !entry.visible) << "kept beyond the window, not drawn";
    }
    camera.ClearIntermediateRenderers();

    // Without collecting, every patch is built and kept.
    terrain.SetCollectDetailPatches(false);
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_EQ(renderer->GetPatchCache(kDetailBillboardGrass).size(), size_t(kGrassPatches * kGrassPatches));
    camera.ClearIntermediateRenderers();

    // A written patch is dropped at once; a new density empties the cache.
    Paint(9, 9, 1, 1, 0, 4);
    EXPECT_EQ(renderer->GetPatchCache(kDetailBillboardGrass).count(1 * kGrassPatches + 1), 0u);
    EXPECT_EQ(renderer->GetPatchCache(kDetailBillboardGrass).size(), size_t(kGrassPatches * kGrassPatches - 1));
    terrain.SetDetailObjectDensity(0.5f);
    EXPECT_TRUE(renderer->GetPatchCache(kDetailBillboardGrass).empty());
}

TEST_F(DetailRenderingTest, ACameraMovingToAndFroAcrossAPatchBorderKeepsThePatchesItJustLeft)
{
    Paint(0, 0, 64, 64, 0, 1);
    Terrain& terrain = MakeTerrain();
    terrain.SetDrawHeightmap(false);
    terrain.SetDetailObjectDistance(12);
    Camera& camera = MakeCamera(Vector3f(20, 8, 1));
    Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
    const auto meshesOfColumn = [&](int x) {
        std::vector<int> ids;
        for (const auto& [key, entry] :
             terrain.GetDetailRendererForCamera(camera)->GetPatchCache(kDetailBillboardGrass))
            if (entry.x == x)
                ids.push_back(entry.mesh != nullptr ? entry.mesh->GetInstanceID() : 0);
        return ids;
    };
    // At x 20 the window spans patch columns 0 to 6; at x 28 columns 1 to 7, column 0 one beyond.
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.ClearIntermediateRenderers();
    const std::vector<int> first = meshesOfColumn(0);
    ASSERT_FALSE(first.empty());
    for (int step = 0; step < 3; ++step)
    {
        transform.SetPosition(Vector3f(28, 8, 1));
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        for (const auto& [key, entry] :
             terrain.GetDetailRendererForCamera(camera)->GetPatchCache(kDetailBillboardGrass))
            EXPECT_FALSE(entry.x == 0 && entry.visible) << "kept beyond the window, not drawn";
        camera.ClearIntermediateRenderers();
        transform.SetPosition(Vector3f(20, 8, 1));
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        camera.ClearIntermediateRenderers();
        EXPECT_EQ(meshesOfColumn(0), first) << "step " << step << ": the same meshes, not built again";
    }
}

TEST_F(DetailRenderingTest, RemovedPrototypesLoseTheirCountsWithOneMessageEach)
{
    std::vector<DetailPrototype> four(4, details().GetDetailPrototypes()[0]);
    details().SetDetailPrototypes(four);
    Paint(0, 0, 20, 4, 3, 2);
    Paint(0, 0, 4, 4, 1, 2);
    four.pop_back();
    details().SetDetailPrototypes(four);
    {
        LogCapture log;
        details().RemoveInvalidLayers(*m_Data);
        EXPECT_EQ(log.Count("Detail removed: invalid detail layer 3"), 1);
        EXPECT_EQ(log.Count("Detail removed"), 1);
    }
    for (const DetailPatch& patch : details().GetPatches())
        for (uint8_t layer : patch.layerIndices)
            EXPECT_LT(layer, 3);
    EXPECT_EQ(details().GetSupportedLayers(0, 0, 64, 64), (std::vector<int>{1}));
    // Checking the asset's consistency (as loading does) runs the same removal.
    std::vector<DetailPrototype> two(2, four[0]);
    details().SetDetailPrototypes(two);
    Paint(0, 0, 4, 4, 1, 2);
    details().GetDetailPrototypes().resize(1);
    {
        LogCapture consistency;
        m_Data->CheckConsistency();
        EXPECT_EQ(consistency.Count("Detail removed: invalid detail layer 1"), 1);
        EXPECT_TRUE(details().GetSupportedLayers(0, 0, 64, 64).empty());
    }
    LogCapture editorOnly;
    details().RemoveDetailPrototype(0);
    EXPECT_TRUE(editorOnly.Contains("only implemented in editor"));
    EXPECT_EQ(details().GetDetailPrototypes().size(), 1u);
}

TEST_F(DetailRenderingTest, DamagedSizesColoursAndCameraPositionsBuildAndDrawWithoutFault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    DetailPrototype& grass = details().GetDetailPrototypes()[0];
    grass.noiseSpread = inf;
    grass.healthyColor = ColorRGBAf(nan, 2, -1, 1);
    grass.maxHeight = nan;
    Paint(0, 0, 8, 8, 0, 2);
    DetailPatchGeometry geometry;
    ASSERT_TRUE(BuildDetailPatch(details(), m_Data->GetHeightmap(), 0, 0, kDetailBillboardGrass, 1, geometry));
    EXPECT_EQ(geometry.positions.size(), 64u * 2u * 4u);
    Terrain& terrain = MakeTerrain();
    terrain.SetDetailObjectDistance(inf);
    Camera& camera = MakeCamera(Vector3f(nan, 8, 1));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(-1e30f, 8, 1e30f));
    manager().CullAllTerrains(camera, 0xFFFFFFFF);
    EXPECT_NE(terrain.GetDetailRendererForCamera(camera), nullptr);
    camera.ClearIntermediateRenderers();
}
