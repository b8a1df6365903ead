/*
 * Checks how a game object is described by a type tree, read back through that tree, and how
 * renames registered for a base class spread to its derived classes. The object model is brought
 * up once per process by a shared helper that later calls pass through. The first test compares
 * the built tree node by node with a table. The second writes an object to bytes, then reads them
 * into another object through the stored tree with the tolerant reader, which follows the tree's
 * layout instead of the code's own. Test objects are owned by a scope guard, so a failing
 * assertion still destroys them.
 */
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Tests/StandInClasses/StandInClasses.h"

using TypeTreeTestSupport::DescribeTree;

namespace
{
// The object model as far as these tests need it: the start-up registry, every class
// registered and the derived-from matrix built.
void EnsureClassesRegistered()
{
    // Runs on every call, while the steps below run only as long as GameObject has no type record;
    // a second registration is skipped that way.
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// A game object made for one test and destroyed with it.
class ScopedGameObject
{
public:
    ScopedGameObject()
    {
        EnsureClassesRegistered();
        // Registration must come first, since Produce finds the class by its ID. The result is not
        // checked here; the first test asserts it instead.
        m_Object = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
    }
    ~ScopedGameObject() { DestroySingleObject(m_Object); }
    // Copying is forbidden because two guards would destroy the same object.
    ScopedGameObject(const ScopedGameObject&) = delete;
    ScopedGameObject& operator=(const ScopedGameObject&) = delete;

    Kavri::GameObject* operator->() const { return m_Object; }
    Kavri::GameObject& operator*() const { return *m_Object; }

private:
    Kavri::GameObject* m_Object;
};

// Reads the object through the stored tree from bytes, as a serialized file whose layout
// differs from the running code does.
void ReadThroughTree(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    // The tree root tells the reader how the bytes are laid out, and the range 0 to bytes.size()
    // bounds what it may read.
    transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, object.GetMemoryLabel())
        .BeginReading(&reader, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    // The reader's end position must equal the size: a smaller one means that fields of the stored
    // layout were left unread.
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndReading());
}
} // namespace

TEST(GameObjectTypeTree, DescribesEveryFieldNodeByNode)
{
    ScopedGameObject gameObject;
    ASSERT_NE(nullptr, &*gameObject);
    TypeTree tree;
    BuildTypeTree(*gameObject, tree);

    struct Expected
    {
        uint8_t depth;
        const char* name;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags;
        bool isArray;
        int16_t version;
    };
    // Nodes are listed depth first, parent before children. A byte size of -1 marks a node whose
    // length varies, and so do its parents. Fixed sizes add up: PPtr is 4 + 8 = 12, and the pair
    // is 4 + 12 = 16.
    const Expected expected[] = {
        {0, "Base", "GameObject", -1, 0x8000, false, 4},
        {1, "m_Component", "vector", -1, 0x10041, false, 1},
        {2, "Array", "Array", -1, 0x10041, true, 1},
        {3, "size", "int", 4, 0x10041, false, 1},
        {3, "data", "pair", 16, 0x10041, false, 1},
        {4, "first", "int", 4, 0x10041, false, 1},
        {4, "second", "PPtr<Component>", 12, 0x10041, false, 1},
        {5, "m_FileID", "int", 4, 0x10041, false, 1},
        {5, "m_PathID", "SInt64", 8, 0x10041, false, 1},
        {1, "m_Layer", "unsigned int", 4, 0, false, 1},
        {1, "m_Name", "string", -1, 0x8000, false, 1},
        {2, "Array", "Array", -1, 0x4001, true, 1},
        {3, "size", "int", 4, 0x1, false, 1},
        {3, "data", "char", 1, 0x1, false, 1},
        {1, "m_Tag", "UInt16", 2, 0, false, 1},
        {1, "m_IsActive", "bool", 1, 0, false, 1},
    };
    // Must stop the test on a mismatch, because the loop below uses the tree's node count to index
    // the table.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tree.GetNodeCount()) << DescribeTree(tree);
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "node " << i << "\n" << DescribeTree(tree));
        // The iterator resolves names and types to text, which the raw node holds only as offsets.
        const TypeTreeIterator node(&tree, i);
        EXPECT_EQ(expected[i].depth, node->m_Depth);
        EXPECT_STREQ(expected[i].name, node.Name());
        EXPECT_STREQ(expected[i].type, node.Type());
        EXPECT_EQ(expected[i].byteSize, node->m_ByteSize);
        EXPECT_EQ(expected[i].metaFlags, node->m_MetaFlag);
        EXPECT_EQ(expected[i].isArray ? 1 : 0, node->m_IsArray);
        EXPECT_EQ(expected[i].version, node->m_Version);
        EXPECT_EQ(int32_t(i), node->m_Index);
    }
    // Common names are stored by their common offsets, the others once in the own buffer.
    EXPECT_EQ(0x80000000u | 55, tree.m_Nodes[0].m_NameStrOffset);
    // The top bit marks an offset into the common string table; without it the offset points into
    // the tree's own buffer, as for m_Component below.
    EXPECT_EQ(0x80000000u | 172, tree.m_Nodes[0].m_TypeStrOffset);
    EXPECT_EQ(0x80000000u | 427, tree.m_Nodes[10].m_NameStrOffset);
    EXPECT_EQ(0u, tree.m_Nodes[1].m_NameStrOffset & 0x80000000u);
    // Nodes 2 and 11 are the Array nodes under m_Component and m_Name; equal type strings share
    // one offset.
    EXPECT_EQ(tree.m_Nodes[2].m_TypeStrOffset, tree.m_Nodes[11].m_TypeStrOffset);
    // Fields of the object have offsets inside it; the name goes through a temporary string.
    const uint32_t layerOffset = FindTypeTreeNodeByPath(tree.Root(), "m_Layer").GetByteOffset();
    // An offset below the class size shows that the field lies inside the object itself.
    EXPECT_LT(layerOffset, uint32_t(Object::ClassIDToRTTI(ClassID(GameObject))->size));
    EXPECT_EQ(TypeTree::kNoByteOffset, FindTypeTreeNodeByPath(tree.Root(), "m_Name").GetByteOffset());

    // Without the owner links (copying values), the component list is left out.
    TypeTree copyTree;
    BuildTypeTree(*gameObject, copyTree, kCopyValuesOnly);
    EXPECT_TRUE(FindTypeTreeNodeByPath(copyTree.Root(), "m_Component").IsNull());
    // The copy tree lacks the m_Component subtree, so the two must differ.
    EXPECT_FALSE(IsTypeTreeEqual(tree, copyTree));
}

