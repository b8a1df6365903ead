// The terrain asset: its users and their notification, its stored form (field order, padding,
// record sizes, data files of both byte orders), and loaded data that is damaged: repaired or
// refused with a message, never used as it is.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace TerrainTests;
using KavriTestSupport::LogCapture;

namespace
{
// Copies the IDs in the order the asset holds them, without sorting, so that the tests can check
// that order.
std::vector<int> Users(const TerrainData& data) { return {data.GetUsers().begin(), data.GetUsers().end()}; }

// Lists one level of the tree below the given field, which lets the tests check each nested record
// on its own.
std::vector<std::string> ChildNames(TypeTreeIterator parent)
{
    std::vector<std::string> names;
    for (TypeTreeIterator field = parent.Children(); field; field = field.Next())
        names.push_back(field.Name());
    return names;
}

// Gives the first child of that name. If there is none, the result is an empty iterator, which
// ends a loop over it and must not be dereferenced.
TypeTreeIterator Child(TypeTreeIterator parent, const std::string& name)
{
    for (TypeTreeIterator field = parent.Children(); field; field = field.Next())
        if (field.Name() == name)
            return field;
    return TypeTreeIterator();
}
} // namespace

// Adds IDs out of order and one of them twice: 12, 5, 9, 9 has to become 5, 9, 12, and a later 7
// goes between 5 and 9.
TEST(TerrainDataUsers, StayAscendingAndUnique)
{
    Scoped<TerrainData> data;
    for (int id : {12, 5, 9, 9})
        data->AddUser(id);
    EXPECT_EQ(Users(*data), (std::vector<int>{5, 9, 12}));
    data->AddUser(7);
    EXPECT_EQ(Users(*data), (std::vector<int>{5, 7, 9, 12}));
    data->RemoveUser(9);
    // 8 was not added, and removing it must leave its neighbours alone.
    data->RemoveUser(8);
    EXPECT_EQ(Users(*data), (std::vector<int>{5, 7, 12}));
    EXPECT_TRUE(data->HasUser(7));
    // 0 counts as an ID like the others: it is absent until it is added.
    EXPECT_FALSE(data->HasUser(0));
    data->AddUser(0);
    EXPECT_TRUE(data->HasUser(0));
}

namespace
{
// The message handler is a plain function with no state of its own, so what it hears goes into
// this shared list. A test has to clear it before the edits it wants to observe.
std::vector<int>& HeardFlags()
{
    static std::vector<int> flags;
    return flags;
}
void RecordTerrainChanged(Object*, int, MessageData& data) { HeardFlags().push_back(data.GetInt()); }
} // namespace

// Gives the asset a real user, whose handler notes the flags of each message. Comparing the whole
// list shows both that each edit is announced once and that refused or empty edits are not
// announced.
TEST(TerrainDataUsers, HearEveryEditOnceWithItsFlags)
{
    EnsureTerrainClassesRegistered();
    // Handlers are registered for the whole process, so this must happen once even if the test is
    // repeated in the same run.
    static bool listening = false;
    if (!listening)
    {
        Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kTerrainChanged, &RecordTerrainChanged,
                                                  kIntMessageParameter);
        Kavri::GameObject::InitializeMessageHandlers();
        listening = true;
    }
    Scoped<TerrainData> data;
    // The object needs a Transform, because that is the class the handler was registered for.
    Kavri::GameObject& user = CreateGameObject("Ground", "Transform", nullptr);
    data->AddUser(user.GetInstanceID());
    data->AddUser(987654); // a user that no longer exists is passed over
    // Drops whatever was heard during setup, so that the list starts with the first edit below.
    HeardFlags().clear();
    Heightmap& heightmap = data->GetHeightmap();
    const float value = 0.5f;
    heightmap.SetHeights(1, 1, 1, 1, &value, false);
    heightmap.SetHeights(1, 1, 1, 1, &value, true);
    heightmap.SetHeights(40, 1, 1, 1, &value, false); // refused: nobody hears of it
    heightmap.SetThickness(1);                        // unchanged: nobody hears of it
    heightmap.SetThickness(2);
    heightmap.SetResolution(65);
    heightmap.SetSize(Vector3f(10, 10, 10));
    // The five entries are the direct edit (1), the edit with delayed level of detail (4), then
    // the thickness, the resolution and the size (1 each).
    EXPECT_EQ(HeardFlags(), (std::vector<int>{1, 4, 1, 1, 1}));
    HeardFlags().clear();
    data->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(HeardFlags(), std::vector<int>{kTerrainChangedFlushAll});
    DestroyObjectHighLevel(&user);
}

