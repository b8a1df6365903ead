// The Tree component: its stored form, the legacy wind it gives a renderer without a wind asset
// (the zones' force in the tree's own space), tree wind with a wind asset (refused by materials
// without wind quality, shared by the trees of a level-of-detail group), and what destroying it
// leaves behind.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"

using namespace TerrainTests;
using Kavri::GameObject;
using Kavri::Material;

namespace
{
// Makes the shader once per run of the program, so that FindShaderByName in SetUp finds it. Its
// _WindQuality starts at 3: a new material takes tree wind until a test sets the value to 0.
void EnsureTreeWindShader()
{
    // Outlives the single test: without it each SetUp would make another shader of the same name.
    static bool s_Made = false;
    if (s_Made)
        return;
    s_Made = true;
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->Reset();
    EXPECT_TRUE(shader->SetSourceText("Shader \"Tests/Tree Wind\" { Properties { _WindQuality (\"Wind\", Float) = 3 "
                                      "} SubShader { Pass { } } }"));
}

// Trees and wind zones made through the helpers land in m_Objects and live until TearDown. A zone
// left behind would blow into the next test, and the calm tree there expects a force of exactly
// zero.
class TreeComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTerrainClassesRegistered();
        EnsureTreeWindShader();
        m_Material = Material::CreateMaterial(*FindShaderByName("Tests/Tree Wind"), 0);
    }
    // The game objects go first, while the material their renderers draw with still exists.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        DestroySingleObject(m_Material);
    }

    // A tree with a mesh renderer drawing with the wind material.
    Tree& MakeTree(const Vector3f& position, PPtr<SpeedTreeWindAsset> asset = PPtr<SpeedTreeWindAsset>())
    {
        GameObject& gameObject = CreateGameObject("Tree", "Transform", "MeshRenderer", "Tree", nullptr);
        m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        // The renderers share the fixture's material itself, so a SetFloat on m_Material in a test
        // reaches the trees already made.
        renderer.SetMaterial(m_Material, 0);
        Tree& tree = *gameObject.QueryComponent<Tree>();
        tree.SetSpeedTreeWindAsset(asset);
        return tree;
    }

    // The zone's transform stays unturned, which the turned tree's expected direction relies on.
    WindZone& MakeDirectionalZone(float strength)
    {
        GameObject& gameObject = CreateGameObject("Wind", "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        WindZone& zone = *static_cast<WindZone*>(AddComponentByClassName(gameObject, "WindZone", nullptr));
        zone.SetMode(kWindZoneDirectional);
        zone.SetWindMain(strength);
        return zone;
    }

    // The block is filled at the call, so a test asks again after each Render. Callers that read
    // through a pointer from Find keep the block in a local for as long.
    static MaterialPropertyBlock BlockOf(const Tree& tree)
    {
        MaterialPropertyBlock block;
        tree.GetGameObject().QueryComponent<Renderer>()->GetPropertyBlock(block);
        return block;
    }

    // What the renderer's "OnWillRenderObject" runs (other tests rebuild the message tables).
    static void Render(Tree& tree) { tree.OnWillRenderObject(); }

    Material* m_Material = nullptr;
    // Destroyed with the fixture, after TearDown has taken the trees that refer to it.
    Scoped<SpeedTreeWindAsset> m_Asset;
    // Holds plain pointers that TearDown destroys: a test may destroy a component of a listed
    // object, but not the object itself.
    std::vector<GameObject*> m_Objects;
};
} // namespace

// Compares the whole field list in order, so adding, renaming or moving a stored field fails here.
// The last wind time is not among the fields; a tree that took no wind holds -1, which the tests
// below use as the sign of it.
TEST(TreeComponentStoredForm, HoldsTheGameObjectAndTheWindAsset)
{
    Scoped<Tree> tree;
    TypeTree typeTree;
    BuildTypeTree(*tree, typeTree);
    EXPECT_EQ(std::string(typeTree.Root().Type()), "Tree");
    std::vector<std::string> names, types;
    for (TypeTreeIterator field = typeTree.Root().Children(); field; field = field.Next())
    {
        names.push_back(field.Name());
        types.push_back(field.Type());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_SpeedTreeWindAsset"}));
    EXPECT_EQ(types, (std::vector<std::string>{"PPtr<GameObject>", "PPtr<SpeedTreeWindAsset>"}));
    EXPECT_EQ(tree->GetLastWindTime(), -1);
}

TEST_F(TreeComponentTest, AsksItsRenderersForTheWillRenderMessage)
{
    Tree& tree = MakeTree(Vector3f(0, 0, 0));
    // Looks at the one bit only, so messages that the object's other components support do not
    // matter.
    EXPECT_EQ(tree.GetGameObject().GetSupportedMessages() & 16u, 16u);
}

TEST_F(TreeComponentTest, WithoutWindAssetGivesTheZonesForceInTheTreesOwnSpace)
{
    static const Tintral::FastPropertyName kWind("_Wind");
    Tree& calm = MakeTree(Vector3f(0, 0, 0));
    // Rendered before a zone exists. The property must be present and zero, not missing.
    Render(calm);
    const MaterialPropertyBlock calmBlock = BlockOf(calm);
    const float* none = calmBlock.Find(kWind, 1, 4, 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Vector4f(none[0], none[1], none[2], none[3]), Vector4f(0, 0, 0, 0));
    // The legacy wind is only a property in the block; it does not switch the renderer's tree wind
    // on.
    EXPECT_FALSE(calm.GetGameObject().QueryComponent<MeshRenderer>()->GetTreeWindActive());

    // The zone blows along world +z; a tree turned 90 degrees about y has world +z along its own -x.
    MakeDirectionalZone(2);
    Tree& turned = MakeTree(Vector3f(10, 0, 0));
    turned.GetGameObject().QueryComponent<Transform>()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f));
    Render(turned);
    AABB bounds;
    turned.GetGameObject().QueryComponent<MeshRenderer>()->GetWorldAABB(bounds);
    // The expected force comes from the function itself over the renderer's bounds, so the test
    // checks only the turn into the tree's space. A force of (0, 0, 1.5) must arrive as (-1.5, 0,
    // 0). The check that z is above zero keeps a windless result from passing.
    const Vector4f world = ComputeTotalWindForce(bounds);
    ASSERT_GT(world.z, 0.0f);
    const MaterialPropertyBlock turnedBlock = BlockOf(turned);
    const float* local = turnedBlock.Find(kWind, 1, 4, 1);
    ASSERT_NE(local, nullptr);
    EXPECT_NEAR(local[0], -world.z, 1e-5f);
    EXPECT_NEAR(local[1], 0, 1e-5f);
    EXPECT_NEAR(local[2], 0, 1e-5f);
    // The fourth value is no part of the direction: the turn leaves it alone, so it is compared
    // exactly.
    EXPECT_EQ(local[3], world.w);
}

