// Mesh filters and mesh renderers written by the game builder: read back by the persistent
// manager into the engine's own classes (the filter's mesh a built-in primitive or one of the
// game's meshes, the renderer's settings and materials), the layouts the engine's classes describe, and the
// faults of a description, each naming file, scene, object, component and field.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>

#include <set>
#include <string>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

namespace
{
// Takes its argument by value and changes that copy, so the caller's text stays as it was. The
// character goes through unsigned char because std::tolower is undefined for negative values other
// than EOF, which a plain char may hold for bytes above 127.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Each object covers a different case. "Box" sets the renderer's fields and has four material
// slots: one of the game's materials in another letter case, an empty slot and two built-in ones.
// "Roof" lists its renderer before its filter and leaves the renderer's fields out. "Empty" has a
// filter without a mesh. The layer "Default" stands between the game's own two, so drawing order
// and layer IDs do not run in step.
const char* const kRenderedGame = R"({"companyName": "Studio", "productName": "Shapes",
  "sortingLayers": ["Back", "Default", "Front"],
  "meshes": [{"path": "Shapes/Roof", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]}],
  "materials": [{"path": "Materials/Tint", "shader": "Kavri/Unlit Color", "colors": {"_Color": [1, 0, 0, 1]}}],
  "scenes": [{"name": "Main", "objects": [
    {"name": "Box", "components": [{"type": "MeshFilter", "mesh": "Cube"},
       {"type": "MeshRenderer", "castShadows": "twoSided", "receiveShadows": false, "useLightProbes": false,
        "reflectionProbes": "simple", "sortingLayer": "Front", "sortingOrder": -7, "enabled": false,
        "materials": ["materials/tint", null, "Default-Diffuse", "Sprites-Default"]}]},
    {"name": "Roof", "components": [{"type": "MeshRenderer"}, {"type": "MeshFilter", "mesh": "Shapes/Roof"}]},
    {"name": "Empty", "components": [{"type": "MeshFilter"}]}]}]})";

// Reads the description, writes the game and leaves loading to the tests. What the tests load from
// the two written files is destroyed again in the tear-down.
class RendererWritersTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // The engine's classes are registered before any written file is read, since loading has
        // to make objects of these classes.
        RegisterPlayerCoreClasses();
        PersistentManagerTest::SetUp();
        std::string error;
        // If reading or writing fails, the fatal assertion ends the set-up and googletest skips
        // the test body, so no test runs on a half-written game.
        ASSERT_TRUE(ReadGameDescription(kRenderedGame, "game.json", m_Game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(m_Game, m_Folder.Path(), error)) << error;
    }
    // Destroys the objects loaded from both written files before the base class tears down.
    // googletest calls this even when the set-up failed.
    void TearDown() override
    {
        for (const char* path : {"mainData", "resources.assets"})
        {
            // The IDs are first copied into a set and then destroyed, so the loop does not walk a
            // collection that destruction may change. The set is new for each file, so IDs
            // destroyed in the first round are not met again in the second.
            std::set<int32_t> loaded;
            Manager().GetLoadedInstanceIDsAtPath(KavriStr(path), loaded);
            for (int32_t id : loaded)
                DestroySingleObject(Object::IDToPointer(id));
        }
        // Comes last because the loop above still asks the manager for the loaded objects.
        PersistentManagerTest::TearDown();
    }
    // Finds a game object in mainData by trying its entries in turn. The name can only be read
    // from a loaded object, so each game object before the match is loaded too. Returns null if no
    // name matches, which callers have to check.
    Kavri::GameObject* LoadObjectNamed(const char* name)
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            // The two arrays run in parallel, so the class is known from the listing and entries
            // of other classes are passed over without being loaded here.
            if (classIDs[i] != ClassID(GameObject))
                continue;
            // A path ID only has meaning within its file. It is first turned into an instance ID
            // for mainData, and that ID is then resolved to the object.
            auto* gameObject = dynamic_pptr_cast<Kavri::GameObject>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
            // Making a std::string of the name compares the characters; comparing two character
            // pointers would only compare addresses.
            if (gameObject != nullptr && std::string(gameObject->GetName()) == name)
                return gameObject;
        }
        return nullptr;
    }
    // Kept after writing because the expected path ID of the game's material is computed from this
    // same description.
    GameDescription m_Game;
};
} // namespace

