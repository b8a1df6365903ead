// The splat layers of a terrain asset: alphamap textures made and destroyed with the layers,
// weights read and written, the base map's colour worked out from the weights and the layers'
// texels, and the splat materials filled per pass.
#include <gtest/gtest.h>
#include <cmath>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
// A terrain asset of 64 x 10 x 64 units with solid-coloured layer textures of its own.
class SplatTest : public TerrainSceneTest
{
protected:
    void TearDown() override
    {
        m_Data->GetSplatDatabase().SetSplatPrototypes({});
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        TerrainSceneTest::TearDown();
    }

    Texture2D& SolidTexture(ColorRGBA32 colour, int size = 4)
    {
        Texture2D* texture = NewTexture2DObject(kDefaultAwakeFromLoad, kMemTerrain);
        texture->ResizeWithFormat(size, size, kTexFormatRGBA32, kTextureInitMipMap);
        std::vector<ColorRGBA32> pixels(size * size, colour);
        texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        texture->UpdateImageData();
        m_Textures.push_back(texture);
        return *texture;
    }

    std::vector<SplatPrototype> Layers(const std::vector<ColorRGBA32>& colours)
    {
        std::vector<SplatPrototype> layers(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            layers[i].texture = PPtr<Texture2D>(&SolidTexture(colours[i]));
        return layers;
    }

    SplatDatabase& splats() { return m_Data->GetSplatDatabase(); }

    std::vector<Texture2D*> m_Textures;
};

ColorRGBA32 BaseMapTexel(const SplatDatabase& database, int x, int y)
{
    const Texture2D* map = database.GetBasemap();
    std::vector<ColorRGBA32> pixels(map->GetDataWidth() * map->GetDataHeight());
    EXPECT_TRUE(map->GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())));
    return pixels[y * map->GetDataWidth() + x];
}
} // namespace

TEST_F(SplatTest, AlphamapTexturesFollowTheLayerCount)
{
    const ColorRGBA32 grey(128, 128, 128, 255);
    const struct
    {
        size_t layers;
        int textures;
    } steps[] = {{1, 1}, {5, 2}, {8, 2}, {4, 1}, {9, 3}, {0, 0}};
    for (const auto& step : steps)
    {
        splats().SetSplatPrototypes(Layers(std::vector<ColorRGBA32>(step.layers, grey)));
        EXPECT_EQ(splats().GetAlphaTextureCount(), step.textures) << step.layers;
        for (int i = 0; i < step.textures; ++i)
            EXPECT_NE(splats().GetAlphaTexture(i), nullptr) << step.layers << " " << i;
    }
    // The first texture of a terrain gives layer 0 all the weight; later layers start empty.
    splats().SetSplatPrototypes(Layers({grey, grey, grey, grey, grey}));
    std::vector<float> weights(5);
    splats().GetAlphamaps(3, 7, 1, 1, weights.data());
    EXPECT_EQ(weights, (std::vector<float>{1, 0, 0, 0, 0}));
}

TEST_F(SplatTest, WeightsComeBackPerTexelAndLayerAndReachTheBaseMapOnlyWhenItIsRebuilt)
{
    splats().SetAlphamapResolution(16);
    splats().SetSplatPrototypes(
        Layers({ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), ColorRGBA32(0, 255, 0, 255),
                ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 255, 255, 255)}));
    // Layer 4 lives in the second texture's red channel.
    std::vector<float> in(16 * 16 * 5, 0);
    for (size_t texel = 0; texel < 16 * 16; ++texel)
    {
        in[texel * 5 + 0] = 64 / 255.0f;
        in[texel * 5 + 1] = 191 / 255.0f;
    }
    in[(2 * 16 + 3) * 5 + 4] = 1;
    splats().SetAlphamaps(0, 0, 16, 16, in.data());
    std::vector<float> out(2 * 5);
    splats().GetAlphamaps(3, 2, 2, 1, out.data());
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(out[k], in[(2 * 16 + 3) * 5 + k], 1e-6f) << k;
        EXPECT_NEAR(out[5 + k], in[(2 * 16 + 4) * 5 + k], 1e-6f) << k;
    }
    EXPECT_TRUE(splats().IsBasemapDirty());
    // Still the first layer's red everywhere until the rebuild (full weight keeps 255 / 256).
    EXPECT_EQ(BaseMapTexel(splats(), 0, 0).r, 255 * 255 >> 8);
    splats().RecalculateBasemapIfDirty();
    EXPECT_FALSE(splats().IsBasemapDirty());
    // Each channel is the sum of weight x texel / 256 over the layers.
    const ColorRGBA32 texel = BaseMapTexel(splats(), 0, 0);
    EXPECT_EQ(texel.r, 255 * 64 >> 8);
    EXPECT_EQ(texel.g, 0);
    EXPECT_EQ(texel.b, 255 * 191 >> 8);
    EXPECT_EQ(texel.a, (255 * 64 >> 8) + (255 * 191 >> 8));
}