// Renders the same tree twice. The second pass, with the quality at 0, must also undo what the
// first left: the renderer's flag, its block and the tree's wind time.
TEST_F(TreeComponentTest, TreeWindNeedsAMaterialWithWindQuality)
{
    MakeDirectionalZone(1);
    Tree& tree = MakeTree(Vector3f(0, 0, 0), PPtr<SpeedTreeWindAsset>(&*m_Asset));
    Render(tree);
    EXPECT_TRUE(tree.GetGameObject().QueryComponent<MeshRenderer>()->GetTreeWindActive());
    const MaterialPropertyBlock windy = BlockOf(tree);
    ASSERT_NE(windy.FindFloat(Tintral::FastPropertyName("_WindEnabled")), nullptr);
    EXPECT_EQ(*windy.FindFloat(Tintral::FastPropertyName("_WindEnabled")), 1.0f);
    EXPECT_NE(tree.GetLastWindTime(), -1);

    m_Material->SetFloat(Tintral::FastPropertyName("_WindQuality"), 0);
    Render(tree);
    EXPECT_FALSE(tree.GetGameObject().QueryComponent<MeshRenderer>()->GetTreeWindActive());
    EXPECT_TRUE(BlockOf(tree).IsEmpty());
    EXPECT_EQ(tree.GetLastWindTime(), -1);
}

TEST_F(TreeComponentTest, TreesOfOneGroupShareTheFirstMeshTreesWind)
{
    MakeDirectionalZone(1);
    const PPtr<SpeedTreeWindAsset> asset(&*m_Asset);
    Tree* trees[] = {&MakeTree(Vector3f(0, 0, 0), asset), &MakeTree(Vector3f(1, 0, 0), asset),
                     &MakeTree(Vector3f(2, 0, 0), asset)};
    GameObject& groupObject = CreateGameObject("Group", "Transform", "LODGroup", nullptr);
    m_Objects.push_back(&groupObject);
    LODGroup& group = *groupObject.QueryComponent<LODGroup>();
    std::vector<LOD> levels(3);
    // Tree i is the only renderer of level i, so the first tree stands in level 0.
    for (int i = 0; i < 3; ++i)
    {
        LODRenderer entry;
        entry.renderer = trees[i]->GetGameObject().QueryComponent<Renderer>();
        levels[size_t(i)].renderers.push_back(entry);
    }
    group.SetLODs(levels);
    for (Tree* tree : trees)
        ASSERT_EQ(tree->GetGameObject().QueryComponent<Renderer>()->GetLODGroup(), &group);

    // Only the last tree is rendered, so wind found on the first can only come from this call.
    Render(*trees[2]);
    // The first tree is the master: it was filled, the rendered one copied its block.
    EXPECT_NE(trees[0]->GetLastWindTime(), -1);
    EXPECT_EQ(trees[2]->GetLastWindTime(), -1);
    const MaterialPropertyBlock master = BlockOf(*trees[0]);
    const MaterialPropertyBlock copy = BlockOf(*trees[2]);
    EXPECT_EQ(std::vector<float>(master.GetBufferBegin(), master.GetBufferEnd()),
              std::vector<float>(copy.GetBufferBegin(), copy.GetBufferEnd()));
    // Two empty blocks would pass the comparison above as well.
    EXPECT_FALSE(master.IsEmpty());
}

TEST_F(TreeComponentTest, DestroyingTheTreeDropsTheRenderersWind)
{
    MakeDirectionalZone(1);
    Tree& tree = MakeTree(Vector3f(0, 0, 0), PPtr<SpeedTreeWindAsset>(&*m_Asset));
    Render(tree);
    // Taken before the tree goes, since the reference to the tree is dead afterwards. Only the
    // component is destroyed; the object waits for TearDown.
    GameObject& gameObject = tree.GetGameObject();
    DestroyObjectHighLevel(&tree);
    EXPECT_EQ(gameObject.QueryComponent<Tree>(), nullptr);
    MaterialPropertyBlock block;
    gameObject.QueryComponent<MeshRenderer>()->GetPropertyBlock(block);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(gameObject.QueryComponent<MeshRenderer>()->GetTreeWindActive());
}
