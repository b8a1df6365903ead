// The tree database: prototype records derived from prefabs (kinds, refusals with their
// messages, sizes, material copies and imposter copies), validation of the instances, and the
// editing calls (adding, removing, re-seating, replacing) with the notifications they send.
#include <gtest/gtest.h>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tests/TreeTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using Kavri::GameObject;
using Kavri::Material;
using KavriTestSupport::LogCapture;

namespace
{
// The handler is a plain function without a fixture to write to, so the record is shared by the
// tests. SetUp empties it, and tests empty it again just before the call whose messages they
// check.
std::vector<int>& TreeChangesHeard()
{
    static std::vector<int> flags;
    return flags;
}
// Adds one entry per message, so the list shows both how many notifications were sent and which
// change each one carried.
void RecordTreeChange(Object*, int, MessageData& data) { TreeChangesHeard().push_back(data.GetInt()); }

// Each test starts with a terrain of 100 x 20 x 100 units and one user that hears its changes.
// Tree positions are fractions of that size: a y of 0.25 is 5 units up.
class TreeDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool s_Listening = false;
        // The handler is registered for the class and not for one object, so once serves the later
        // tests too.
        if (!s_Listening)
        {
            // The users of these tests are game objects with a mesh filter.
            GameObject::RegisterMessageHandler(ClassID(MeshFilter), kTerrainChanged, &RecordTreeChange,
                                               kIntMessageParameter);
            GameObject::InitializeMessageHandlers();
            s_Listening = true;
        }
        // 33 samples a side make 32 steps, so sample 8 lies at a quarter of the width.
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(100, 20, 100));
        GameObject& user = Own(CreateGameObject("Listener", "Transform", "MeshFilter", nullptr));
        m_Data->AddUser(user.GetInstanceID());
        // Comes last, so that messages sent while setting up are not counted as a test's own.
        TreeChangesHeard().clear();
    }
    // Drops the database's material copies while the terrain data still exists; the members are
    // destroyed only after this.
    void TearDown() override { m_Data->GetTreeDatabase().DestroyPrototypeMaterials(); }

    template<class T> T& Own(T& object) { return m_Maker.Own(object); }
    Material& MakeMaterial(const char* shaderName, float cutoff = -1)
    {
        return m_Maker.MakeMaterial(shaderName, cutoff);
    }
    Mesh& MakeMesh(const AABB& bounds) { return m_Maker.MakeMesh(bounds); }
    GameObject& MakeMeshTree(const char* name, Mesh* mesh, std::vector<Material*> materials)
    {
        return m_Maker.MakeMeshTree(name, mesh, materials);
    }

    // The box is given by centre and half size: 10 units high standing on the ground, 4 wide in x
    // and 6 in z.
    GameObject& MakeDefaultTree(const char* name = "Pine")
    {
        return MakeMeshTree(name, &MakeMesh(AABB(Vector3f(0, 5, 0), Vector3f(2, 5, 3))),
                            {&MakeMaterial("Tests/Tree Bark")});
    }

    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    // Replaces the whole list. This sends a message of its own, so tests that check later changes
    // empty the record after calling it. Prefab i becomes prototype i, the number that a tree's
    // index refers to.
    void SetPrototypes(const std::vector<GameObject*>& prefabs)
    {
        std::vector<TreePrototype> list(prefabs.size());
        for (size_t i = 0; i < prefabs.size(); ++i)
            list[i].prefab = prefabs[i];
        Trees().SetTreePrototypes(list);
    }

    // The height of 0.5 is only a start value: AddTree puts the ground's height in its place,
    // while a tree written straight into the instance list keeps it.
    static TreeInstance Planted(float x, float z, int index)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.5f, z);
        tree.index = index;
        return tree;
    }

    // Declared before the terrain data, so it is destroyed after it: the prefabs outlast the
    // database that refers to them.
    TreePrefabMaker m_Maker;
    Scoped<TerrainData> m_Data;
};
} // namespace

