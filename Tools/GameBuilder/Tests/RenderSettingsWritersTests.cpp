// A scene's render settings and projector components written by the game builder: read back by
// the persistent manager into the engine's own classes with the given values, in the layouts the
// engine's classes describe, and the faults of a description, each naming file, scene, object,
// component and field.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
// The game has two materials of its own, one for the sky and one for the projector. The sky is
// asked for as "materials/sky" while its path is "Materials/Sky", which makes the lookup depend on
// ignoring letter case. Trilight ambient comes with three different colours and the fog with
// different start, end and density values, so a mix-up between them shows in the read-back.
const char* const kFoggyGame = R"({"companyName": "Studio", "productName": "Foggy",
    "materials": [{"path": "Materials/Sky", "shader": "Kavri/Skybox 6 Sided", "colors": {"_Tint": [0.4, 0.5, 0.6, 1]}},
                  {"path": "Materials/Slide", "shader": "Kavri/Unlit Color"}],
    "scenes": [{"name": "Main",
    "renderSettings": {"skybox": "materials/sky", "ambientMode": "trilight", "ambientSkyColor": [0.5, 0.6, 0.7, 1],
                       "ambientEquatorColor": [0.1, 0.2, 0.3, 1], "ambientGroundColor": [0.05, 0.04, 0.03, 1],
                       "ambientIntensity": 1.5, "fog": true, "fogMode": "linear", "fogColor": [0.25, 0.5, 0.75, 1],
                       "fogDensity": 0.2, "fogStart": 10, "fogEnd": 90},
    "objects": [{"name": "Slide", "layer": 3,
                 "components": [{"type": "Projector", "near": 0.5, "far": 40, "fieldOfView": 30, "aspectRatio": 2,
                                 "orthographic": true, "orthographicSize": 4, "ignoreLayers": 6,
                                 "material": "Materials/Slide"}]}]}]})";

// Writes the foggy game before each test that uses it, so the tests only load and compare and none
// depends on another having run.
class RenderSettingsWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        // This override replaces the inherited set-up, so the base version has to be called by
        // hand, and it comes before the inherited WriteGame.
        WrittenResourcesTest::SetUp();
        WriteGame(kFoggyGame);
    }
};
} // namespace

// Loads the scene's settings by class and compares them field by field. The null check is fatal
// because every later line goes through the pointer.
TEST_F(RenderSettingsWritersTest, RenderSettingsComeBackWithTheirValues)
{
    auto* settings = dynamic_pptr_cast<RenderSettings>(LoadFirst(ClassID(RenderSettings)));
    ASSERT_NE(nullptr, settings);
    // The word "trilight" must map to this enumerator, while the three colours below are stored as
    // separate fields.
    EXPECT_EQ(RenderSettings::kAmbientTrilight, settings->GetAmbientMode());
    EXPECT_EQ(ColorRGBAf(0.5f, 0.6f, 0.7f, 1), settings->GetAmbientSkyColor());
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 1), settings->GetAmbientEquatorColor());
    EXPECT_EQ(ColorRGBAf(0.05f, 0.04f, 0.03f, 1), settings->GetAmbientGroundColor());
    EXPECT_EQ(1.5f, settings->GetAmbientIntensity());
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(RenderSettings::kFogLinear, settings->GetFogMode());
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), settings->GetFogColor());
    // 0.2 has no exact binary form. The comparison is exact, so the number read from the text must
    // end up as the same float as the literal 0.2f.
    EXPECT_EQ(0.2f, settings->GetFogDensity());
    EXPECT_EQ(10.0f, settings->GetLinearFogStart());
    EXPECT_EQ(90.0f, settings->GetLinearFogEnd());
    // The sky material, named without regard to letter case, is the game's own.
    Kavri::Material* sky = settings->GetSkyboxMaterial();
    // A null here would mean that the name was not resolved to a material. The name compared next
    // is "Sky", the last part of the path "Materials/Sky", not the whole path.
    ASSERT_NE(nullptr, sky);
    EXPECT_STREQ("Sky", sky->GetName());
}

// Besides the values, this checks the link between component and object in both directions: the
// projector knows its object, and asking that object for a projector gives back the same pointer.
TEST_F(RenderSettingsWritersTest, TheProjectorComesBackOnItsGameObject)
{
    auto* projector = dynamic_pptr_cast<Projector>(LoadFirst(ClassID(Projector)));
    ASSERT_NE(nullptr, projector);
    EXPECT_STREQ("Slide", projector->GetGameObject().GetName());
    EXPECT_EQ(projector, projector->GetGameObject().QueryComponent<Projector>());
    EXPECT_EQ(0.5f, projector->GetNearClipPlane());
    EXPECT_EQ(40.0f, projector->GetFarClipPlane());
    EXPECT_EQ(30.0f, projector->GetFieldOfView());
    EXPECT_EQ(2.0f, projector->GetAspectRatio());
    EXPECT_TRUE(projector->GetOrthographic());
    EXPECT_EQ(4.0f, projector->GetOrthographicSize());
    // The number 6 must come through as given. It is not taken as a layer index and turned into a
    // mask, which would give 1 << 6, or 64.
    EXPECT_EQ(6u, projector->GetIgnoreLayers());
    // The projector's material is a reference to another object, so it is followed and checked for
    // null before its name is read.
    Kavri::Material* slide = projector->GetMaterial();
    ASSERT_NE(nullptr, slide);
    EXPECT_STREQ("Slide", slide->GetName());
}