// Follows the three objects of the game in turn. References are checked by the file and local ID
// they point to, so a reference to the wrong file fails even if the ID happens to match.
TEST_F(RendererWritersTest, TheFiltersPointAtTheirMeshesAndTheRendererKeepsItsSettings)
{
    Kavri::GameObject* box = LoadObjectNamed("Box");
    ASSERT_NE(nullptr, box);
    MeshFilter* filter = box->QueryComponent<MeshFilter>();
    MeshRenderer* renderer = box->QueryComponent<MeshRenderer>();
    ASSERT_NE(nullptr, filter);
    ASSERT_NE(nullptr, renderer);
    // The cube is the engine's own: a reference into its built-in resources.
    SerializedObjectIdentifier where;
    // Turns the mesh's instance ID back into a file index and an ID within that file, which is the
    // form the next two checks need.
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(filter->GetSharedMesh().GetInstanceID(), where));
    // (Paths of stored files compare without case: the built-in file may be known lower-cased.)
    EXPECT_EQ(Lower(kBuiltinResourcePath), Lower(Manager().FileIndexToPath(where.serializedFileIndex).c_str()));
    // The name "Cube" must have been written as this ID within the built-in file.
    EXPECT_EQ(10202, where.localIdentifierInFile);
    EXPECT_FALSE(renderer->GetEnabled());
    EXPECT_EQ(kShadowCastingTwoSided, renderer->GetShadowCastingMode());
    // "Front" is the game's second own layer (unique ID 2), drawn after "Default".
    EXPECT_EQ(2, renderer->GetSortingLayerID());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(int(kLightProbeModeOff), renderer->GetLightProbeMode());
    EXPECT_EQ(int(kReflectionProbesSimple), renderer->GetReflectionProbeUsage());
    // A negative order must keep its sign through writing and loading.
    EXPECT_EQ(-7, renderer->GetSortingOrder());
    // The description says nothing about lightmaps, and the renderer is expected to come back with
    // -1.
    EXPECT_EQ(-1, renderer->GetLightmapIndexInt());
    // The materials in order, each a reference into its own file; the game's matched without case.
    const struct
    {
        const char* file; // empty: an empty slot
        int64_t pathID;
    } materials[] = {{"resources.assets", MaterialAssetPathID(m_Game, 0)},
                     {"", 0},
                     {kBuiltinExtraPathInPlayer, 1},
                     {kBuiltinResourcePath, 10754}};
    // Fatal because the loop below runs to the renderer's count and uses it to index the expected
    // table; a fifth material would read past the table's four entries.
    ASSERT_EQ(int(std::size(materials)), renderer->GetMaterialCount());
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        const PPtr<Kavri::Material> material = renderer->GetMaterial(i);
        // An empty slot is recognised by the first character being the terminator. Such a slot
        // must stay in the list as a null reference, otherwise the materials after it would move
        // up by one.
        if (*materials[i].file == 0)
        {
            EXPECT_TRUE(material.IsNull()) << i;
            continue;
        }
        // The identifier is reused between rounds, so a failed lookup has to stop the test before
        // the values of an earlier material are compared.
        ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(material.GetInstanceID(), where)) << i;
        EXPECT_EQ(Lower(materials[i].file), Lower(Manager().FileIndexToPath(where.serializedFileIndex).c_str())) << i;
        EXPECT_EQ(materials[i].pathID, where.localIdentifierInFile) << i;
    }

    // The game's mesh comes from the resources file, and reaches the renderer listed before it.
    Kavri::GameObject* roof = LoadObjectNamed("Roof");
    ASSERT_NE(nullptr, roof);
    Mesh* mesh = roof->QueryComponent<MeshFilter>()->GetSharedMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_STREQ("Roof", mesh->GetName());
    EXPECT_EQ(3u, mesh->GetVertexCount());
    MeshRenderer* roofRenderer = roof->QueryComponent<MeshRenderer>();
    EXPECT_EQ(mesh, roofRenderer->GetCachedMesh());
    // "Roof" gives neither "enabled" nor "useLightProbes", so this and the next line check what is
    // written for fields left out: enabled, with blended probes.
    EXPECT_TRUE(roofRenderer->GetEnabled());
    EXPECT_EQ(int(kLightProbeModeBlend), roofRenderer->GetLightProbeMode());

    Kavri::GameObject* empty = LoadObjectNamed("Empty");
    ASSERT_NE(nullptr, empty);
    // Leaving out "mesh" still gives a filter component, only with a null reference in it.
    EXPECT_TRUE(empty->QueryComponent<MeshFilter>()->GetSharedMesh().IsNull());
}

