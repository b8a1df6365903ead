// Billboard assets and billboard renderers written by the game builder: the assets read back by
// the player's own class from "resources.assets" (size, views with their rotated flags, outline,
// triangles, and the material, a game's or a built-in one), the renderer pointing at its asset
// with a billboard renderer's own defaults, the layouts the engine's classes describe, and the
// faults of a description, each naming the file, the billboard or component and the field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// Writes one small game per fixture test from a JSON description, loads the written objects back
// through the persistent manager's IDs and compares them with the values described. Assets are
// reached by path through the resource container, while renderers are found by scanning "mainData"
// for their class and game object name. The last test needs no written game: it feeds faulty
// descriptions straight to ReadGameDescription and compares the errors. The description here pairs
// two cases: Oak spells out the billboard fields with its renderer left at the defaults, while
// Bush omits size and flags but sets its renderer's fields. References differ in letter case from
// the paths they name, so lookup without regard to case is exercised too.
const char* const kGroveGame = R"({"companyName": "Studio", "productName": "Grove",
  "materials": [{"path": "Materials/Leaves", "shader": "Kavri/Unlit Color"}],
  "billboards": [
    {"path": "Trees/Oak", "width": 2, "bottom": -0.5, "height": 3,
     "imageTexCoords": [[0, 0, 0.5, 1], [0.5, 0, 0.5, 1]], "rotated": [false, true],
     "vertices": [[0, 0], [1, 0], [1, 1], [0, 1]], "indices": [0, 1, 2, 0, 2, 3], "material": "materials/leaves"},
    {"path": "Trees/Bush", "imageTexCoords": [[0, 0, 1, 1]], "vertices": [[0, 0], [1, 0], [0.5, 1]],
     "indices": [0, 1, 2], "material": "Default-Diffuse"}],
  "scenes": [{"name": "Main", "objects": [
    {"name": "Oak", "components": [{"type": "BillboardRenderer", "billboard": "Trees/Oak"}]},
    {"name": "Bush", "components": [{"type": "BillboardRenderer", "billboard": "TREES/BUSH", "castShadows": "on",
       "receiveShadows": true, "sortingOrder": 3, "enabled": false}]}]}]})";

// Fixture whose tests share the same description and differ only in what they load back. Both
// loaders return null when nothing fits, so a test asserts on the result before reading members
// from it.
class BillboardAssetsTest : public WrittenResourcesTest
{
protected:
    // The base set-up runs first, and the game is then written, so each test body starts with its
    // files already in place.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kGroveGame);
    }
    // The object the resources container holds under the path.
    Object* LoadResource(const char* path)
    {
        // The resource manager is itself an object in the written data, so it is loaded by class
        // before any path can be looked up.
        auto* resources = dynamic_pptr_cast<ResourceManager>(LoadFirst(ClassID(ResourceManager)));
        if (resources == nullptr)
            return nullptr;
        // A path can map to several entries, so the lookup gives a range. Only a range of exactly
        // one is accepted: an absent path (distance 0) and a path held twice (distance 2) both
        // give null, which makes a duplicate entry fail the test instead of silently picking one.
        const ResourceManager::range entries = resources->GetPathRange(path);
        return std::distance(entries.first, entries.second) == 1 ? PPtrToObject(entries.first->second.GetInstanceID())
                                                                 : nullptr;
    }
    // The billboard renderer of the named object.
    BillboardRenderer* LoadRenderer(const char* objectName)
    {
        // The two arrays are filled in parallel: classIDs[i] is the class of the object whose file
        // ID is pathIDs[i].
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            // The class is known from the file's table, so objects of other classes are passed
            // over without being loaded.
            if (classIDs[i] != ClassID(BillboardRenderer))
                continue;
            // The file ID only has meaning within "mainData", so it is turned into an instance ID
            // first, and that is resolved to the object.
            auto* renderer = dynamic_pptr_cast<BillboardRenderer>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
            // The name belongs to the game object, not the renderer, so this also relies on the
            // component's link to its game object having been written. The first match wins, which
            // is enough as the two objects have different names.
            if (renderer != nullptr && std::string(renderer->GetGameObject().GetName()) == objectName)
                return renderer;
        }
        return nullptr;
    }
};
} // namespace