TEST_F(SplatTest, ResolutionsAreClampedAndATerrainWithoutLayersHasAWhiteBaseMap)
{
    const struct
    {
        int asked, stored;
    } cases[] = {{8, 16}, {5000, 2048}, {64, 64}};
    for (const auto& c : cases)
    {
        splats().SetAlphamapResolution(c.asked);
        EXPECT_EQ(splats().GetAlphamapResolution(), c.stored) << c.asked;
        splats().SetBaseMapResolution(c.asked);
        EXPECT_EQ(splats().GetBaseMapResolution(), c.stored) << c.asked;
    }
    splats().SetAlphamapResolution(512);
    splats().SetBaseMapResolution(64);
    EXPECT_EQ(splats().GetSpecularMetallicBasemap()->GetDataWidth(), 16);
    EXPECT_EQ(splats().GetAlphaTextureCount(), 0);
    const ColorRGBA32 white = BaseMapTexel(splats(), 5, 9);
    EXPECT_EQ(PPtr<Object>(splats().GetBasemap())->GetHideFlags(), 61);
    EXPECT_EQ((std::vector<int>{white.r, white.g, white.b, white.a}), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(SplatTest, AMissingLayerTextureReadsWhiteWithAnError)
{
    std::vector<SplatPrototype> layers = Layers({ColorRGBA32(0, 0, 0, 255)});
    layers.push_back(SplatPrototype());
    splats().SetSplatPrototypes(layers);
    std::vector<float> weights(16 * 16 * 2);
    for (size_t texel = 0; texel < 16 * 16; ++texel)
        weights[texel * 2 + 1] = 1;
    splats().SetAlphamapResolution(16);
    splats().SetAlphamaps(0, 0, 16, 16, weights.data());
    LogCapture log;
    splats().RecalculateBasemapIfDirty();
    EXPECT_EQ(log.GetText(), "Terrain splat 1 is null.\n\n");
    EXPECT_EQ(BaseMapTexel(splats(), 1, 1).g, 255 * 255 >> 8);
}

TEST_F(SplatTest, EachPassMaterialShowsItsFourLayersTiledOverTheTerrain)
{
    std::vector<SplatPrototype> layers = Layers(std::vector<ColorRGBA32>(6, ColorRGBA32(9, 9, 9, 255)));
    layers[5].tileSize = Vector2f(8, 16);
    layers[5].tileOffset = Vector2f(4, 2);
    layers[4].specularMetallic = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    splats().SetSplatPrototypes(layers);
    Terrain& terrain = MakeTerrain();
    SplatMaterials& materials = *terrain.GetSplatMaterials();
    materials.Update();
    ASSERT_EQ(materials.GetSplatMaterialCount(), 2);
    Kavri::Material& first = *materials.GetSplatMaterial(0);
    Kavri::Material& second = *materials.GetSplatMaterial(1);
    // Each pass one queue after its shader's, so passes draw in slot order.
    EXPECT_EQ(first.GetActualRenderQueue(), first.GetShader()->GetRuntimeShader()->shaderRenderQueue);
    EXPECT_EQ(second.GetActualRenderQueue(), second.GetShader()->GetRuntimeShader()->shaderRenderQueue + 1);
    EXPECT_EQ(second.GetShader()->GetShaderName(), "Hidden/TerrainEngine/Splatmap/Standard-AddPass");
    using Tintral::FastPropertyName;
    EXPECT_EQ(second.GetTexture(FastPropertyName("_Control")), splats().GetAlphaTexture(1));
    EXPECT_EQ(second.GetTexture(FastPropertyName("_Splat0")), m_Textures[4]);
    EXPECT_EQ(second.GetTexture(FastPropertyName("_Splat1")), m_Textures[5]);
    EXPECT_EQ(second.GetTexture(FastPropertyName("_Splat2")), nullptr);
    // 64 units over a tile of 8 x 16 repeat 8 x 4 times; the offset moves by whole units.
    EXPECT_EQ(second.GetTextureScale(FastPropertyName("_Splat1")), Vector2f(8, 4));
    EXPECT_EQ(second.GetTextureOffset(FastPropertyName("_Splat1")), Vector2f(4.0f / 64 * 8, 2.0f / 64 * 4));
    EXPECT_EQ(second.GetColor(FastPropertyName("_Specular0")), ColorRGBAf(0.5f, 0.25f, 0.125f, 0));
    EXPECT_EQ(second.GetFloat(FastPropertyName("_Metallic0")), 0.75f);
    EXPECT_EQ(second.GetColor(FastPropertyName("_Specular2")), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(second.GetFloat(FastPropertyName("_Metallic3")), 0);
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetTexture(FastPropertyName("_MainTex")), splats().GetBasemap());
    // Fewer layers drop the second pass at the next update.
    splats().SetSplatPrototypes(std::vector<SplatPrototype>(layers.begin(), layers.begin() + 3));
    materials.Update();
    EXPECT_EQ(materials.GetSplatMaterialCount(), 1);
}

TEST_F(SplatTest, NearPatchesAreQueuedOncePerPassAndFarOnesWithTheBaseMap)
{
    splats().SetSplatPrototypes(Layers(std::vector<ColorRGBA32>(5, ColorRGBA32(9, 9, 9, 255))));
    Terrain& terrain = MakeTerrain();
    terrain.SetHeightmapPixelError(1);
    const struct
    {
        float baseMapDistance;
        int queuedPerPatch;
    } cases[] = {{100000, 2}, {0, 1}};
    for (const auto& c : cases)
    {
        terrain.SetBasemapDistance(c.baseMapDistance);
        Camera& camera = MakeCamera(Vector3f(1, 12, 1));
        manager().CullAllTerrains(camera, 0xFFFFFFFF);
        int drawn = 0;
        for (const TerrainPatches::PatchNode& node :
             terrain.GetTerrainRendererForCamera(camera)->GetQuadTree().GetNodes())
            drawn += node.state == TerrainPatches::kPatchDrawn;
        EXPECT_EQ(camera.GetIntermediateRenderers().Count(), drawn * c.queuedPerPatch) << c.baseMapDistance;
    }
}

TEST_F(SplatTest, SmoothnessIsOverriddenOnlyWhenAsked)
{
    Terrain& terrain = MakeTerrain();
    const struct
    {
        bool use;
        float value;
        bool keyword;
        float smoothness;
    } cases[] = {{true, 0.4f, true, 0.4f}, {true, 7, true, 1}, {false, 0.4f, false, 0}};
    for (const auto& c : cases)
    {
        terrain.SetUseDefaultSmoothness(c.use);
        terrain.SetDefaultSmoothness(c.value);
        Kavri::Material& first = *terrain.GetSplatMaterials()->GetSplatMaterial(0);
        EXPECT_EQ(first.IsKeywordEnabled("_TERRAIN_OVERRIDE_SMOOTHNESS"), c.keyword) << c.value;
        EXPECT_EQ(first.GetFloat(Tintral::FastPropertyName("_Smoothness")), c.smoothness) << c.value;
    }
}

TEST_F(SplatTest, ABaseMapDestroyedElsewhereReadsAsMissingAndIsMadeAgain)
{
    splats().RecalculateBasemap();
    Texture2D* first = splats().GetBasemap();
    ASSERT_NE(first, nullptr);
    // A scene's clean-up destroys every object, the asset's own textures among them.
    DestroySingleObject(first);
    DestroySingleObject(splats().GetSpecularMetallicBasemap());
    EXPECT_EQ(splats().GetBasemap(), nullptr);
    splats().RecalculateBasemap();
    ASSERT_NE(splats().GetBasemap(), nullptr);
    EXPECT_EQ(BaseMapTexel(splats(), 0, 0).a, 255);
    splats().Cleanup();
    EXPECT_EQ(splats().GetBasemap(), nullptr);
}

// A loaded asset's base maps: the loading thread builds them when every texture they need is
// there and nothing is registered yet; the asset's awakening on the main thread takes that build
// over unless what it was built from changed meanwhile, and builds them itself otherwise. Each
// case paints layer 0 red, may change the asset before the thread or between the thread and the
// awakening, and then turns layer 0 green: the base map stays red only when the thread's build
// was kept (it read the red texels), and is green when the awakening built it.
TEST_F(SplatTest, BaseMapsAreBuiltOnTheLoadingThreadAndTakenOverWhenTheAssetAwakes)
{
    const ColorRGBA32 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    const struct
    {
        const char* what;
        bool registeredBaseMaps;               // base maps of the asset exist before the thread runs
        void (*beforeThread)(SplatDatabase&);  // null: nothing
        void (*beforeAwakening)(TerrainData&); // null: nothing
        bool keptThreadBuild;
        const char* log;
    } cases[] = {
        {"a fresh load", false, nullptr, nullptr, true, ""},
        {"base maps already registered (a reload)", true, nullptr, nullptr, false, ""},
        {"a missing layer texture", false,
         [](SplatDatabase& database) { database.GetSplatPrototypes()[1].texture = PPtr<Texture2D>(); }, nullptr, false,
         "Terrain splat 1 is null.\n\n"},
        {"a missing alphamap texture", false,
         [](SplatDatabase& database) { DestroySingleObject(database.GetAlphaTexture(0)); }, nullptr, false, ""},
        {"no layers (white)", false, [](SplatDatabase& database) { database.SetSplatPrototypes({}); }, nullptr, true,
         ""},
        {"a terrain size changed by the checks", false, nullptr,
         [](TerrainData& data) { data.GetHeightmap().SetSize(Vector3f(32, 10, 32)); }, false, ""},
    };
    for (const auto& c : cases)
    {
        splats().SetAlphamapResolution(16);
        splats().SetBaseMapResolution(16);
        splats().SetSplatPrototypes(Layers({red, blue}));
        Texture2D& firstLayer = *m_Textures[m_Textures.size() - 2];
        if (c.beforeThread != nullptr)
            c.beforeThread(splats());
        if (!c.registeredBaseMaps)
            splats().Cleanup();
        const bool layerZeroRemains = splats().GetDepth() > 0;
        std::thread loading([this] { m_Data->AwakeFromLoadThreaded(); });
        loading.join();
        if (!c.registeredBaseMaps)
            EXPECT_EQ(splats().GetBasemap(), nullptr) << c.what << ": registered before the awakening";
        if (c.beforeAwakening != nullptr)
            c.beforeAwakening(*m_Data);
        std::vector<ColorRGBA32> pixels(4 * 4, green);
        firstLayer.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        firstLayer.UpdateImageData();
        LogCapture log;
        m_Data->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(log.GetText(), c.log) << c.what;

        Texture2D* baseMap = splats().GetBasemap();
        Texture2D* specularMap = splats().GetSpecularMetallicBasemap();
        ASSERT_NE(baseMap, nullptr) << c.what;
        ASSERT_NE(specularMap, nullptr) << c.what;
        for (Texture2D* map : {baseMap, specularMap})
        {
            EXPECT_NE(map->GetInstanceID(), 0) << c.what;
            EXPECT_EQ(map->GetHideFlags(), 61) << c.what;
            EXPECT_EQ(map->GetWrapMode(), TextureSettings::kWrapClamp) << c.what;
        }
        const ColorRGBA32 texel = BaseMapTexel(splats(), 2, 2);
        if (!layerZeroRemains)
            EXPECT_EQ(texel, ColorRGBA32(255, 255, 255, 255)) << c.what;
        else if (c.keptThreadBuild)
            EXPECT_EQ(texel, ColorRGBA32(254, 0, 0, 254)) << c.what << ": the thread's build was not kept";
        else
            EXPECT_EQ(texel, ColorRGBA32(0, 254, 0, 254)) << c.what << ": the awakening did not build the base map";
        splats().SetSplatPrototypes({});
    }
}

// Base maps the loading thread built for an asset that goes before it awakes (a load given up)
// are freed with it: nothing else knows them (the leak checker sees any left).
TEST_F(SplatTest, BaseMapsOfAnAssetThatNeverAwakesGoWithIt)
{
    Scoped<TerrainData> data;
    data->GetHeightmap().SetResolution(33);
    data->GetSplatDatabase().SetAlphamapResolution(16);
    data->GetSplatDatabase().SetBaseMapResolution(16);
    data->GetSplatDatabase().SetSplatPrototypes(Layers({ColorRGBA32(10, 20, 30, 255)}));
    data->GetSplatDatabase().Cleanup();
    std::thread loading([&data] { data->AwakeFromLoadThreaded(); });
    loading.join();
    EXPECT_EQ(data->GetSplatDatabase().GetBasemap(), nullptr);
    data->GetSplatDatabase().SetSplatPrototypes({});
}

// Layer values scripts or stored data may spoil: those that are not finite take their defaults
// with one warning naming the layer and field; huge finite tilings and offsets are kept. Each
// builds the base maps (the sanitizer build stops at a conversion of NaN or of a value beyond
// the integers).
TEST_F(SplatTest, LayerValuesThatAreNoNumbersTakeTheirDefaults)
{
    const struct
    {
        const char* what;
        void (*spoil)(SplatPrototype&);
        const char* warning; // null: none
    } cases[] = {
        {"NaN metallic", [](SplatPrototype& l) { l.specularMetallic.w = std::nanf(""); },
         "splat layer 0's specularMetallic is not finite; the default is used."},
        {"infinite specular", [](SplatPrototype& l) { l.specularMetallic.x = INFINITY; },
         "splat layer 0's specularMetallic is not finite; the default is used."},
        {"NaN offset", [](SplatPrototype& l) { l.tileOffset.x = std::nanf(""); },
         "splat layer 0's tileOffset is not finite; the default is used."},
        {"infinite tile size", [](SplatPrototype& l) { l.tileSize.y = -INFINITY; },
         "splat layer 0's tileSize is not finite; the default is used."},
        {"huge offsets", [](SplatPrototype& l) { l.tileOffset = Vector2f(3e38f, -3e38f); }, nullptr},
        {"tiny tiles", [](SplatPrototype& l) { l.tileSize = Vector2f(1e-30f, 1e-30f); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<SplatPrototype> layers = Layers({ColorRGBA32(10, 20, 30, 255)});
        c.spoil(layers[0]);
        KavriTestSupport::LogCapture log;
        splats().SetSplatPrototypes(layers);
        if (c.warning != nullptr)
            EXPECT_EQ(1, log.Count(c.warning)) << log.Text();
        else
            EXPECT_EQ(0, log.Count("is not finite")) << log.Text();
        const SplatPrototype& kept = splats().GetSplatPrototypes()[0];
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isfinite(kept.specularMetallic[i]));
        EXPECT_NE(splats().GetBasemap(), nullptr);
        EXPECT_NE(splats().GetSpecularMetallicBasemap(), nullptr);
    }
}
