// Line renderers, trail renderers and level-of-detail groups written by the game builder: read
// back by the persistent manager into the engine's own classes (points, widths, colours and
// space; time, widths, colours, distance and autodestruct; levels pointing at the renderers of
// other objects), the layouts the engine's classes describe, and the faults of a description,
// each naming file, scene, object, component and field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// The LOD group stands on the first object and names objects that come later in the list, so names
// can be resolved only once the whole scene is known. "Comet" is no child of "Tree", which shows
// that a level may name an object anywhere in the scene. The heights fall from 0.6 to 0.1 to 0.01,
// as a rising one would be refused.
const char* const kRibbonGame = R"({"companyName": "Studio", "productName": "Ribbons",
  "billboards": [{"path": "Trees/Far", "imageTexCoords": [[0, 0, 1, 1]], "vertices": [[0, 0], [1, 0], [0.5, 1]],
     "indices": [0, 1, 2], "material": "Default-Diffuse"}],
  "scenes": [{"name": "Main", "objects": [
    {"name": "Tree", "components": [{"type": "LODGroup", "localReferencePoint": [0, 1, 0], "size": 4,
       "lods": [{"screenRelativeHeight": 0.6, "renderers": ["Tree High"]},
                {"screenRelativeHeight": 0.1, "fadeMode": "crossFade", "fadeTransitionWidth": 0.25,
                 "renderers": ["Tree Low", "Comet"]},
                {"screenRelativeHeight": 0.01, "renderers": ["Tree Far"]}]}]},
    {"name": "Tree Far", "parent": "Tree", "components": [{"type": "BillboardRenderer", "billboard": "Trees/Far"}]},
    {"name": "Tree High", "parent": "Tree", "components": [{"type": "MeshFilter", "mesh": "Cube"},
       {"type": "MeshRenderer", "materials": ["Default-Diffuse"]}]},
    {"name": "Tree Low", "parent": "Tree", "components": [{"type": "LineRenderer",
       "positions": [[0, 0, 0], [1, 2, 3], [4, 5, 6]], "startWidth": 0.5, "endWidth": 2,
       "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0.5], "useWorldSpace": false,
       "materials": ["Default-Diffuse"]}]},
    {"name": "Comet", "components": [{"type": "TrailRenderer", "time": 2, "startWidth": 0.25, "endWidth": 0,
       "colors": [[1, 1, 1, 1], [1, 1, 0, 1], [1, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 0]],
       "minVertexDistance": 0.5, "autodestruct": true, "castShadows": "off"}]}]}]})";

class LineTrailAndLODWritersTest : public WrittenResourcesTest
{
protected:
    // Runs before each test, so every test reads a data folder written for it alone.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kRibbonGame);
    }
};
} // namespace

TEST_F(LineTrailAndLODWritersTest, TheLineComesBackWithItsPointsWidthsColoursAndSpace)
{
    // The description has a single line renderer, so the first one found must be the one on "Tree
    // Low".
    auto* line = dynamic_pptr_cast<LineRenderer>(LoadFirst(ClassID(LineRenderer)));
    ASSERT_NE(nullptr, line);
    EXPECT_STREQ("Tree Low", line->GetGameObject().GetName());
    // Fatal on a wrong count, because the third point is read next.
    ASSERT_EQ(3, line->GetVertexCount());
    EXPECT_EQ(Vector3f(4, 5, 6), line->GetPositions()[2]);
    EXPECT_FALSE(line->GetUseWorldSpace());
    EXPECT_EQ(0.5f, line->GetParameters().startWidth);
    EXPECT_EQ(2.0f, line->GetParameters().endWidth);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), line->GetParameters().startColor);
    // Colours given as 0 to 1 are stored in bytes and rounded: alpha 0.5 x 255 = 127.5 becomes
    // 128, where cutting off the fraction would give 127.
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 128), line->GetParameters().endColor);
    EXPECT_EQ(1, line->GetMaterialCount());
    EXPECT_TRUE(line->GetVisible()) << "more than one point";
}