// Compares layouts only; the values of both classes are covered by the two tests above.
TEST_F(RenderSettingsWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // The returned projector is not needed here, so the result of the load is dropped.
    LoadFirst(ClassID(Projector));
    ExpectEngineLayouts("mainData", {ClassID(RenderSettings), ClassID(Projector)});
}

// Runs the reader alone on one broken scene after another. No game is written, so the fixture is
// not used.
TEST(RenderSettingsDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // A row holds the rest of a scene after its name, so the rows about render settings bring
    // their own empty object list. A wrong word for a choice, such as 'lineer', is quoted back
    // with a suggestion, while a value that is not text, such as 3, only gets the list of choices.
    // For the ranges, fog from 50 to 20 fails because the end would have to be at least 50.01, and
    // a projector from 5 to 1 fails because its far value would have to be at least 5.01.
    const struct
    {
        const char* what;
        // This has to be a std::string: it is added directly to a string literal below, and two
        // character pointers cannot be added.
        std::string scene;
        const char* message;
    } cases[] = {
        {"fog mode", R"("renderSettings": {"fogMode": "lineer"}, "objects": [])",
         "game.json: scene 'Main', renderSettings: field 'fogMode' is 'lineer', which is not one of 'linear', "
         "'exponential', 'exponentialSquared' (did you mean 'linear'?)"},
        {"ambient mode", R"("renderSettings": {"ambientMode": 3}, "objects": [])",
         "scene 'Main', renderSettings: field 'ambientMode' must be one of 'skybox', 'trilight', 'flat'"},
        {"fog density", R"("renderSettings": {"fogDensity": 2}, "objects": [])",
         "renderSettings: field 'fogDensity' must be a number from 0 to 1"},
        {"fog range", R"("renderSettings": {"fogStart": 50, "fogEnd": 20}, "objects": [])",
         "renderSettings: field 'fogEnd' must be at least 0.01 beyond 'fogStart'"},
        {"unknown skybox", R"("renderSettings": {"skybox": "Default-Difuse"}, "objects": [])",
         "game.json: scene 'Main', renderSettings: field 'skybox' names 'Default-Difuse', which is neither a built-in "
         "material nor the path of one of the game's materials (did you mean 'Default-Diffuse'?)"},
        {"skybox not a name", R"("renderSettings": {"skybox": 3}, "objects": [])",
         "renderSettings: field 'skybox' must be a material's name or null"},
        {"unknown key", R"("renderSettings": {"fogColour": [1, 1, 1, 1]}, "objects": [])",
         "renderSettings: unknown field 'fogColour' (did you mean 'fogColor'?)"},
        {"projector far",
         R"("objects": [{"name": "Slide", "components": [{"type": "Projector", "near": 5, "far": 1}]}])",
         "game.json: scene 'Main', object 'Slide', component Projector: field 'far' must be at least 0.01 beyond "
         "'near'"},
        {"projector key", R"("objects": [{"name": "Slide", "components": [{"type": "Projector", "fov": 30}]}])",
         "object 'Slide', component Projector: unknown field 'fov'"},
        {"projector material",
         R"("objects": [{"name": "Slide", "components": [{"type": "Projector", "material": "Default-Difuse"}]}])",
         "game.json: scene 'Main', object 'Slide', component Projector: field 'material' names 'Default-Difuse', which "
         "is neither a built-in material nor the path of one of the game's materials (did you mean "
         "'Default-Diffuse'?)"},
        {"projector material not a name",
         R"("objects": [{"name": "Slide", "components": [{"type": "Projector", "material": 7}]}])",
         "component Projector: field 'material' must be a material's name or null"},
        {"component type", R"("objects": [{"name": "Slide", "components": [{"type": "Projecter"}]}])",
         "object 'Slide': component type 'Projecter' is not one the builder writes (did you mean 'Projector'?)"},
    };
    for (const auto& c : cases)
    {
        // The tail closes the scene, the scene array and the game; the row has already closed
        // whatever it opened.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Foggy", "scenes": [{"name": "Main", )" + c.scene + "}]}";
        // Both are made anew for each row, so no text from an earlier fault can be found in a
        // later one.
        GameDescription game;
        std::string error;
        // Non-fatal checks let the remaining rows run after a failure, and the row's label tells
        // which one failed.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