// Checks names and order level by level, along with the flags that the layout depends on. Data
// files already written follow this order.
TEST(TerrainDataStoredForm, KeepsItsFieldsInOrderWithTheHeightsPadded)
{
    Scoped<TerrainData> data;
    TypeTree tree;
    BuildTypeTree(*data, tree);
    EXPECT_EQ(ChildNames(tree.Root()),
              (std::vector<std::string>{"m_Name", "m_SplatDatabase", "m_DetailDatabase", "m_Heightmap"}));
    EXPECT_EQ(Child(tree.Root(), "m_Heightmap")->m_MetaFlag & kMetaInnerField, kMetaInnerField);
    const TypeTreeIterator heightmap = Child(tree.Root(), "m_Heightmap");
    EXPECT_EQ(ChildNames(heightmap),
              (std::vector<std::string>{"m_Heights", "m_PrecomputedError", "m_MinMaxPatchHeights", "m_Width",
                                        "m_Height", "m_Thickness", "m_Levels", "m_Scale"}));
    EXPECT_TRUE(Child(heightmap, "m_Heights")->m_MetaFlag & kMetaAlignAfter);
    EXPECT_EQ(ChildNames(Child(tree.Root(), "m_SplatDatabase")),
              (std::vector<std::string>{"m_Splats", "m_AlphaTextures", "m_AlphamapResolution", "m_BaseMapResolution"}));
    // The tree lists belong to the detail record in the stored form, although in memory the tree
    // database holds them.
    EXPECT_EQ(ChildNames(Child(tree.Root(), "m_DetailDatabase")),
              (std::vector<std::string>{"m_Patches", "m_DetailPrototypes", "m_PatchCount", "m_PatchSamples",
                                        "m_RandomRotations", "WavingGrassTint", "m_WavingGrassStrength",
                                        "m_WavingGrassAmount", "m_WavingGrassSpeed", "m_TreeInstances",
                                        "m_TreePrototypes", "m_PreloadTextureAtlasData"}));
}

// Pins the sizes in bytes, so that a field which changes its width or loses its padding is noticed
// even when its name and place stay the same.
TEST(TerrainDataStoredForm, RecordsTakeTheirFixedNumberOfBytes)
{
    TreeInstance tree;
    TreePrototype treePrototype;
    SplatPrototype splat;
    DetailPrototype detail;
    DetailPatch patch;
    patch.layerIndices.resize(5); // followed by 3 bytes of padding
    // 12 for the position, 8 for the two scales, 4 for the rotation, 8 for the two colours and 4
    // for the index make 36.
    EXPECT_EQ(TransferTest::WriteValue<false>(tree).size(), 36u);
    EXPECT_EQ(TransferTest::WriteValue<false>(treePrototype).size(), 16u);
    EXPECT_EQ(TransferTest::WriteValue<false>(splat).size(), 56u);
    EXPECT_EQ(TransferTest::WriteValue<false>(detail).size(), 92u);
    // After the first 24 bytes come the length of the index list (4), its 5 entries, 3 bytes of
    // padding and the length of the empty list of counts (4), 40 in all.
    EXPECT_EQ(TransferTest::WriteValue<false>(patch).size(), 24u + 4 + 5 + 3 + 4);
    // 33 x 33 samples are an odd count of 2-byte samples: two bytes of padding follow them.
    Scoped<TerrainData> data;
    // Length, samples and padding: 4 + 2178 + 2 = 2184 bytes.
    const size_t heights = 4 + 33 * 33 * 2 + 2;
    // Two lists with a length of 4 bytes each: 5 errors and 10 patch heights, 4 + 20 + 4 + 40 = 68
    // bytes.
    const size_t tables = 4 + 5 * 4 + 4 + 10 * 4;
    // The last terms are the width, height, thickness and levels at 4 bytes each, then the scale
    // with 12.
    EXPECT_EQ(TransferTest::WriteValue<false>(data->GetHeightmap()).size(), heights + tables + 4 * 4 + 12);
}

// Writes one tree in both orders and reads each back in the order it was written in. A colour is
// four separate bytes and the index is one number, so the two need different treatment when bytes
// are swapped.
TEST(TerrainDataStoredForm, ByteColoursReadTheSameInBothByteOrders)
{
    TreeInstance tree;
    tree.color = ColorRGBA32(127, 127, 127, 255);
    tree.lightmapColor = ColorRGBA32(1, 2, 3, 4);
    // The four bytes all differ, so an index read in the wrong order would come back as another
    // number.
    tree.index = 0x01020304;
    const dynamic_array<uint8_t> little = TransferTest::WriteValue<false>(tree);
    const dynamic_array<uint8_t> big = TransferTest::WriteValue<true>(tree);
    TreeInstance fromLittle, fromBig;
    TransferTest::ReadValue<false>(little, fromLittle);
    TransferTest::ReadValue<true>(big, fromBig);
    for (const TreeInstance* read : {&fromLittle, &fromBig})
    {
        // Comparing the packed value covers all four channels at once.
        EXPECT_EQ(read->color.GetUInt32(), tree.color.GetUInt32());
        EXPECT_EQ(read->lightmapColor.GetUInt32(), tree.lightmapColor.GetUInt32());
        EXPECT_EQ(read->index, tree.index);
    }
}
