// Light components and light probes written by the game builder: read back by the persistent
// manager into the engine's own classes (same values, probes that interpolate with the weights
// of the given tetrahedra and beyond their hull), the layouts the engine's classes describe, and
// the faults of a description, each naming file, scene, object, component and field.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/GI/LightProbeGroup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Tools/GameBuilder/ComponentWriters.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/LightWriters.h"

namespace
{
// A scene with a spot lamp and a directional sun, and four probes at the corners of the unit
// corner tetrahedron: probe k has red constant k + 1.
GameDescription MakeLitGame()
{
    // Filled in directly as structures, so the light and the probe group do not pass through the
    // JSON reader. Only the probes are parsed from text. Fields left alone keep their defaults,
    // and the tests check some of those too.
    GameDescription game;
    game.companyName = "Studio";
    game.productName = "Lit";
    SceneDescription scene;
    scene.name = "Main";
    GameObjectDescription lamp;
    lamp.name = "Lamp";
    LightComponentDescription spot;
    // 0 is the spot light: the written component is expected to report kLightSpot.
    spot.type = 0;
    // Only green is changed. The other channels stay at their default of 1, so the light should
    // come back as (1, 0.5, 1, 1).
    spot.color[1] = 0.5f;
    spot.intensity = 2.5f;
    spot.range = 20;
    spot.spotAngle = 45;
    spot.renderMode = 1;
    // The low four bits, which means layers 0 to 3.
    spot.cullingMask = 0x0Fu;
    spot.shadows = 2;
    spot.drawHalo = true;
    spot.shadowStrength = 0.75f;
    spot.shadowBias = 0.2f;
    spot.shadowNormalBias = 1.0f;
    AddComponent(lamp, "Light", spot);
    // push_back stores a copy, so the lamp must have its component before this line. Anything
    // added to the local object afterwards would not reach the scene.
    scene.objects.push_back(lamp);
    GameObjectDescription group;
    group.name = "Probes";
    AddComponent(group, "LightProbeGroup", false); // disabled
    scene.objects.push_back(group);

    std::string error;
    // Each record has 27 numbers, nine for each colour channel, and the first is the red constant.
    // The tetrahedron lists the probe at the origin last, so for a point inside, the first three
    // weights are simply x, y and z, and the fourth is 1 - x - y - z.
    const char* probes = R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
        "coefficients": [[1, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                         [2, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                         [3, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],
                         [4, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0]],
        "tetrahedra": [[1, 2, 3, 0]]})";
    ReadLightProbes(DescriptionReading::json::parse(probes), DescriptionReading::Place("scene 'Main'"),
                    scene.lightProbes);
    // The flag is set by hand beside the probe data. Both must be in place before the scene is
    // copied into the game on the next line.
    scene.hasLightProbes = true;
    game.scenes.push_back(scene);
    return game;
}

class LightWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        std::string error;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to load from a game that was not written.
        ASSERT_TRUE(WriteGameFiles(MakeLitGame(), m_Folder.Path(), error)) << error;
    }
};
} // namespace

TEST_F(LightWritersTest, TheLightComesBackWithItsValuesOnItsGameObject)
{
    auto* light = dynamic_pptr_cast<Light>(LoadFirst(ClassID(Light)));
    ASSERT_NE(nullptr, light);
    EXPECT_STREQ("Lamp", light->GetGameObject().GetName());
    // Checks the link in both directions: the light knows its game object, and asking that object
    // for its light gives the same instance.
    EXPECT_EQ(light, light->GetGameObject().QueryComponent<Light>());
    EXPECT_TRUE(light->GetEnabled());
    EXPECT_EQ(kLightSpot, light->GetType());
    EXPECT_EQ(ColorRGBAf(1, 0.5f, 1, 1), light->GetColor());
    EXPECT_EQ(2.5f, light->GetIntensity());
    EXPECT_EQ(20.0f, light->GetRange());
    EXPECT_EQ(45.0f, light->GetSpotAngle());
    EXPECT_EQ(kLightRenderModeImportant, light->GetRenderMode());
    EXPECT_EQ(0x0Fu, light->GetCullingMask());
    EXPECT_EQ(2, light->GetShadows());
    // MakeLitGame sets no shadow resolution, so -1 is the default carried through the file. The
    // lightmapping mode below is likewise a default.
    EXPECT_EQ(-1, light->GetShadowSettings().m_Resolution);
    EXPECT_EQ(0.75f, light->GetShadowStrength());
    EXPECT_EQ(0.2f, light->GetShadowBias());
    EXPECT_EQ(1.0f, light->GetShadowNormalBias());
    EXPECT_EQ(kLightmappingRealtimeOnly, light->GetLightmappingMode());
    EXPECT_TRUE(light->GetDrawHalo());
}