TEST_F(BillboardAssetsTest, TheAssetsComeBackWithTheirSizeViewsOutlineTrianglesAndMaterial)
{
    auto* oak = dynamic_pptr_cast<BillboardAsset>(LoadResource("trees/oak"));
    ASSERT_NE(nullptr, oak);
    EXPECT_STREQ("Oak", oak->GetName());
    // Exact comparison is sound here because 2, -0.5 and 3 have exact float representations; a
    // value such as 0.1 would need its float literal on both sides.
    EXPECT_EQ(2.0f, oak->GetWidth());
    EXPECT_EQ(-0.5f, oak->GetBottom());
    EXPECT_EQ(3.0f, oak->GetHeight());
    const BillboardData& data = oak->GetData();
    // The counts are asserted before the elements are indexed, so a short array ends the test
    // instead of being read past its end.
    ASSERT_EQ(2, oak->GetImageCount());
    // The second view is checked because its first number, 0.5, differs from the first view's 0,
    // so views stored in the wrong order would show.
    EXPECT_EQ(Vector4f(0.5f, 0.0f, 0.5f, 1.0f), data.imageTexCoords[1]);
    ASSERT_EQ(2u, data.rotated.size());
    // One flag of each value is described, [false, true], so the stored 0 and 1 show both the
    // conversion and the order.
    EXPECT_EQ(0, data.rotated[0]);
    EXPECT_EQ(1, data.rotated[1]);
    ASSERT_EQ(4, oak->GetVertexCount());
    EXPECT_EQ(Vector2f(1.0f, 1.0f), data.vertices[2]);
    ASSERT_EQ(6, oak->GetIndexCount());
    // The last entry of [0, 1, 2, 0, 2, 3], which shows that the second triangle was kept as well
    // as the first.
    EXPECT_EQ(3, data.indices[5]);
    auto* leaves = dynamic_pptr_cast<Kavri::Material>(LoadResource("materials/leaves"));
    ASSERT_NE(nullptr, leaves);
    // Instance IDs are compared, so the billboard must refer to the very material the container
    // holds, not to an equal copy.
    EXPECT_EQ(leaves->GetInstanceID(), oak->GetMaterial().GetInstanceID()) << "the game's material, letter case aside";

    auto* bush = dynamic_pptr_cast<BillboardAsset>(LoadResource("trees/bush"));
    ASSERT_NE(nullptr, bush);
    EXPECT_EQ(1.0f, bush->GetWidth()) << "the defaults";
    EXPECT_EQ(0.0f, bush->GetBottom());
    EXPECT_EQ(1.0f, bush->GetHeight());
    // Bush has one view and no "rotated" field, yet the array still has one entry per view: it is
    // filled with zeros rather than left empty.
    ASSERT_EQ(1u, bush->GetData().rotated.size());
    EXPECT_EQ(0, bush->GetData().rotated[0]) << "not rotated when not given";
    // The expected ID is that of file ID 1 in the built-in extra file, so the reference must lead
    // out of the game's own files to that object.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID(KavriStr(kBuiltinExtraPathInPlayer), 1),
              bush->GetMaterial().GetInstanceID())
        << "the built-in material in the built-in extra file";
}