// A layer's unique ID and its place in the drawing order are separate things. The game lists Back,
// Default, Front; its own layers get the IDs 1 and 2 in that order, and Default has 0. Drawing
// order by ID is therefore 1, 0, 2, which the two comparisons of sorting values check.
TEST_F(RendererWritersTest, TheSortingLayersAreStoredInDrawingOrderWithTheirIDs)
{
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
    TagManager* tags = nullptr;
    // Picks the tag manager by class from the listing, so only entries of that class are loaded
    // here.
    for (size_t i = 0; i < pathIDs.size(); ++i)
        if (classIDs[i] == ClassID(TagManager))
            tags = dynamic_pptr_cast<TagManager>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
    ASSERT_NE(nullptr, tags);
    ASSERT_EQ(3, tags->GetSortingLayerCount());
    EXPECT_EQ(1u, tags->GetSortingLayerUniqueIDFromName(KavriStr("Back")));
    EXPECT_EQ(2u, tags->GetSortingLayerUniqueIDFromName(KavriStr("Front")));
    EXPECT_LT(tags->GetSortingLayerValueFromUniqueID(1), tags->GetSortingLayerValueFromUniqueID(0));
    EXPECT_LT(tags->GetSortingLayerValueFromUniqueID(0), tags->GetSortingLayerValueFromUniqueID(2));

    // A layer name given twice is refused by the reader. The list belongs to the whole game, so
    // the message names the file and the field but no scene or object.
    GameDescription game;
    std::string error;
    EXPECT_FALSE(ReadGameDescription(
        R"({"companyName": "S", "productName": "P", "sortingLayers": ["A", "A"], "scenes": [{"name": "Main"}]})",
        "game.json", game, error));
    EXPECT_NE(std::string::npos, error.find("game.json: field 'sortingLayers' names 'A' twice")) << error;
}

TEST_F(RendererWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Fatal, so the layouts are compared only once the object has really been loaded from the
    // file.
    ASSERT_NE(nullptr, LoadObjectNamed("Box"));
    ExpectEngineLayouts("mainData", {ClassID(MeshFilter), ClassID(MeshRenderer)});
}

TEST(RendererDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // Each row is a whole component array. Entries are counted from 1 in the messages: in [null,
    // "Default-Difuse"] the bad name has index 1 and is reported as #2, while the null before it
    // is accepted. Choices are matched with letter case, so 'twosided' is refused with 'twoSided'
    // suggested. The layer 'Front' is unknown here because this game lists no sorting layers,
    // which leaves only 'Default'.
    const struct
    {
        const char* what;
        const char* components;
        const char* message;
    } cases[] = {
        {"unknown mesh", R"([{"type": "MeshFilter", "mesh": "Cueb"}])",
         "game.json: scene 'Main', object 'Thing', component MeshFilter: field 'mesh' names 'Cueb', which is neither "
         "a built-in primitive (Cube, Sphere, Capsule, Cylinder, Plane, Quad) nor the path of one of the game's "
         "meshes (did you mean 'Cube'?)"},
        {"mesh not text", R"([{"type": "MeshFilter", "mesh": 3}])",
         "component MeshFilter: field 'mesh' must be a string"},
        {"two filters", R"([{"type": "MeshFilter"}, {"type": "MeshFilter"}])",
         "object 'Thing', component MeshFilter: a game object has at most one MeshFilter"},
        {"shadow mode", R"([{"type": "MeshRenderer", "castShadows": "twosided"}])",
         "component MeshRenderer: field 'castShadows' is 'twosided', which is not one of 'off', 'on', 'twoSided', "
         "'shadowsOnly' (did you mean 'twoSided'?)"},
        {"sorting order", R"([{"type": "MeshRenderer", "sortingOrder": 40000}])",
         "component MeshRenderer: field 'sortingOrder' must be"},
        {"sorting layer", R"([{"type": "MeshRenderer", "sortingLayer": "Front"}])",
         "component MeshRenderer: field 'sortingLayer' names 'Front', which is not one of the sorting layers "
         "('Default')"},
        {"unknown material", R"([{"type": "MeshRenderer", "materials": [null, "Default-Difuse"]}])",
         "game.json: scene 'Main', object 'Thing', component MeshRenderer: field 'materials' entry #2 names "
         "'Default-Difuse', which is neither a built-in material (Default-Diffuse, Sprites-Default) nor the path of "
         "one of the game's materials (did you mean 'Default-Diffuse'?)"},
        {"material not a name", R"([{"type": "MeshRenderer", "materials": ["Default-Diffuse", 4]}])",
         "component MeshRenderer: field 'materials' entry #2 must be a material's name or null"},
        {"materials not a list", R"([{"type": "MeshRenderer", "materials": "Default-Diffuse"}])",
         "component MeshRenderer: field 'materials' must be an array of material names"},
        {"unknown key", R"([{"type": "MeshRenderer", "recieveShadows": true}])",
         "component MeshRenderer: unknown field 'recieveShadows' (did you mean 'receiveShadows'?)"},
        {"unknown type", R"([{"type": "MeshRendrer"}])", "(did you mean 'MeshRenderer'?)"},
    };
    for (const auto& c : cases)
    {
        // The first literal is made a std::string so that the additions after it join strings. The
        // tail closes the object, its array, the scene, its array and the game.
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Shapes", "scenes": [{"name": "Main", )") +
            R"("objects": [{"name": "Thing", "components": )" + c.components + "}]}]}";
        // Fresh for each row, so the error searched below can only come from this row's text.
        GameDescription game;
        std::string error;
        // The reader must refuse the text and also say why, so the result and the message are
        // checked separately; a failure in one row does not stop the others.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