TEST_F(TreeDatabaseTest, RecordsPrototypesThatCanBeDrawnAndRefusesTheRestWithOneMessageEach)
{
    GameObject& scene = MakeDefaultTree("Scene Pine");
    scene.SetIsPersistent(false);
    GameObject& bare = Own(CreateGameObject("Bare", "Transform", nullptr));
    // Marked as an asset, so that it gets past that check and is refused for its missing mesh
    // renderer instead.
    bare.SetIsPersistent(true);
    GameObject& valid = MakeDefaultTree();
    std::vector<TreePrototype> list(4);
    list[0].prefab.SetInstanceID(123456789); // a prefab that does not load
    list[1].prefab = &scene;
    list[2].prefab = &bare;
    list[3].prefab = &valid;
    list[3].bendFactor = 0.75f;
    LogCapture log;
    Trees().SetTreePrototypes(list);
    const std::vector<TreeDatabase::Prototype>& records = Trees().GetPrototypes();
    ASSERT_EQ(records.size(), 4u);
    // A refused prefab keeps its place with kind none. Leaving it out would shift the numbers of
    // the prototypes behind it, and the valid one is still expected at 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records[size_t(i)].kind, kTreeKindNone) << i;
    EXPECT_EQ(records[3].kind, kTreeKindMesh);
    EXPECT_EQ(records[3].bendFactor, 0.75f);
    EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing."), 1);
    EXPECT_EQ(log.Count("Tree 'Scene Pine' couldn't be selected because it is not an asset."), 1);
    EXPECT_EQ(log.Count("The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer."), 1);
    // Each message ends with an empty line, so three of those mean three messages in total and
    // none about the valid prefab.
    EXPECT_EQ(log.Count("\n\n"), 3) << log.GetText();
    // One notification for the whole list, not one per prototype, and it comes although three were
    // refused.
    EXPECT_EQ(TreeChangesHeard(), std::vector<int>{kTerrainChangedFlushAll});
}

TEST_F(TreeDatabaseTest, SizesTheTreeFromItsMeshBounds)
{
    SetPrototypes({&MakeDefaultTree()});
    const TreeDatabase::Prototype& record = Trees().GetPrototypes()[0];
    EXPECT_FLOAT_EQ(record.treeHeight, 10);
    EXPECT_FLOAT_EQ(record.treeVisibleHeight, 10);
    // The farthest reach from the trunk is 3 in z: doubled that is 6, and 0.95 of it is 5.7. Over
    // the height of 10 the aspect ratio is 0.57.
    EXPECT_FLOAT_EQ(record.treeWidth, 5.7f);
    EXPECT_FLOAT_EQ(record.treeAspectRatio, 0.57f);
    EXPECT_EQ(record.bounds.GetCenter(), Vector3f(0, 5, 0));
    // An off-centre box reaches farther on one side: the width follows the farther reach.
    SetPrototypes({&MakeMeshTree("Leaning", &MakeMesh(AABB(Vector3f(1, 2, 0), Vector3f(1, 2, 0.5f))),
                                 {&MakeMaterial("Tests/Tree Bark")})});
    // In x the box runs from 0 to 2, a reach of 2 from the trunk: doubled 4, times 0.95 is 3.8,
    // although the box itself is only 2 wide.
    EXPECT_FLOAT_EQ(Trees().GetPrototypes()[0].treeWidth, 3.8f);
    EXPECT_FLOAT_EQ(Trees().GetPrototypes()[0].treeVisibleHeight, 4);
}