TEST_F(BillboardAssetsTest, TheRenderersPointAtTheirAssetsWithABillboardRenderersDefaults)
{
    BillboardRenderer* oak = LoadRenderer("Oak");
    ASSERT_NE(nullptr, oak);
    // The renderer comes from "mainData" and the asset from the resource container, so equal
    // pointers show that the reference across files resolves to the same loaded object.
    EXPECT_EQ(LoadResource("trees/oak"), static_cast<BillboardAsset*>(oak->GetBillboard()));
    EXPECT_TRUE(oak->GetEnabled());
    // Oak's component gives only its billboard, so the values from here on are what the builder
    // writes when a setting is absent. Shadows, light probes and reflection probes are all off.
    EXPECT_EQ(0, oak->GetShadowCastingMode());
    EXPECT_FALSE(oak->GetReceiveShadows());
    EXPECT_EQ(0, oak->GetLightProbeMode());
    EXPECT_EQ(0, oak->GetReflectionProbeUsage());

    BillboardRenderer* bush = LoadRenderer("Bush");
    ASSERT_NE(nullptr, bush);
    // The component names "TREES/BUSH" while the asset is "Trees/Bush", so this reference resolves
    // only if case is ignored.
    EXPECT_EQ(LoadResource("trees/bush"), static_cast<BillboardAsset*>(bush->GetBillboard()));
    EXPECT_FALSE(bush->GetEnabled());
    // Each setting here differs from the default checked on Oak, so a field that was ignored could
    // not pass; "on" is stored as 1.
    EXPECT_EQ(1, bush->GetShadowCastingMode());
    EXPECT_TRUE(bush->GetReceiveShadows());
    EXPECT_EQ(3, bush->GetSortingOrder());
}

TEST_F(BillboardAssetsTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Confirms that "mainData" really holds a billboard renderer before the layouts are compared.
    ASSERT_NE(nullptr, LoadRenderer("Oak"));
    ExpectEngineLayouts("resources.assets", {ClassID(BillboardAsset)});
    ExpectEngineLayouts("mainData", {ClassID(BillboardRenderer)});
}