TEST(GameObjectTypeTree, AGameObjectReadsBackThroughItsStoredTree)
{
    // The converter table is global and may have been filled by an earlier test, so it is filled
    // only when empty.
    if (GetConverterCount() == 0)
        RegisterStandardConverters();
    ScopedGameObject original;
    original->SetName("Player One");
    original->SetActiveBitInternal(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(&*original, bytes);
    TypeTree stored;
    BuildTypeTree(*original, stored);

    ScopedGameObject copy;
    // The copy starts as a fresh object, so the name and active bit checked below can only have
    // come from the bytes.
    ReadThroughTree(*copy, stored, bytes);
    EXPECT_STREQ("Player One", copy->GetName());
    EXPECT_TRUE(copy->IsSelfActive());

    // A stored layout of version 3 kept asset game objects inactive; they read back as active.
    original->SetActiveBitInternal(false);
    WriteObjectToArray(&*original, bytes);
    // Only the version number changes; the nodes still describe the bytes just written. The
    // inactive bit stored there is therefore read correctly, and the version alone leads to a
    // different result.
    stored.m_Nodes[0].m_Version = 3;
    ScopedGameObject asset;
    // Set before the read, because the upgrade applies to asset objects and has to find the flag
    // in place.
    asset->SetIsPersistent(true);
    ReadThroughTree(*asset, stored, bytes);
    EXPECT_TRUE(asset->IsSelfActive());
    // Cleared again so that the guard destroys an ordinary object, not a persistent one.
    asset->SetIsPersistent(false);
}

TEST(GameObjectTypeTree, RenamesRegisteredForABaseClassReachEveryConcreteDerivedClass)
{
    EnsureClassesRegistered();
    const int rendererID = 25;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(rendererID, derived, true);
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(derived.empty());

    // Registration takes the old name first and then the new one, while the IsAllowed queries
    // below pass the new name before the old.
    RegisterAllowNameConversionInDerivedTypes(Object::ClassIDToString(rendererID).c_str(), "m_OldMaterials",
                                              "m_NewMaterials");
    const AllowNameConversions& renames = GetAllowNameConversions();
    for (int classID : derived)
        EXPECT_TRUE(renames.IsAllowed(Object::ClassIDToString(classID).c_str(), "m_NewMaterials", "m_OldMaterials"))
            << Object::ClassIDToString(classID);
    // The abstract base itself is not among them.
    EXPECT_FALSE(renames.IsAllowed(Object::ClassIDToString(rendererID).c_str(), "m_NewMaterials", "m_OldMaterials"));
}