TEST_F(LightWritersTest, TheProbeGroupComesBackAsTheLibrarysComponentWithItsEnabledFlag)
{
    auto* group = dynamic_pptr_cast<LightProbeGroup>(LoadFirst(ClassID(LightProbeGroup)));
    ASSERT_NE(nullptr, group);
    EXPECT_STREQ("Probes", group->GetGameObject().GetName());
    EXPECT_FALSE(group->GetEnabled());
    EXPECT_FALSE(group->IsInGroupList()) << "a disabled group stays out of the list";
}

TEST_F(LightWritersTest, TheProbesInterpolateInsideAndBeyondTheirHull)
{
    auto* probes = dynamic_pptr_cast<LightProbes>(LoadFirst(ClassID(LightProbes)));
    ASSERT_NE(nullptr, probes);
    // The probes have no name of their own in the description; they take the scene's.
    EXPECT_STREQ("Main", probes->GetName());
    EXPECT_EQ(4, probes->GetProbeCount());
    // One tetrahedron has four faces, all of them on the hull here, so there are 1 + 4 = 5 cells.
    EXPECT_EQ(5, probes->GetCellCount()) << "one inner cell and one outer cell per hull face";
    EXPECT_EQ("", probes->GetData().Validate());

    // Passed by reference, so the call replaces it with the cell it found. Starting from -1, which
    // is no cell index, the check for 0 cannot pass on a value left unchanged.
    int cell = -1;
    Vector4f weights;
    float t = 0;
    SphericalHarmonicsL2 result;
    // Corners 1, 2, 3, 0 of the cell: the weights are x, y, z and the rest.
    probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.2f, 0.3f), 1.0f, cell, weights, t, result);
    EXPECT_EQ(0, cell);
    EXPECT_NEAR(0.1f, weights.x, 1e-5f);
    EXPECT_NEAR(0.2f, weights.y, 1e-5f);
    EXPECT_NEAR(0.3f, weights.z, 1e-5f);
    // The red constants 2, 3, 4 and 1 follow the cell's corner order 1, 2, 3, 0. The last weight
    // is 1 - 0.1 - 0.2 - 0.3 = 0.4, and the sum is 0.2 + 0.6 + 1.2 + 0.4 = 2.4.
    EXPECT_NEAR(0.1f * 2 + 0.2f * 3 + 0.3f * 4 + 0.4f * 1, result.GetCoefficient(0, 0), 1e-5f);

    // Beyond the slanted face, along its normal from its centre: the outer cell over that face,
    // equal weights for its three probes.
    const struct
    {
        Vector3f position;
        // The expected red constant, or -1 where only the cell and weights are checked. The point
        // (1, 1, 1) lies straight out from the centre of the face of probes 1, 2 and 3, so each
        // weighs one third: (2 + 3 + 4) / 3 = 3. The other two points lie beyond the faces x = 0
        // and z = 0.
        float red;
    } outside[] = {{Vector3f(1, 1, 1), 3.0f}, {Vector3f(-1, 0.25f, 0.25f), -1}, {Vector3f(0.2f, 0.2f, -3), -1}};
    for (const auto& c : outside)
    {
        // Put back to the inner cell each time, so the check for an outer cell cannot pass on the
        // previous point's result.
        cell = 0;
        probes->GetInterpolatedLightProbe(c.position, 1.0f, cell, weights, t, result);
        // Index 0 is the tetrahedron itself, so the outer cells are 1 to 4. The test does not fix
        // which face gets which number.
        ASSERT_GE(cell, 1) << "an outer cell";
        // An outer cell blends only the three probes of its face, which leaves the fourth weight
        // unused.
        EXPECT_EQ(0.0f, weights.w);
        EXPECT_NEAR(1.0f, weights.x + weights.y + weights.z, 1e-4f);
        // The small negative allowance is for rounding. A clearly negative weight would mean that
        // the point lies outside the triangle and that the wrong face was chosen.
        EXPECT_GE(std::min({weights.x, weights.y, weights.z}), -1e-4f) << "inside the moved triangle";
        if (c.red > 0)
        {
            EXPECT_NEAR(c.red, result.GetCoefficient(0, 0), 1e-4f);
        }
    }
}