// Uses four materials that differ in one respect each: a colour, two cutoffs, and a shader with
// neither colour nor imposter. The expected values follow the order in which the prefab lists
// them.
TEST_F(TreeDatabaseTest, CopiesEachMaterialWithItsColourCutoffAndImposterShader)
{
    Material& bark = MakeMaterial("Tests/Tree Bark");
    bark.SetColor(Tintral::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 1, 1));
    Material& plain = MakeMaterial("Tests/Plain Tree");
    GameObject& prefab = MakeMeshTree(
        "Oak", &MakeMesh(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1))),
        {&bark, &MakeMaterial("Tests/Tree Leaves", 0.5f), &MakeMaterial("Tests/Tree Leaves", 0.25f), &plain});
    LogCapture log;
    SetPrototypes({&prefab});
    const TreeDatabase::Prototype& record = Trees().GetPrototypes()[0];
    ASSERT_EQ(record.kind, kTreeKindMesh);
    ASSERT_EQ(record.materials.size(), 4u);
    // The stored value is 0.5 over the cutoff and not 1 over it: 0.5 / 0.5 = 1 and 0.5 / 0.25 = 2.
    // Materials made without a cutoff get 1.
    EXPECT_EQ(std::vector<float>(record.inverseAlphaCutoff.begin(), record.inverseAlphaCutoff.end()),
              (std::vector<float>{1, 1, 2, 1}));
    EXPECT_EQ(record.materialColors[0], ColorRGBAf(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(record.materialColors[3], ColorRGBAf(1, 1, 1, 1)); // no "_Color"
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_NE(record.materials[i], nullptr);
        EXPECT_EQ(record.materials[i]->GetHideFlags(), 61);
        EXPECT_EQ(record.imposterMaterials[i]->GetHideFlags(), 61);
    }
    EXPECT_STREQ(record.materials[0]->GetShader()->GetName(), "Tests/Tree Bark");
    // Of the four, only this material has a ratio other than 1, so a value that was never copied
    // would show here.
    Material& imposter = *record.imposterMaterials[2];
    EXPECT_STREQ(imposter.GetShader()->GetName(), "Tests/Tree Imposter");
    EXPECT_EQ(imposter.GetFloat(Tintral::FastPropertyName("_HalfOverCutoff")), 2);
    EXPECT_EQ(record.imposterMaterials[0]->GetColor(Tintral::FastPropertyName("_Color")),
              ColorRGBAf(0.5f, 0.25f, 1, 1));
    // The plain material has no imposter shader: a warning, and the tree stays usable with the
    // material's own shader for its imposter.
    EXPECT_STREQ(record.imposterMaterials[3]->GetShader()->GetName(), "Tests/Plain Tree");
    EXPECT_EQ(log.Count("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                        "will not work correctly."),
              1);
}

TEST_F(TreeDatabaseTest, KeepsOneSetOfMaterialCopiesAcrossRefreshesAndDestroysItWithTheAsset)
{
    SetPrototypes({&MakeDefaultTree()});
    // Keeps IDs instead of pointers: the refresh destroys these copies, and an ID can still be
    // looked up afterwards, giving null.
    const int firstCopy = Trees().GetPrototypes()[0].materials[0]->GetInstanceID();
    const int firstImposter = Trees().GetPrototypes()[0].imposterMaterials[0]->GetInstanceID();
    Trees().RefreshPrototypes();
    EXPECT_EQ(Object::IDToPointer(firstCopy), nullptr);
    EXPECT_EQ(Object::IDToPointer(firstImposter), nullptr);
    const int secondCopy = Trees().GetPrototypes()[0].materials[0]->GetInstanceID();
    // The refresh must have made new copies, not just dropped the old ones.
    EXPECT_NE(Object::IDToPointer(secondCopy), nullptr);
    // TearDown makes this call again, so it has to cope with having nothing left to destroy.
    Trees().DestroyPrototypeMaterials();
    EXPECT_EQ(Object::IDToPointer(secondCopy), nullptr);
}

TEST_F(TreeDatabaseTest, RefusesPrefabsThatCannotBeDrawnAsTrees)
{
    // Each row builds its prefab only when its turn comes. The lambdas spell out their reference
    // return type because a deduced one would return the game object by value.
    const struct
    {
        const char* what;
        std::function<GameObject&()> make;
        const char* message;
    } cases[] = {
        {"no materials",
         [&]() -> GameObject& { return MakeMeshTree("T", &MakeMesh(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1))), {}); },
         "The tree T couldn't be instanced because it has no material."},
        {"a missing material",
         [&]() -> GameObject& {
             // The first material is fine: a single missing one is enough to refuse the tree, and
             // no copy of the first may remain in the record.
             return MakeMeshTree("T", &MakeMesh(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1))),
                                 {&MakeMaterial("Tests/Tree Bark"), nullptr});
         },
         "The tree T couldn't be instanced because one of the materials is missing."},
        {"a mesh filter without mesh",
         [&]() -> GameObject& { return MakeMeshTree("T", nullptr, {&MakeMaterial("Tests/Tree Bark")}); },
         "The tree T couldn't be instanced because the prefab contains no valid mesh renderer."},
        {"a flat mesh",
         [&]() -> GameObject& {
             // With a height of 0 the aspect ratio, width over height, would divide by zero.
             return MakeMeshTree("T", &MakeMesh(AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1))),
                                 {&MakeMaterial("Tests/Tree Bark")});
         },
         "The tree T couldn't be instanced because its bounds have no height."},
        {"an alpha cutoff of 0",
         [&]() -> GameObject& {
             // The stored ratio of 0.5 over the cutoff would divide by zero.
             return MakeMeshTree("T", &MakeMesh(AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1))),
                                 {&MakeMaterial("Tests/Tree Leaves", 0)});
         },
         "The tree T couldn't be instanced because one of its materials has an alpha cutoff of 0."},
    };
    for (const auto& c : cases)
    {
        // Made before the log is captured, so that only messages from setting the prototypes are
        // searched.
        GameObject& prefab = c.make();
        LogCapture log;
        SetPrototypes({&prefab});
        EXPECT_EQ(Trees().GetPrototypes()[0].kind, kTreeKindNone) << c.what;
        EXPECT_TRUE(Trees().GetPrototypes()[0].materials.empty()) << c.what;
        EXPECT_EQ(log.Count(c.message), 1) << c.what << ": " << log.GetText();
    }
}

