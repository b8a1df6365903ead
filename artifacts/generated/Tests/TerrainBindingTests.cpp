// Terrains as scripts build and query them, through the terrain bindings on the real runtime:
// heights written and read back, sampled and interpolated; rectangles outside the heightmap
// refused; alphamaps, the collider's asset and the material settings; detail and splat
// prototypes, waving grass and the detail collection switch.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunTerrainTest(const std::string& method)
{
    return RunManaged(("KavriBindingTests.TerrainTests::" + method).c_str());
}
} // namespace

TEST(TerrainBindings, ScriptsSetHeightsAndReadThemBack)
{
    // 33 x 33 samples over 64 x 10 x 32: the ramp's column 4 + 2 is 6 / 32; sample 16 stands at
    // half the range (5); a quarter along x, 2.5 units up; the terrain at x 10 and y 1 samples
    // x 58 (three quarters) at 7.5 above its position.
    EXPECT_EQ("33 33 (64000 10000 32000) 2x3 6 5000 2500 7500 True", RunTerrainTest("HeightsRoundTrip"));
    EXPECT_EQ("50", RunTerrainTest("HeightsAtTheEdge"));
}

TEST(TerrainBindings, RectanglesOutsideTheHeightmapRaiseInsteadOfClamping)
{
    for (const char* method :
         {"HeightsBeforeTheGrid", "HeightsPastTheGrid", "HeightsWrittenPastTheGrid", "HeightsOfANegativeSize"})
        EXPECT_EQ("System.ArgumentException: Trying to access out-of-bounds terrain height information.",
                  RunTerrainTest(method))
            << method;
    EXPECT_EQ("System.NullReferenceException: ", RunTerrainTest("HeightsOfADestroyedAsset"));
}

// Detail rectangles past the grid's far edges raise as the height and alphamap rectangles do,
// reading and painting nothing; inside it they read and clear the painted counts.
TEST(TerrainBindings, DetailRectanglesOutsideTheGridRaise)
{
    const std::string outside = "Trying to access out-of-bounds detail layer information: ";
    EXPECT_EQ("16|" + outside + "2 x 2 samples at (64, 0) of a 64 x 64 grid.|" + outside +
                  "2 x 2 samples at (0, 64) of a 64 x 64 grid.|" + outside +
                  "2 x 1 samples at (63, 63) of a 64 x 64 grid.|" + outside +
                  "8 x 8 samples at (100000, 100000) of a 64 x 64 grid.|" + outside +
                  "2 x 2 samples at (-1, 0) of a 64 x 64 grid.|0|4080",
              RunTerrainTest("DetailLayerRectangles"));
}

TEST(TerrainBindings, HugeResolutionsAreLoweredToTheLargestGrid)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("4097 4096", RunTerrainTest("HugeResolutions"));
    EXPECT_TRUE(log.Contains("heightmapResolution of 2147483647 is more than the 4097 a script may ask for; 4097 is "
                             "used."))
        << log.Text();
    EXPECT_TRUE(log.Contains("The detail resolution 2147483647 is more than the 4096 a terrain holds; 4096 is used."))
        << log.Text();
}

TEST(TerrainBindings, AlphamapsColliderAndMaterialSettings)
{
    EXPECT_EQ("0 1x0x0 512", RunTerrainTest("AlphamapsOfNoWidth"));
    EXPECT_EQ("System.ArgumentException: Invalid argument for GetAlphaMaps",
              RunTerrainTest("AlphamapsOfANegativeWidth"));
    EXPECT_EQ("True True", RunTerrainTest("ColliderAsset"));
    EXPECT_EQ("64 16 2x3 0 0", RunTerrainTest("DetailGrid"));
    EXPECT_EQ("1 1 128 250 -1 400 1", RunTerrainTest("MaterialSettings"));
}

TEST(TerrainBindings, DetailAndSplatPrototypesCrossFieldByField)
{
    // Two detail layers (the first a billboard grass of the script's texture), waving grass, and
    // counts painted on layer 1 (300 stored as 255).
    EXPECT_EQ("2 True True 0.5 3 0.25 1 GrassBillboard Grass 0.75 0.25 7 255 1",
              RunTerrainTest("DetailPrototypesRoundTrip"));
    EXPECT_EQ("System.NullReferenceException: Element 1 is null 1 0",
              RunTerrainTest("DetailPrototypesWithANullElement"));
    // Five layers: two alphamap textures of four layers each.
    EXPECT_EQ("5 5 2 True True 8 0.5 15", RunTerrainTest("SplatPrototypesRoundTrip"));
    // 16 x 2^L + 1 for the request's patches, unclamped; the largest request saturates.
    EXPECT_EQ("33 65 513 65537 2147483647 True False", RunTerrainTest("AdjustedSizesAndCollection"));
}

TEST(TerrainBindings, TerrainGameObjectsMadeFromCodeStandOnTheirAsset)
{
    // The game's modules: the terrain manager makes the object, the terrain physics its collider.
    SetupModule(PlayerModule::Terrain);
    SetupModule(PlayerModule::TerrainPhysics);
    EXPECT_EQ("Terrain True True", RunTerrainTest("CreatedTerrainGameObject"));
    EXPECT_EQ("0", RunTerrainTest("ClosestReflectionProbesOfATerrain"));
    CleanupModule(PlayerModule::TerrainPhysics);
    CleanupModule(PlayerModule::Terrain);
}