TEST_F(LineTrailAndLODWritersTest, TheTrailComesBackWithItsTimeWidthsColoursAndDistance)
{
    auto* trail = dynamic_pptr_cast<TrailRenderer>(LoadFirst(ClassID(TrailRenderer)));
    ASSERT_NE(nullptr, trail);
    EXPECT_STREQ("Comet", trail->GetGameObject().GetName());
    EXPECT_EQ(2.0f, trail->GetTime());
    EXPECT_EQ(0.25f, trail->GetStartWidth());
    EXPECT_EQ(0.0f, trail->GetEndWidth());
    EXPECT_EQ(0.5f, trail->GetMinVertexDistance());
    EXPECT_TRUE(trail->GetAutodestruct());
    // Entries 1 and 4 are checked because they differ from their neighbours: yellow between white
    // and red, and a last colour that differs from the fourth in alpha alone. A shifted or
    // shortened list would show up here.
    EXPECT_EQ(ColorRGBA32(255, 255, 0, 255), trail->GetColors()[1]);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), trail->GetColors()[4]);
    // "castShadows": "off" is stored as 0.
    EXPECT_EQ(0, trail->GetShadowCastingMode());
    // The trail names no materials, and the list stays empty instead of receiving a default
    // material.
    EXPECT_EQ(0, trail->GetMaterialCount());
}

// Follows each level from the object names in the description to the renderer component found on
// that object, of whichever renderer class it is: mesh, line, trail or billboard.
TEST_F(LineTrailAndLODWritersTest, TheGroupsLevelsPointAtTheRenderersOfTheNamedObjects)
{
    auto* group = dynamic_pptr_cast<LODGroup>(LoadFirst(ClassID(LODGroup)));
    ASSERT_NE(nullptr, group);
    EXPECT_STREQ("Tree", group->GetGameObject().GetName());
    EXPECT_EQ(Vector3f(0, 1, 0), group->GetLocalReferencePoint());
    EXPECT_EQ(4.0f, group->GetSize());
    ASSERT_EQ(3, group->GetLODCount());
    const LOD& high = group->GetLODs()[0];
    const LOD& low = group->GetLODs()[1];
    // 0.6 has no exact binary form, so it is compared with a tolerance.
    EXPECT_FLOAT_EQ(0.6f, high.screenRelativeHeight);
    // The first level gives no fadeMode and gets 0, for "none". "crossFade" is stored as 2, its
    // place counted from 0 in the list none, percentage, crossFade.
    EXPECT_EQ(0, high.fadeMode);
    EXPECT_EQ(2, low.fadeMode);
    EXPECT_FLOAT_EQ(0.25f, low.fadeTransitionWidth);
    // The sizes are checked fatally before the entries are indexed; the second level names two
    // objects and must hold two renderers.
    ASSERT_EQ(1u, high.renderers.size());
    ASSERT_EQ(2u, low.renderers.size());
    // "Tree High" also has a mesh filter, so the class check below proves that the level points at
    // the object's renderer and not at another of its components.
    Renderer* highRenderer = high.renderers[0].renderer;
    ASSERT_NE(nullptr, highRenderer);
    EXPECT_EQ(ClassID(MeshRenderer), highRenderer->GetClassID());
    EXPECT_STREQ("Tree High", highRenderer->GetGameObject().GetName());
    // Renderers keep the order of the names in the level: the line of "Tree Low" first, then the
    // trail of "Comet".
    Renderer* lowLine = low.renderers[0].renderer;
    Renderer* lowTrail = low.renderers[1].renderer;
    ASSERT_NE(nullptr, lowLine);
    ASSERT_NE(nullptr, lowTrail);
    EXPECT_EQ(ClassID(LineRenderer), lowLine->GetClassID());
    EXPECT_EQ(ClassID(TrailRenderer), lowTrail->GetClassID());
    // A tree's last level is commonly its billboard.
    const LOD& far = group->GetLODs()[2];
    ASSERT_EQ(1u, far.renderers.size());
    Renderer* farRenderer = far.renderers[0].renderer;
    ASSERT_NE(nullptr, farRenderer);
    EXPECT_EQ(ClassID(BillboardRenderer), farRenderer->GetClassID());
}

TEST_F(LineTrailAndLODWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    ASSERT_NE(nullptr, LoadFirst(ClassID(LODGroup)));
    // Covers the three classes that this file is about; the billboard renderer of the last level
    // is not compared here.
    ExpectEngineLayouts("mainData", {ClassID(LineRenderer), ClassID(TrailRenderer), ClassID(LODGroup)});
}