TEST_F(LightWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // The returned light is not needed; the call loads from the written game before the layouts in
    // mainData are compared.
    LoadFirst(ClassID(Light));
    ExpectEngineLayouts("mainData", {ClassID(Light), ClassID(LightProbes), ClassID(LightProbeGroup)});
}

TEST(LightDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // Opens a lightProbes object with five probes and leaves it unclosed, so a case adds its own
    // tetrahedra and the closing brace. The loop must make as many records as there are positions,
    // otherwise the fault found would be the record count and not the tetrahedra.
    const std::string probesStart = R"("lightProbes": {"positions": [[0,0,0],[1,0,0],[0,1,0],[0,0,1],[1,1,1]],
        "coefficients": [)" + [] {
        std::string records;
        // A comma goes before every record but the first, as JSON allows none at the end.
        for (int i = 0; i < 5; ++i)
            records += std::string(i ? "," : "") + "[0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0]";
        return records;
    }() + "],";
    const struct
    {
        const char* what;
        // Members of the scene object without its outer braces, placed after the scene's name.
        // Probe cases therefore give an empty objects list of their own.
        std::string scene;
        // A part of the error. Tetrahedra are counted from 1 in these messages but probes from 0:
        // "#2" is the second entry, while the five probes have indices 0 to 4.
        const char* message;
    } cases[] = {
        {"intensity", R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "intensity": 9}]}])",
         "game.json: scene 'Main', object 'Lamp', component Light: field 'intensity' must be a number from 0 to 8"},
        {"light type", R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "lightType": "spto"}]}])",
         "component Light: field 'lightType' is 'spto', which is not one of 'spot', 'directional', 'point' (did "
         "you mean 'spot'?)"},
        {"two probe groups",
         R"("objects": [{"name": "P", "components": [{"type": "LightProbeGroup"}, {"type": "LightProbeGroup"}]}])",
         "component LightProbeGroup: a game object has at most one LightProbeGroup"},
        {"probe group key", R"("objects": [{"name": "P", "components": [{"type": "LightProbeGroup", "enable": 1}]}])",
         "object 'P', component LightProbeGroup: unknown field 'enable' (did you mean 'enabled'?)"},
        {"unknown key", R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "rnage": 3}]}])",
         "object 'Lamp', component Light: unknown field 'rnage' (did you mean 'range'?)"},
        {"spot angle", R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "spotAngle": 0}]}])",
         "field 'spotAngle' must be a number from 1 to 179"},
        {"shadows", R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "shadows": 1}]}])",
         "field 'shadows' must be one of 'none', 'hard', 'soft'"},
        {"cookie not a texture",
         R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "lightType": "spot", "cookie": "Art/Windw"}]}])",
         "component Light: field 'cookie' names 'Art/Windw', which is not a texture of the game (did you mean "
         "'Art/Window'?)"},
        {"point light cookie",
         R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "cookie": "Art/Window"}]}])",
         "component Light: field 'cookie' a point light takes only cube cookies"},
        {"cookie size", R"("objects": [{"name": "Lamp", "components": [{"type": "Light", "cookieSize": 0}]}])",
         "component Light: field 'cookieSize' must be a number from"},
        {"repeated probe", R"("objects": [], )" + probesStart + R"("tetrahedra": [[0, 1, 2, 3], [1, 2, 3, 3]]})",
         "scene 'Main', light probes: field 'tetrahedra' tetrahedron #2 must be four different probe indices"},
        {"coplanar tetrahedron",
         R"("objects": [], "lightProbes": {"positions": [[0,0,0],[1,0,0],[0,1,0],[1,1,0]], "coefficients": [)" +
             std::string("[0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],")
                 .append("[0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],"
                         "[0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],"
                         "[0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0]], \"tetrahedra\": [[0, 1, 2, 3]]}"),
         "field 'tetrahedra' tetrahedron #1 is flat (its four probes lie in one plane)"},
        {"index past the probes", R"("objects": [], )" + probesStart + R"("tetrahedra": [[0, 1, 2, 7]]})",
         "field 'tetrahedra' tetrahedron #1 must be four different probe indices from 0 to 4"},
        {"coefficient count", R"("objects": [], "lightProbes": {"positions": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]],
             "coefficients": [], "tetrahedra": [[0, 1, 2, 3]]})",
         "field 'coefficients' must be an array of 4 records of 27 numbers"},
        {"face shared by three",
         R"("objects": [], )" + probesStart + R"("tetrahedra": [[0, 1, 2, 3], [1, 2, 3, 4], [1, 2, 3, 0]]})",
         "shares the face of probes 1, 2, 3 with two other tetrahedra"},
    };
    for (const auto& c : cases)
    {
        // Each game has the texture "Art/Window", so the misspelt "Art/Windw" has a near match to
        // suggest, and the point light's cookie is refused for the light's type and not for a
        // missing texture. That case gives no lightType, so it also relies on point being the
        // default.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Lit", "textures": [{"file": "w.png", "path": "Art/Window"}],
                "scenes": [{"name": "Main", )" +
            c.scene + "}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}

// Calls the cookie check directly on a description built in memory, with texture sizes set by
// hand, so no image file is needed.
TEST(LightDescriptions, ASpotLightsCookieMustBeSquare)
{
    GameDescription game;
    game.textures.emplace_back();
    game.textures[0].path = "Art/Window";
    game.scenes.emplace_back().name = "Main";
    // A reference to the object stored in the scene, not a copy. Adding further objects to the
    // list could move it and leave the reference dangling.
    GameObjectDescription& lamp = game.scenes[0].objects.emplace_back();
    lamp.name = "Lamp";
    LightComponentDescription& light = AddComponent<LightComponentDescription>(lamp, "Light");
    light.type = 0;
    light.cookie = "Art/Window";
    // Set by hand because the reader, which is not used here, does not fill it in. It has to be
    // the position of the texture named by the path above, and 0 is the only one.
    light.cookieIndex = 0;
    const struct
    {
        int type, width, height;
        bool accepted;
    } cases[] = {{0, 8, 8, true}, {0, 8, 4, false}, {1, 8, 4, true}}; // directional cookies tile: any shape
    for (const auto& c : cases)
    {
        // The same game is changed in place for each case, so type, width and height must all be
        // set every time. An 8 x 4 texture is refused for type 0, the spot light, yet accepted for
        // type 1, which shows that the shape alone does not decide.
        light.type = c.type;
        game.textures[0].width = c.width;
        game.textures[0].height = c.height;
        std::string error;
        EXPECT_EQ(c.accepted, CheckLightCookies("game.json", game, error)) << c.width << " x " << c.height;
        if (!c.accepted)
        {
            // The whole message is compared, including the size. The text is fixed to 8 x 4
            // because just one case is refused; another refused size would need its own expected
            // text.
            EXPECT_EQ("game.json: scene 'Main', object 'Lamp', component Light: field 'cookie' names 'Art/Window' "
                      "(8 x 4 pixels); a spot light's cookie must be square",
                      error);
        }
    }
}