TEST_F(TreeDatabaseTest, TakesLevelOfDetailPrefabsWithABillboardOnlyInTheLastLevel)
{
    Material& bark = MakeMaterial("Tests/Tree Bark");
    Mesh& trunk = MakeMesh(AABB(Vector3f(0, 4, 0), Vector3f(1, 4, 1)));
    GameObject& near = MakeMeshTree("Near", &trunk, {&bark});
    GameObject& far = Own(CreateGameObject("Far", "Transform", "BillboardRenderer", nullptr));
    // Builds a prefab whose group lists renderers of other game objects; the outer index is the
    // level. A null pointer becomes an entry without renderer, which the "Hole" case needs.
    const auto makeGroup = [&](const char* name, std::vector<std::vector<Renderer*>> levels) -> GameObject& {
        GameObject& prefab = Own(CreateGameObject(name, "Transform", "LODGroup", nullptr));
        prefab.SetIsPersistent(true);
        std::vector<LOD> lods(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            for (Renderer* renderer : levels[i])
            {
                LODRenderer entry;
                entry.renderer = renderer;
                lods[i].renderers.push_back(entry);
            }
        prefab.QueryComponent<LODGroup>()->SetLODs(lods);
        return prefab;
    };
    Renderer* mesh = near.QueryComponent<MeshRenderer>();
    Renderer* billboard = far.QueryComponent<BillboardRenderer>();
    GameObject& accepted = makeGroup("Accepted", {{mesh}, {billboard}});
    GameObject& early = makeGroup("Early", {{billboard}, {mesh}});
    // An empty entry is neither a mesh renderer nor a billboard, so it refuses the whole prefab
    // with the message about other types.
    GameObject& hole = makeGroup("Hole", {{mesh}, {nullptr}});
    // A mesh filter without mesh beside the group: the group decides.
    GameObject& grouped = makeGroup("Grouped", {{mesh}});
    // Without a group, such a mesh filter gets the prefab refused, as the table in the test before
    // shows.
    AddComponentByClassName(grouped, "MeshFilter", nullptr);
    LogCapture log;
    SetPrototypes({&accepted, &early, &hole, &grouped});
    const std::vector<TreeDatabase::Prototype>& records = Trees().GetPrototypes();
    EXPECT_EQ(records[0].kind, kTreeKindLOD);
    EXPECT_EQ(records[0].billboardRenderer.GetInstanceID(), billboard->GetInstanceID());
    EXPECT_EQ(records[0].lodGroup.GetInstanceID(), accepted.QueryComponent<LODGroup>()->GetInstanceID());
    EXPECT_TRUE(records[0].materials.empty()); // the renderers draw with their own materials
    EXPECT_EQ(records[0].bounds.GetCenter(), Vector3f(0, 4, 0));
    // The trunk's box has its centre at 4 and a half height of 4, so it reaches from 0 to 8.
    EXPECT_FLOAT_EQ(records[0].treeHeight, 8);
    EXPECT_EQ(records[1].kind, kTreeKindNone);
    EXPECT_EQ(records[2].kind, kTreeKindNone);
    EXPECT_EQ(records[3].kind, kTreeKindLOD);
    // A billboard is optional: a group of mesh levels alone is accepted with none recorded.
    EXPECT_TRUE(records[3].billboardRenderer.IsNull());
    EXPECT_EQ(log.Count("The tree Early couldn't be instanced because billboard can only appear as the last LOD."), 1);
    EXPECT_EQ(log.Count("The tree Hole couldn't be instanced because one of its LODs contains renderer of type other "
                        "than MeshRenderer and BillboardRenderer."),
              1);
}

// Four prototypes make 0 to 3 the valid indices. The trees are written straight into the list
// because AddTree would refuse the bad ones.
TEST_F(TreeDatabaseTest, ValidationClampsPositionsAndErasesTreesOfMissingPrototypesWithOneErrorPerIndex)
{
    SetPrototypes({&MakeDefaultTree(), &MakeDefaultTree(), &MakeDefaultTree(), &MakeDefaultTree()});
    TreeInstance outside = Planted(1.2f, 0.5f, 0);
    outside.position.y = -0.1f;
    Trees().GetInstances() = {Planted(0.1f, 0.1f, 7), Planted(0.2f, 0.2f, -1), Planted(0.3f, 0.3f, 7),
                              Planted(0.4f, 0.4f, 3), outside};
    TreeChangesHeard().clear();
    LogCapture log;
    Trees().UpdateTreeInstances();
    ASSERT_EQ(Trees().GetInstances().size(), 2u);
    EXPECT_EQ(Trees().GetInstances()[0].index, 3);
    // From (1.2, -0.1, 0.5): each coordinate is brought back into 0 to 1 on its own and the tree
    // is kept, unlike one without a prototype.
    EXPECT_EQ(Trees().GetInstances()[1].position, Vector3f(1, 0, 0.5f));
    // The errors come in rising order of index, not in the order of the trees: 7 was planted
    // first. Its two trees share one line.
    EXPECT_EQ(log.GetText(), "Tree removed: invalid prototype -1\n\nTree removed: invalid prototype 7\n\n");
    EXPECT_EQ(TreeChangesHeard(), std::vector<int>{kTerrainChangedTrees});
}

TEST_F(TreeDatabaseTest, AddsTreesOnTheGroundAndRefusesUnknownPrototypes)
{
    // A ramp along x: height x * 20 units at the terrain's x, 20 units high at most.
    std::vector<float> ramp(33 * 33);
    // The samples lie row by row, 33 to a row, so the remainder is the column along x: column 8
    // holds 8 / 32 = 0.25, the last one 1.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i % 33) / 32;
    m_Data->GetHeightmap().SetHeights(0, 0, 33, 33, ramp.data(), false);
    SetPrototypes({&MakeDefaultTree(), &MakeDefaultTree(), &MakeDefaultTree(), &MakeDefaultTree()});
    // Clears what the heights and the prototypes sent, so that the refused trees below can be
    // shown to send nothing.
    TreeChangesHeard().clear();
    {
        LogCapture log;
        // One past the last prototype, the nearest index that must fail.
        EXPECT_FALSE(Trees().AddTree(Planted(0.5f, 0.5f, 4)));
        EXPECT_FALSE(Trees().AddTree(Planted(0.5f, 0.5f, -1)));
        EXPECT_EQ(log.GetText(), "Cannot add tree instance: invalid prototype index 4\n\n"
                                 "Cannot add tree instance: invalid prototype index -1\n\n");
    }
    EXPECT_TRUE(Trees().GetInstances().empty());
    EXPECT_TRUE(TreeChangesHeard().empty());
    EXPECT_TRUE(Trees().AddTree(Planted(0.25f, 0.5f, 2)));
    ASSERT_EQ(Trees().GetTreeInstanceCount(), 1);
    // The tree was planted with y 0.5, so 0.25 proves that the height was read from the ramp.
    EXPECT_NEAR(Trees().GetInstances()[0].position.y, 0.25f, 1e-4f); // heights are stored in 16 bits
    EXPECT_EQ(TreeChangesHeard(), std::vector<int>{kTerrainChangedTrees});

    // Re-seating after the ground changed: flat at half height.
    std::vector<float> flat(33 * 33, 0.5f);
    m_Data->GetHeightmap().SetHeights(0, 0, 33, 33, flat.data(), false);
    // After the new heights, so that only the message of the re-seating is counted.
    TreeChangesHeard().clear();
    Trees().RecalculateTreePositions();
    EXPECT_NEAR(Trees().GetInstances()[0].position.y, 0.5f, 1e-4f);
    EXPECT_EQ(TreeChangesHeard(), std::vector<int>{kTerrainChangedTrees});
}

// From the point (0.5, 0.5) the trees stand at 0, 0.1, 0.1, about 0.57 and 0.25, in the list's
// order. The radius is a fraction of the terrain like the positions, not in units. Prototype -1
// takes trees of any prototype.
TEST_F(TreeDatabaseTest, RemovesTreesWithinTheRadiusOfTheGivenPrototypeOrAny)
{
    SetPrototypes({&MakeDefaultTree(), &MakeDefaultTree(), &MakeDefaultTree()});
    // 0.5, 0.75 and their difference of 0.25 are exact in a float, so the case of a tree right at
    // the radius does not hang on rounding.
    const std::vector<TreeInstance> planted = {Planted(0.5f, 0.5f, 0), Planted(0.5f, 0.6f, 2), Planted(0.6f, 0.5f, 1),
                                               Planted(0.9f, 0.9f, 2), Planted(0.5f, 0.75f, 2)};
    const struct
    {
        float radius;
        int prototype;
        int removed;
        std::vector<int> keptIndices;
    } cases[] = {
        {0.15f, -1, 3, {2, 2}},         {0.15f, 2, 1, {0, 1, 2, 2}},
        {0.25f, 2, 2, {0, 1, 2}},     // a tree exactly at the radius goes
        {0.01f, -1, 1, {2, 1, 2, 2}}, // only the tree on the spot
        {0.05f, 1, 0, {0, 2, 1, 2, 2}},
    };
    for (const auto& c : cases)
    {
        // Removal edits the list itself, so each case plants the trees anew.
        Trees().GetInstances() = planted;
        TreeChangesHeard().clear();
        EXPECT_EQ(Trees().RemoveTrees(0.5f, 0.5f, c.radius, c.prototype), c.removed) << c.radius << " " << c.prototype;
        std::vector<int> kept;
        for (const TreeInstance& tree : Trees().GetInstances())
            kept.push_back(tree.index);
        // The trees that stay keep their order, which the expected lists rely on.
        EXPECT_EQ(kept, c.keptIndices) << c.radius << " " << c.prototype;
        // One message however many trees went, and none when nothing was removed.
        EXPECT_EQ(TreeChangesHeard().size(), c.removed > 0 ? 1u : 0u);
    }
}

TEST_F(TreeDatabaseTest, ReplacesOneTreeAndRefusesPrototypeRemovalAtRunTime)
{
    SetPrototypes({&MakeDefaultTree()});
    Trees().GetInstances() = {Planted(0.5f, 0.5f, 0)};
    TreeInstance changed = Trees().GetInstances()[0];
    changed.widthScale = 2;
    TreeChangesHeard().clear();
    Trees().SetTreeInstance(0, changed);
    EXPECT_EQ(Trees().GetInstances()[0].widthScale, 2);
    EXPECT_EQ(TreeChangesHeard(), std::vector<int>{kTerrainChangedTrees});
    // With one tree, 1 is the first index out of range: the call must not append.
    Trees().SetTreeInstance(1, changed); // out of range: nothing
    EXPECT_EQ(Trees().GetTreeInstanceCount(), 1);
    LogCapture log;
    Trees().RemoveTreePrototype(0);
    EXPECT_EQ(log.GetText(), "only implemented in editor\n\n");
    // The refusal leaves the prototype list as it was.
    EXPECT_EQ(Trees().GetTreePrototypes().size(), 1u);
}

// Fixes the offsets byte for byte: a field added, widened or moved before the last one shifts
// those behind it and fails here. The distance starts at 36 and, with 4 bytes, ends at 40, so
// there is no padding at the end.
TEST(TreeInstanceLayout, IsFortyBytesWithTheRunTimeDistanceLast)
{
    EXPECT_EQ(sizeof(TreeInstance), 40u);
    EXPECT_EQ(offsetof(TreeInstance, widthScale), 12u);
    EXPECT_EQ(offsetof(TreeInstance, color), 24u);
    EXPECT_EQ(offsetof(TreeInstance, index), 32u);
    EXPECT_EQ(offsetof(TreeInstance, cameraDistanceSq), 36u);
}