// Reads descriptions without writing any. The limits are seen from both sides: a width of -1 is
// refused here while the game above has an endWidth of 0, and a height of 0.5 after 0.2 is refused
// while falling heights pass.
TEST(LineTrailAndLODDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    const struct
    {
        const char* what;
        // The complete component array of the one object, "Thing".
        const char* components;
        // An empty message marks a description that must be accepted. In that row the group names
        // its own object, and the mesh renderer comes after the group in the array, so the reader
        // has to look at all components of the object and not just at those already read.
        const char* message;
    } cases[] = {
        {"point of two numbers", R"([{"type": "LineRenderer", "positions": [[0, 0, 0], [1, 2]]}])",
         "game.json: scene 'Main', object 'Thing', component LineRenderer: field 'positions' entry #2 must be an "
         "array of 3 numbers"},
        {"negative width", R"([{"type": "LineRenderer", "startWidth": -1}])",
         "component LineRenderer: field 'startWidth' must be a number from 0"},
        {"colour above one", R"([{"type": "LineRenderer", "endColor": [1, 2, 0, 1]}])",
         "component LineRenderer: field 'endColor' must be four numbers from 0 to 1"},
        {"line material", R"([{"type": "LineRenderer", "materials": ["Default-Difuse"]}])",
         "component LineRenderer: field 'materials' entry #1 names 'Default-Difuse'"},
        {"line key", R"([{"type": "LineRenderer", "useWorldspace": true}])",
         "component LineRenderer: unknown field 'useWorldspace' (did you mean 'useWorldSpace'?)"},
        {"trail colour out of range", R"([{"type": "TrailRenderer", "colors": [[1, 1, 1, 1], [1, 1, 1, 1],
                                           [1, 1, 1, 1], [1, -1, 1, 1], [1, 1, 1, 1]]}])",
         "component TrailRenderer: field 'colors' entry #4 must be four numbers from 0 to 1"},
        {"four trail colours", R"([{"type": "TrailRenderer", "colors": [[1, 1, 1, 1]]}])",
         "component TrailRenderer: field 'colors' must be an array of five colours"},
        {"trail time", R"([{"type": "TrailRenderer", "time": "long"}])",
         "component TrailRenderer: field 'time' must be a number"},
        {"two trails", R"([{"type": "TrailRenderer"}, {"type": "TrailRenderer"}])",
         "object 'Thing', component TrailRenderer: a game object has at most one TrailRenderer"},
        {"fade mode", R"([{"type": "LODGroup", "lods": [{"fadeMode": "crossfade"}]}])",
         "component LODGroup, level #1: field 'fadeMode' is 'crossfade', not one of 'none', 'percentage', "
         "'crossFade' (did you mean 'crossFade'?)"},
        {"rising heights", R"([{"type": "LODGroup", "lods": [{"screenRelativeHeight": 0.2},
                                {"screenRelativeHeight": 0.5}]}])",
         "component LODGroup, level #2: field 'screenRelativeHeight' must not be above the previous level's"},
        {"the group's own renderer (no fault)", R"([{"type": "LODGroup", "lods": [{"renderers": ["Thing"]}]},
                                 {"type": "MeshRenderer"}])",
         ""},
        {"object without renderer", R"([{"type": "LODGroup", "lods": [{"renderers": ["Thin"]}]}])",
         "game.json: scene 'Main', object 'Thing', component LODGroup, level #1: field 'renderers' entry #1 names "
         "'Thin', which is no game object of the scene with a renderer"},
        {"level key", R"([{"type": "LODGroup", "lods": [{"screenRelativHeight": 0.5}]}])",
         "component LODGroup, level #1: unknown field 'screenRelativHeight' (did you mean 'screenRelativeHeight'?)"},
    };
    for (const auto& c : cases)
    {
        // The first literal is wrapped in std::string because two character pointers cannot be
        // added; everything after it is then appended from left to right.
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Ribbons", "scenes": [{"name": "Main", )") +
            R"("objects": [{"name": "Thing", "components": )" + c.components + "}]}]}";
        // Declared inside the loop so that an error left by one row cannot satisfy the check of
        // the next.
        GameDescription game;
        std::string error;
        const bool expectFault = c.message[0] != '\0';
        // One comparison serves both kinds of row: reading must fail exactly when a fault is
        // expected. The error text is printed as well, which explains a row that was refused
        // against expectation.
        EXPECT_EQ(!expectFault, ReadGameDescription(text, "game.json", game, error)) << c.what << ": " << error;
        // Searching for an empty string succeeds in any text, so the message check would mean
        // nothing for a row without a fault.
        if (expectFault)
        {
            EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
        }
    }
}