// Table-driven: each case swaps in its own billboards and components, with the rest of the
// description kept valid so that the fault under test is the one reported. Entry numbers in the
// messages count from 1, so the bad index in [0, 1, 3] is entry #3.
TEST(BillboardDescriptions, FaultsNameTheFileTheBillboardOrComponentAndTheField)
{
    // 33 views, one above what a batch group holds.
    std::string manyViews = R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1])";
    // Starts at 1 because the opening text already holds the first view: 1 + 32 gives 33.
    for (int i = 1; i < 33; ++i)
        manyViews += ", [0, 0, 1, 1]";
    manyViews += "]}]";
    const struct
    {
        const char* what;
        // A std::string rather than a pointer, since one case passes text assembled at run time
        // while the others pass literals.
        std::string billboards;
        const char* components;
        const char* message; // the whole message
    } cases[] = {
        {"not an array", R"({})", "[]", "game.json: field 'billboards' must be an array of billboards"},
        {"no path", R"([{"imageTexCoords": [[0, 0, 1, 1]]}])", "[]",
         "game.json: billboard #1: field 'path' is missing"},
        {"misspelt key", R"([{"path": "B", "imageTexCoord": []}])", "[]",
         "game.json: billboard #1: unknown field 'imageTexCoord' (did you mean 'imageTexCoords'?)"},
        {"a path another resource has", R"([{"path": "materials/leaves", "imageTexCoords": [[0, 0, 1, 1]]}])", "[]",
         "game.json: billboard #1: field 'path' names 'materials/leaves', which a material has already"},
        {"a flat card", R"([{"path": "B", "width": 0, "imageTexCoords": [[0, 0, 1, 1]]}])", "[]",
         "game.json: billboard #1 ('B'): field 'width' must be a number above 0"},
        {"no views", R"([{"path": "B"}])", "[]",
         "game.json: billboard #1 ('B'): field 'imageTexCoords' must give 1 to 32 views (one rectangle each), not 0"},
        {"too many views", manyViews, "[]",
         "game.json: billboard #1 ('B'): field 'imageTexCoords' must give 1 to 32 views (one rectangle each), not 33"},
        {"a rectangle of three numbers", R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1], [0, 0, 1]]}])", "[]",
         "game.json: billboard #1 ('B'): field 'imageTexCoords' entry #2 must be an array of 4 numbers"},
        {"a flag too few", R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1], [0, 0, 1, 1]], "rotated": [true]}])",
         "[]",
         "game.json: billboard #1 ('B'): field 'rotated' must be an array of 2 flags, one a view of "
         "'imageTexCoords'"},
        {"a numeric flag", R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1]], "rotated": [1]}])", "[]",
         "game.json: billboard #1 ('B'): field 'rotated' entry #1 must be true or false"},
        {"a point of three numbers", R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1]], "vertices": [[0, 0, 0]]}])",
         "[]", "game.json: billboard #1 ('B'): field 'vertices' entry #1 must be an array of 2 numbers"},
        {"half a triangle",
         R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1]], "vertices": [[0, 0], [1, 0], [0, 1]],
             "indices": [0, 1]}])",
         "[]", "game.json: billboard #1 ('B'): field 'indices' must be an array of vertex indices, three a triangle"},
        {"an index past the vertices",
         R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1]], "vertices": [[0, 0], [1, 0], [0, 1]],
             "indices": [0, 1, 3]}])",
         "[]",
         "game.json: billboard #1 ('B'): field 'indices' entry #3 must be a vertex index from 0 to 2 (there are 3 "
         "vertices)"},
        {"a negative index",
         R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1]], "vertices": [[0, 0], [1, 0], [0, 1]],
             "indices": [0, -1, 2]}])",
         "[]",
         "game.json: billboard #1 ('B'): field 'indices' entry #2 must be a vertex index from 0 to 2 (there are 3 "
         "vertices)"},
        {"an unknown material", R"([{"path": "B", "imageTexCoords": [[0, 0, 1, 1]], "material": "Materials/Leafs"}])",
         "[]",
         "game.json: billboard #1 ('B'): field 'material' names 'Materials/Leafs', which is neither a built-in "
         "material nor the path of one of the game's materials (did you mean 'Materials/Leaves'?)"},
        {"a misspelt billboard", R"([{"path": "Trees/Oak", "imageTexCoords": [[0, 0, 1, 1]]}])",
         R"([{"type": "BillboardRenderer", "billboard": "Trees/Oat"}])",
         "game.json: scene 'Main', object 'Thing', component BillboardRenderer: field 'billboard' names 'Trees/Oat', "
         "which is not the path of one of the game's billboards (did you mean 'Trees/Oak'?)"},
        {"a renderer key", R"([])", R"([{"type": "BillboardRenderer", "billbord": "B"}])",
         "game.json: scene 'Main', object 'Thing', component BillboardRenderer: unknown field 'billbord' (did you "
         "mean 'billboard'?)"},
        {"a renderer setting", R"([])", R"([{"type": "BillboardRenderer", "castShadows": "of"}])",
         "game.json: scene 'Main', object 'Thing', component BillboardRenderer: field 'castShadows' is 'of'"},
        {"two renderers", R"([])", R"([{"type": "BillboardRenderer"}, {"type": "BillboardRenderer"}])",
         "game.json: scene 'Main', object 'Thing', component BillboardRenderer: a game object has at most one "
         "BillboardRenderer"},
    };
    for (const auto& c : cases)
    {
        // The "Materials/Leaves" material is present in every case because two of them depend on
        // it: one billboard claims its path in lower case, and another misspells it and expects it
        // as the suggestion. The closing text ends the object, the object list, the scene, the
        // scene list and the description, in that order.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Grove",
                "materials": [{"path": "Materials/Leaves", "shader": "Kavri/Unlit Color"}], "billboards": )" +
            c.billboards + R"(, "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": )" +
            c.components + "}]}]}";
        // Declared inside the loop so that nothing read for one case carries over into the next.
        GameDescription game;
        std::string error;
        // A non-fatal check, so one failing case is reported by its label and the remaining cases
        // still run.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // Position 0 means the error must begin with the expected text, file name included; text
        // found later in the error, or not at all, fails the check.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}
